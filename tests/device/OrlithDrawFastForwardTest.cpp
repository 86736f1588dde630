// Fast-forward: frame ticks come faster while its key is held, the window shows only some
// of them, and the frame clock never reports lag meanwhile.
#include <gtest/gtest.h>

#include <memory>

#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"

namespace {

// A device at the program's settings on a host whose clock moves 1 ms per sleep and per
// round of event handling, with Tab as the fast-forward key at 3x.
struct Rig {
  Rig() {
    host.Advance(5000);
    host.SetProcessStep(1);
    draw = std::make_unique<TOrlithDraw>(host);
    draw->SetFrameRate(60);
    draw->SetMaxLag(20);
    draw->SetScreenMode(smWindow);
    draw->InitDevice();
    draw->SetFastForward({VirtualKey::Tab}, 3);
    draw->ResetTiming();
  }
  // Runs frames as the frame loop does (present, then wait); returns the milliseconds
  // they took and the pictures the window got.
  std::pair<uint64_t, int> Frames(int count, bool checkLag = true) {
    const uint64_t start = host.Milliseconds();
    const int presents = host.PresentCount();
    for (int frame = 0; frame < count; ++frame) {
      if (checkLag) {
        EXPECT_LE(draw->FrameLag(), 0) << frame;
      }
      draw->Present();
      draw->WaitFrame();
    }
    return {host.Milliseconds() - start, host.PresentCount() - presents};
  }
  TOrlithNullHost host;
  std::unique_ptr<TOrlithDraw> draw;
};

TEST(OrlithDrawFastForward, HeldKeyRunsTicksFasterAndShowsEveryThirdFrame) {
  Rig rig;
  // The first wait ends at once (its frame was due when the clock started).
  const auto [normalMs, normalPresents] = rig.Frames(60);
  EXPECT_NEAR(double(normalMs), 59 * 1000.0 / 60, 4.0);
  EXPECT_EQ(normalPresents, 60);
  EXPECT_EQ(rig.draw->Speed(), 1);

  rig.host.SetKeyDown(VirtualKey::Tab, true);
  const auto [fastMs, fastPresents] = rig.Frames(90);
  EXPECT_NEAR(double(fastMs), 500.0, 6.0);  // 90 ticks in the time of 30.
  // The key is read at each tick's wait: the frame presented before the first fast wait
  // is still shown, then one in three.
  EXPECT_EQ(fastPresents, 1 + 30);
  EXPECT_EQ(rig.draw->Speed(), 3);

  // Let go: normal speed at once, with no burst to make up for anything.
  rig.host.SetKeyDown(VirtualKey::Tab, false);
  const auto [afterMs, afterPresents] = rig.Frames(60);
  EXPECT_NEAR(double(afterMs), 1000.0, 18.0);
  EXPECT_EQ(afterPresents, 60 - 1);  // Likewise the frame before the first normal wait is skipped.
  EXPECT_EQ(rig.draw->Ticks(), 210u);
}

TEST(OrlithDrawFastForward, FallingBehindIsNeitherLagNorMadeUpInABurst) {
  Rig rig;
  rig.host.SetKeyDown(VirtualKey::Tab, true);
  rig.Frames(6);
  // A stall of a fifth of a second: at normal speed that is twelve frames of lag, enough to
  // skip drawing; under fast-forward it is none, and the ticks after it keep their pace.
  rig.host.Advance(200);
  EXPECT_EQ(rig.draw->FrameLag(), 0);
  rig.Frames(1);
  const auto [ms, presents] = rig.Frames(30);
  EXPECT_GE(double(ms), 30 * 1000.0 / 180 - 2);
  EXPECT_EQ(presents, 10);
}

TEST(OrlithDrawFastForward, OffOnTheVirtualClockInTheBackgroundAndBelowTwice) {
  struct Case {
    const char* name;
    bool virtualClock, active;
    int speed;
  };
  const Case cases[] = {
      {"virtual clock", true, true, 3},
      {"background", false, false, 3},
      {"speed 1", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.draw->SetVirtualClock(c.virtualClock);
    rig.draw->SetFastForward({VirtualKey::Tab}, c.speed);
    rig.host.SetKeyDown(VirtualKey::Tab, true);
    rig.host.SetActive(c.active);
    // The background pause ends when the window comes back, with the key let go.
    rig.host.SetOnWaitEvent([&] {
      rig.host.SetActive(true);
      rig.host.SetKeyDown(VirtualKey::Tab, false);
    });
    const auto [ms, presents] = rig.Frames(6, false);
    EXPECT_EQ(presents, 6);
    EXPECT_EQ(rig.draw->Speed(), 1);
  }
}

}  // namespace
