#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"

namespace {

// A device at the program's settings on a host whose clock moves 1 ms per sleep and
// per round of event handling.
struct Rig {
  explicit Rig(uint64_t start = 5000) {
    host.Advance(start);
    host.SetProcessStep(1);
    draw = std::make_unique<TOrlithDraw>(host);
    draw->SetFrameRate(60);
    draw->SetMaxLag(20);
    draw->SetScreenMode(smWindow);
    draw->InitDevice();
  }
  TOrlithNullHost host;
  std::unique_ptr<TOrlithDraw> draw;
};

TEST(OrlithDraw, WaitFrameEndsJustAfterEachDueTimeWithoutDrift) {
  for (uint64_t start : {uint64_t(5000), (uint64_t(1) << 32) - 700}) {  // Also across 2^32 ms.
    SCOPED_TRACE(start);
    Rig rig(start);
    rig.draw->ResetTiming();
    const uint64_t base = rig.host.Milliseconds();
    for (int frame = 0; frame < 180; ++frame) {
      rig.draw->WaitFrame();
      const double due = frame * 1000.0 / 60.0;
      const double now = double(rig.host.Milliseconds() - base);
      ASSERT_GT(now, due) << frame;
      ASSERT_LE(now, due + 3) << frame;
      // Just after a wait the next due time is still ahead.
      ASSERT_EQ(rig.draw->FrameLag(), -1) << frame;
    }
    EXPECT_EQ(rig.draw->Ticks(), 180u);
  }
}

TEST(OrlithDraw, LagCountsFramesBehindAndRestartsBeyondMaxLag) {
  Rig rig;
  rig.draw->ResetTiming();
  rig.host.Advance(100);  // Six frames of 16.67 ms.
  EXPECT_EQ(rig.draw->FrameLag(), 6);
  rig.draw->WaitFrame();  // Below MaxLag: no restart, the game is still behind.
  EXPECT_EQ(rig.draw->FrameLag(), 5);
  rig.host.Advance(400);
  EXPECT_EQ(rig.draw->FrameLag(), 29);
  rig.draw->WaitFrame();  // Restarted: just after the wait, the next frame is ahead.
  EXPECT_EQ(rig.draw->FrameLag(), -1);

  // Rounding to the nearest, ties to even: 2.5 frames is 2, 3.5 is 4.
  rig.draw->SetFrameRate(50);
  rig.draw->ResetTiming();
  rig.host.Advance(50);
  EXPECT_EQ(rig.draw->FrameLag(), 2);
  rig.host.Advance(20);
  EXPECT_EQ(rig.draw->FrameLag(), 4);
}

TEST(OrlithDraw, PropertyLimits) {
  Rig rig;
  for (int value : {0, 1, -5}) {
    rig.draw->SetMaxLag(value);
    EXPECT_EQ(rig.draw->MaxLag(), 1);
  }
  rig.draw->SetMaxLag(2);
  EXPECT_EQ(rig.draw->MaxLag(), 2);
  rig.draw->SetFrameRate(0);
  EXPECT_EQ(rig.draw->FrameRate(), 60);
}

TEST(OrlithDraw, BackgroundPauseDoesNotTurnIntoLag) {
  Rig rig;
  rig.draw->ResetTiming();
  rig.draw->WaitFrame();
  int waits = 0;
  rig.host.SetOnWaitEvent([&] {
    ++waits;
    rig.host.Advance(10000);
    rig.host.SetActive(true);
  });
  rig.host.SetActive(false);
  rig.draw->WaitFrame();
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(rig.draw->FrameLag(), -1);
}

TEST(OrlithDraw, KeysActOnlyInsideTheFrameLoop) {
  Rig rig;
  int mains = 0;
  std::vector<std::pair<bool, bool>> modes;  // Full screen, zoom, seen at each frame.
  rig.draw->OnMain = [&] {
    ++mains;
    struct Step { int key; bool alt; };
    const Step steps[] = {{VirtualKey::F4, false}, {VirtualKey::Enter, true},
                          {VirtualKey::F4, true},  {VirtualKey::F5, false},
                          {VirtualKey::F5, false}, {VirtualKey::F12, false}};
    if (mains == 1) {
      for (const Step& step : steps) {
        rig.host.SetKeyDown(VirtualKey::Alt, step.alt);
        rig.host.SetKeyDown(step.key, true);
        rig.host.SetKeyDown(step.key, false);
        try {
          rig.draw->WaitFrame();
        } catch (const EOrlithDrawReset&) {
          modes.push_back({true, true});  // Marks where the reset came.
          throw;
        }
        modes.push_back({rig.host.FullScreen(), rig.host.Zoom()});
      }
    }
    rig.draw->Terminate();
  };
  // Outside the loop, F12 does nothing.
  rig.host.SetKeyDown(VirtualKey::F12, true);
  rig.host.SetKeyDown(VirtualKey::F12, false);
  rig.draw->WaitFrame();
  rig.draw->Run();
  EXPECT_EQ(mains, 2);  // The reset restarted the loop.
  const std::vector<std::pair<bool, bool>> expected = {
      {true, false}, {false, false}, {false, false}, {false, true}, {false, false}, {true, true}};
  EXPECT_EQ(modes, expected);
  EXPECT_TRUE(rig.draw->ErrorMessage().empty());
}

TEST(OrlithDraw, ClosingReleasesTheBoardAndEndsAtTheNextWait) {
  Rig rig;
  int closeQueries = 0;
  rig.draw->OnCloseQuery = [&] {
    ++closeQueries;
    rig.draw->ScreenBoard()->Clear();
    rig.draw->Present();
  };
  int passes = 0;
  rig.draw->OnMain = [&] {
    for (;;) {
      ++passes;
      if (passes == 3) rig.host.RequestClose();
      if (TOrlithBoard* board = rig.draw->ScreenBoard()) board->Pixels()[0] = 0xFFFF;
      rig.draw->Present();
      rig.draw->WaitFrame();
    }
  };
  rig.draw->Run();
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(closeQueries, 1);
  EXPECT_EQ(rig.draw->ScreenBoard(), nullptr);
  EXPECT_TRUE(rig.host.Closed());
  EXPECT_EQ(rig.draw->LastPresented()[0], 0);  // The close handler's black picture.
  EXPECT_TRUE(rig.draw->ErrorMessage().empty());
}

TEST(OrlithDraw, AnErrorLeavesFullScreenIsShownAndEndsTheProgram) {
  Rig rig;
  rig.draw->SetTitle("Quest");
  rig.draw->SetScreenMode(smFullScreen);
  ASSERT_TRUE(rig.host.FullScreen());
  rig.draw->OnMain = [] { throw std::runtime_error("Invalid Item"); };
  testing::internal::CaptureStderr();
  rig.draw->Run();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid Item\n");
  EXPECT_EQ(rig.draw->ErrorMessage(), "Invalid Item");
  EXPECT_EQ(rig.host.ErrorShown(), "Invalid Item");
  EXPECT_EQ(rig.host.Title(), "Quest");
  EXPECT_FALSE(rig.host.FullScreen());
  EXPECT_TRUE(rig.draw->Terminated());
}

TEST(OrlithDraw, RunningOutOfMemoryIsShownAsSuch) {
  Rig rig;
  rig.draw->OnMain = [] { throw std::bad_alloc(); };
  testing::internal::CaptureStderr();
  rig.draw->Run();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(rig.draw->ErrorMessage(), "Out of memory");
}

TEST(OrlithDraw, VirtualClockAdvancesOneFramePerWaitAndAlwaysEndsTheTick) {
  Rig rig;
  rig.draw->SetVirtualClock(true);
  std::vector<uint64_t> begun, ended;
  rig.draw->OnTickBegin = [&](uint64_t tick) { begun.push_back(tick); };
  rig.draw->OnTickEnd = [&](uint64_t tick) { ended.push_back(tick); };
  const uint64_t before = rig.host.Milliseconds();
  rig.draw->OnMain = [&] {
    for (int frame = 0; frame < 5; ++frame) rig.draw->WaitFrame();
    rig.host.SetKeyDown(VirtualKey::F12, true);  // Unwinds the 6th tick.
    rig.draw->WaitFrame();
  };
  rig.draw->OnTickEnd = [&](uint64_t tick) {
    ended.push_back(tick);
    if (tick == 7) {
      rig.draw->Terminate();
      throw EOrlithDrawAbort();
    }
  };
  rig.draw->Run();
  EXPECT_EQ(begun, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ended, begun);
  EXPECT_EQ(rig.draw->FrameLag(), 0);
  // Only the event rounds moved the host's clock: no sleeping, no waiting.
  EXPECT_EQ(rig.host.Milliseconds() - before, 7u);
}

}  // namespace
