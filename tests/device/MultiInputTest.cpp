/*
 * Drives TMultiInput through TOrlithNullHost, whose keys, focus, joystick and clock the tests set
 * directly. A frame is some Sample calls followed by Poll, after which Press, Trigger, Repeat and
 * Dir4 report the buttons. The tests cover the default key map, presses shorter than a frame,
 * repeat timing and four-way direction choice. They also cover Alt, loss of focus, a gamepad, a
 * gamepad too slow to use, and sampling from a timer thread or another thread while Poll runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/MultiInput.h"
#include "device/OrlithNullHost.h"

namespace {

// Button bits as the tests expect them from Press, Trigger and Repeat. The value 128 is not used
// here.
constexpr uint16_t kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kDecision = 16, kCancel = 32,
                   kMouseLeft = 64, kShift = 256, kCtrl = 512;

// host is declared before input, so it is built first and is ready when input is constructed with
// it. Passing false leaves sampling to the test's own Sample calls.
struct Rig {
  TOrlithNullHost host;
  TMultiInput input{host, false};
  // One frame: two samples (10 ms each within ~16.7 ms), then the frame's Poll.
  void Frame() {
    input.Sample();
    input.Sample();
    input.Poll();
  }
};

TEST(MultiInput, DefaultKeysAndDirectReads) {
  struct Case {
    int key;
    uint16_t button;
  };
  const Case cases[] = {
      {VirtualKey::Down, kDown},
      {VirtualKey::Numpad2, kDown},
      {'J', kDown},
      {VirtualKey::Left, kLeft},
      {'H', kLeft},
      {VirtualKey::Right, kRight},
      {'L', kRight},
      {VirtualKey::Up, kUp},
      {VirtualKey::Numpad8, kUp},
      {'K', kUp},
      {VirtualKey::Space, kDecision},
      {VirtualKey::Enter, kDecision},
      {'Z', kDecision},
      {VirtualKey::Escape, kCancel},
      {VirtualKey::Numpad0, kCancel},
      {VirtualKey::Insert, kCancel},
      {'X', kCancel},
      {'N', kCancel},
      {VirtualKey::LeftButton, kMouseLeft},
      {VirtualKey::Shift, kShift},
      {VirtualKey::Control, kCtrl},
      {'Y', 0},
      {VirtualKey::F12, 0},
  };
  Rig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // After one frame held, Press and Trigger both equal the mapped bit. Unmapped keys such as 'Y'
    // and F12 still read down through IsKeyDown but give 0.
    rig.host.SetKeyDown(c.key, true);
    rig.Frame();
    EXPECT_EQ(rig.input.Press(), c.button);
    EXPECT_EQ(rig.input.Trigger(), c.button);
    EXPECT_TRUE(rig.input.IsKeyDown(c.key));
    rig.host.SetKeyDown(c.key, false);
    // The release frame must clear Press, so the next case starts with nothing held.
    rig.Frame();
    EXPECT_EQ(rig.input.Press(), 0);
  }
}

TEST(MultiInput, ShortPressBetweenFramesTriggersButIsNotHeld) {
  Rig rig;
  rig.Frame();
  rig.host.SetKeyDown('Z', true);
  // The key is down on the first sample and up on the second. Poll still reports the trigger, but
  // nothing counts as held, so Press and Repeat stay 0 and the trigger is gone a frame later.
  rig.input.Sample();
  rig.host.SetKeyDown('Z', false);
  rig.input.Sample();
  rig.input.Poll();
  EXPECT_EQ(rig.input.Trigger(), kDecision);
  EXPECT_EQ(rig.input.Press(), 0);
  EXPECT_EQ(rig.input.Repeat(), 0);
  rig.Frame();
  EXPECT_EQ(rig.input.Trigger(), 0);
}

TEST(MultiInput, HeldButtonRepeatsOnPressThenAfterSixIntervalsThenEveryInterval) {
  Rig rig;
  rig.host.SetKeyDown(VirtualKey::Space, true);
  std::vector<int> repeatFrames;
  for (int frame = 1; frame <= 40; ++frame) {
    rig.Frame();
    // Repeats are expected on press frame 1, then on frame 24, then on every fourth frame.
    if (rig.input.Repeat() == kDecision) repeatFrames.push_back(frame);
    EXPECT_EQ(rig.input.Trigger(), frame == 1 ? kDecision : 0);
  }
  EXPECT_EQ(repeatFrames, (std::vector<int>{1, 24, 28, 32, 36, 40}));

  // A second button restarts the cycle with itself; the highest-numbered new one wins.
  rig.host.SetKeyDown(VirtualKey::Down, true);
  // Down (1) and Escape (32) become new together. The higher bit, kCancel, takes the repeat and
  // restarts the wait, so the next frame has no repeat.
  rig.host.SetKeyDown(VirtualKey::Escape, true);
  rig.Frame();
  EXPECT_EQ(rig.input.Repeat(), kCancel);
  rig.Frame();
  EXPECT_EQ(rig.input.Repeat(), 0);
  // Released: no repeat, and pressing again starts from the press frame.
  rig.host.SetKeyDown(VirtualKey::Escape, false);
  // With Escape released while Space and Down stay held, no repeat fires on this frame.
  rig.Frame();
  EXPECT_EQ(rig.input.Repeat(), 0);
}

TEST(MultiInput, Dir4NewlyAddedDirectionWins) {
  Rig rig;
  rig.host.SetKeyDown(VirtualKey::Down, true);
  rig.Frame();
  // Dir4 uses numpad-style numbers: 2 for down, 4 for left, 6 for right, 8 for up and 0 for none.
  EXPECT_EQ(rig.input.Dir4(), 2);
  rig.host.SetKeyDown(VirtualKey::Right, true);
  rig.Frame();
  EXPECT_EQ(rig.input.Dir4(), 6);
  rig.host.SetKeyDown(VirtualKey::Right, false);
  rig.Frame();
  EXPECT_EQ(rig.input.Dir4(), 2);
  rig.host.SetKeyDown(VirtualKey::Down, false);
  rig.host.SetKeyDown(VirtualKey::Left, true);
  rig.Frame();
  EXPECT_EQ(rig.input.Dir4(), 4);
  rig.host.SetKeyDown(VirtualKey::Up, true);
  rig.Frame();
  EXPECT_EQ(rig.input.Dir4(), 8);
  rig.host.SetKeyDown(VirtualKey::Down, true);  // Up and down cancel: left alone remains.
  rig.Frame();
  EXPECT_EQ(rig.input.Dir4(), 4);
  rig.host.SetKeyDown(VirtualKey::Right, true);
  rig.Frame();
  // With all four held, left and right cancel as well, giving 0.
  EXPECT_EQ(rig.input.Dir4(), 0);
}

TEST(MultiInput, AltTurnsKeysOffButNotShiftCtrlMouse) {
  Rig rig;
  rig.host.SetKeyDown(VirtualKey::Alt, true);
  for (int key : {int(VirtualKey::Enter), int(VirtualKey::Up), int(VirtualKey::Shift),
                  int(VirtualKey::Control), int(VirtualKey::LeftButton)})
    rig.host.SetKeyDown(key, true);
  rig.Frame();
  // Holding Alt masks the keyboard buttons Enter and Up, while Shift, Ctrl and the left mouse
  // button still report.
  EXPECT_EQ(rig.input.Press(), kShift | kCtrl | kMouseLeft);
}

TEST(MultiInput, InBackgroundEverythingReadsReleased) {
  Rig rig;
  rig.host.SetKeyDown('Z', true);
  rig.input.Sample();
  // Losing focus before the second sample makes the whole frame read as released, even though the
  // first sample saw Z down.
  rig.host.SetActive(false);
  rig.input.Sample();
  rig.input.Poll();
  EXPECT_EQ(rig.input.Press(), 0);
  EXPECT_EQ(rig.input.Trigger(), 0);
  EXPECT_EQ(rig.input.Repeat(), 0);
  rig.host.SetActive(true);
  rig.Frame();
  EXPECT_EQ(rig.input.Trigger(), kDecision);  // Back in front, the held key presses anew.
}

TEST(MultiInput, GamepadAsJoystick) {
  TOrlithNullHost host;
  // The joystick is present before TMultiInput is built, and JoystickDisabled is already answered
  // right after construction.
  host.SetJoystick(true);
  TMultiInput input(host, false);
  EXPECT_FALSE(input.JoystickDisabled());
  struct Case {
    uint32_t x, y, buttons;
    uint16_t expected;
  };
  // Axes run from 0 to 65535 with 32767 at rest, and in these cases 24576 through 40958 reads as
  // centred. Button bits 1 and 4 give decision, 2 gives cancel and 8 gives nothing.
  const Case cases[] = {
      {32767, 32767, 0, 0},
      {24575, 32767, 0, kLeft},  // Just below the dead zone (centre -
                                 // 8191).
      {24576, 40958, 0, 0},      // On the dead zone's bounds.
      {40959, 32767, 0, kRight},
      {32767, 0, 0, kUp},
      {32767, 65535, 0, kDown},
      {32767, 32767, 1, kDecision},
      {32767, 32767, 2, kCancel},
      {32767, 32767, 4, kDecision},
      {32767, 32767, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.buttons);
    host.SetJoystick(true, {c.x, c.y, c.buttons});
    input.Sample();
    input.Poll();
    EXPECT_EQ(input.Press(), c.expected);
  }
}

TEST(MultiInput, SlowJoystickIsIgnored) {
  // A host whose every gamepad read takes 10 ms: 60 reads take 600 ms.
  class SlowHost : public TOrlithNullHost {
  public:
    // The override is const, hence the const_cast to move the host's clock forward by 10 on each
    // read.
    bool ReadJoystick(TOrlithJoystick& joystick) const override {
      const_cast<SlowHost*>(this)->Advance(10);
      joystick = {32767, 0, 0};
      return true;
    }
  } host;
  TMultiInput input(host, false);
  EXPECT_TRUE(input.JoystickDisabled());
  // A y of 0 would read as up, so a Press of 0 shows the joystick is ignored.
  input.Sample();
  input.Poll();
  EXPECT_EQ(input.Press(), 0);
}

TEST(MultiInput, TimerThreadSamplesOnItsOwn) {
  TOrlithNullHost host;
  // With true and no Sample calls in the test, the Up press can reach Poll only through the
  // input's own sampling. The loop gives up after five seconds.
  TMultiInput input(host, true);
  host.SetKeyDown(VirtualKey::Up, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    input.Poll();
  } while (input.Press() != kUp && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(input.Press(), kUp);
}

TEST(MultiInput, NoPressIsLostWhilePollRuns) {
  // Each press is made by the sampling thread while the main thread keeps polling; the
  // sampler waits until the press was seen before making the next one. A press taken
  // between reading and clearing the new-press set would never be seen.
  TOrlithNullHost host;
  TMultiInput input(host, false);
  constexpr int kPresses = 500;
  // seen counts the triggers the main thread has observed. timedOut stops both loops once 120
  // seconds pass, so a lost press fails the count instead of hanging the test.
  std::atomic<int> seen{0};
  std::atomic<bool> timedOut{false};
  std::thread sampler([&] {
    for (int press = 0; press < kPresses && !timedOut; ++press) {
      host.SetKeyDown('Z', true);
      input.Sample();
      host.SetKeyDown('Z', false);
      input.Sample();
      while (seen.load() <= press && !timedOut) std::this_thread::yield();
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (seen < kPresses) {
    input.Poll();
    if (input.Trigger() & kDecision) ++seen;
    if (std::chrono::steady_clock::now() > deadline) {
      timedOut = true;
      break;
    }
  }
  // Joining before the check ensures the sampler has stopped using host and input.
  sampler.join();
  EXPECT_EQ(seen.load(), kPresses);
}

}  // namespace
