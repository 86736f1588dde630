#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/MovieFiles.h"
#include "device/OrlithAudioWave.h"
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

TEST(OrlithDraw, WaitFrameSleepsUntilJustBeforeTheFrameIsDue) {
  // Event handling takes no time here: only sleeping moves the clock, so a wait that
  // polled instead of sleeping would poll thousands of times (or never end).
  struct TCountingHost : TOrlithNullHost {
    int Polls = 0;
    void ProcessEvents(TOrlithHostListener& listener) override {
      ++Polls;
      TOrlithNullHost::ProcessEvents(listener);
    }
  } host;
  host.Advance(5000);
  TOrlithDraw draw(host);
  draw.SetFrameRate(60);
  draw.SetMaxLag(20);
  draw.SetScreenMode(smWindow);
  draw.InitDevice();
  draw.ResetTiming();
  const uint64_t base = host.Milliseconds();
  for (int frame = 0; frame < 120; ++frame) {
    const int polls = host.Polls;
    draw.WaitFrame();
    const double due = frame * 1000.0 / 60.0;
    const double now = double(host.Milliseconds() - base);
    ASSERT_GT(now, due) << frame;
    ASSERT_LE(now, due + 2) << frame;
    // One long sleep, then a millisecond or two of looking at events.
    ASSERT_LE(host.Polls - polls, 4) << frame;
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

// A stall of the program (a busy main thread, a paused process) leaves the clock behind.
// Where the waits make up for it (a sleep of a millisecond on the desktop, a browser's frame
// shorter than the game's) the frames are caught up as before; where they cannot (a
// browser that shows as many frames as the game makes, so each wait lasts a frame and the
// lag stays as it is) the clock restarts. Either way drawing (a lag below half of MaxLag)
// resumes within a second of the stall's end.
TEST(OrlithDraw, ALagTheWaitsCannotShrinkRestartsTheClockOneTheyCanIsCaughtUp) {
  // Sleeps last until the next of the browser's frames at `rate` per second (0: the
  // millisecond asked for); between them the clock stands still, as a page's frame time does.
  struct TFrameHost : TOrlithNullHost {
    int Rate = 0;
    void Sleep(int milliseconds) override {
      if (Rate == 0) return TOrlithNullHost::Sleep(milliseconds);
      const uint64_t now = Milliseconds();
      const uint64_t frame = now * uint64_t(Rate) / 1000 + 1;
      Advance((frame * 1000 + uint64_t(Rate) - 1) / uint64_t(Rate) - now);
    }
  };
  struct Case {
    int rate;
    int stall;
    bool caughtUp;  // Every frame is made up; else some are given up (a 100 ms lag in the page
                    // stays: drawing goes on behind it).
  };
  const Case cases[] = {
      {0, 100, true},    {0, 200, true},   {0, 300, true},   {0, 500, false},    {0, 2000, false},
      {60, 100, false},  {60, 200, false}, {60, 250, false}, {60, 300, false},   {60, 500, false},
      {60, 2000, false}, {120, 200, true}, {120, 300, true}, {120, 2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " frames per second, stall of " << c.stall);
    TFrameHost host;
    host.Rate = c.rate;
    host.Advance(5000);
    host.SetProcessStep(c.rate == 0 ? 1 : 0);
    TOrlithDraw draw(host);
    draw.SetFrameRate(60);
    draw.SetMaxLag(20);
    draw.InitDevice();
    draw.ResetTiming();
    for (int frame = 0; frame < 30; ++frame) draw.WaitFrame();
    const uint64_t base = host.Milliseconds() - 30 * 1000 / 60;
    host.Advance(uint64_t(c.stall));
    const uint64_t stallEnd = host.Milliseconds();
    // The frame loop draws when the lag is below half of MaxLag after an update.
    int waits = 0;
    while (draw.FrameLag() >= draw.MaxLag() / 2 && waits < 1000) {
      draw.WaitFrame();
      ++waits;
    }
    EXPECT_LT(host.Milliseconds() - stallEnd, 1000u) << waits << " waits";
    // A while on: the frames waited for against the time that passed.
    for (int frame = 0; frame < 60; ++frame) draw.WaitFrame();
    const double made = double(draw.Ticks()) * 1000 / 60;
    const double passed = double(host.Milliseconds() - base);
    if (c.caughtUp) EXPECT_NEAR(made, passed, 17 + 1000.0 / std::max(c.rate, 60));
    else EXPECT_LT(made, passed - 40);
    EXPECT_GE(draw.FrameLag(), -1);
    EXPECT_LT(draw.FrameLag(), draw.MaxLag() / 2);
  }
}

// A picture the window shows already is not presented again, unless the window lost it;
// the clock and the kept picture go on exactly as when every picture is presented.
TEST(OrlithDraw, AnUnchangedPictureIsNotPresentedAgainWhileTheWindowShowsIt) {
  struct TWindowHost : TOrlithNullHost {
    bool Tells = true;  // False: a host that cannot tell, so every picture is presented.
    bool Spoilt = false;
    void Present(const uint16_t* pixels) override {
      TOrlithNullHost::Present(pixels);
      Spoilt = false;
    }
    bool ShowsLastPicture() const override { return Tells && PresentCount() > 0 && !Spoilt; }
  };
  // Each step: a pixel to change (0: none), the window spoilt (exposed, resized, rescaled),
  // fast-forward held at its wait (2x: from the next frame on, every second one is held
  // back); then whether its picture reaches a window that tells.
  struct Step {
    uint16_t pixel;
    bool spoilt, fast, presented;
  };
  const Step steps[] = {
      {0, false, false, true},       // The first picture.
      {0, false, false, false},      // Unchanged.
      {0, false, false, false},      //
      {0x1234, false, false, true},  // One pixel differs.
      {0, false, false, false},      //
      {0, true, false, true},        // The window lost it.
      {0, false, true, false},       //
      {0, false, true, false},       //
      {0x4321, false, true, false},  // Fast-forward holds this one back...
      {0, false, true, true},        // ...so the same picture is new to the window next time.
      {0, false, false, false},      //
      {0, false, false, false},      //
  };
  struct TRun {
    std::vector<uint64_t> Times;
    std::vector<bool> Presented;
    std::vector<uint16_t> Kept;
  };
  const auto run = [&](bool tells) {
    TWindowHost host;
    host.Tells = tells;
    host.Advance(5000);
    host.SetProcessStep(1);
    TOrlithDraw draw(host);
    draw.SetFrameRate(60);
    draw.SetScreenMode(smWindow);
    draw.InitDevice();
    draw.SetFastForward({VirtualKey::Tab}, 2);
    draw.ResetTiming();
    TRun result;
    for (const Step& step : steps) {
      if (step.pixel) draw.ScreenBoard()->Pixels()[100] = step.pixel;
      host.Spoilt = host.Spoilt || step.spoilt;
      const int before = host.PresentCount();
      draw.Present();
      result.Presented.push_back(host.PresentCount() > before);
      result.Kept.push_back(draw.LastPresented()[100]);  // What the screenshot key saves.
      host.SetKeyDown(VirtualKey::Tab, step.fast);
      draw.WaitFrame();
      result.Times.push_back(host.Milliseconds());
    }
    EXPECT_EQ(host.LastPresented()[100], 0x4321);
    return result;
  };
  const TRun telling = run(true), plain = run(false);
  for (size_t index = 0; index < std::size(steps); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(telling.Presented[index], steps[index].presented);
    EXPECT_EQ(telling.Kept[index], plain.Kept[index]);
    EXPECT_EQ(telling.Times[index], plain.Times[index]);
  }
  // Without the window's word every picture but those fast-forward holds back goes out.
  EXPECT_EQ(std::count(plain.Presented.begin(), plain.Presented.end(), true), 10);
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
    struct Step {
      int key;
      bool alt;
    };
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

// A movie file of this process in the temporary folder, removed with the object.
struct TMovieFile {
  explicit TMovieFile(const movietest::Bytes& bytes) { movietest::WriteFile(Path, bytes); }
  ~TMovieFile() { std::filesystem::remove(Path); }
  const std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                     ("talmor_draw_movie_" + std::to_string(::getpid()) + ".avi");
};

// The calls in order; queued sound is summed into one "queue N" (stereo frames) between
// other calls.
struct TSoundLog final : TOrlithMovieSound {
  void StartMovieSound() override { Calls.push_back("start"); }
  void QueueMovieSound(std::span<const int16_t> stereo) override {
    if (Calls.empty() || Calls.back().rfind("queue ", 0) != 0) Calls.push_back("queue 0");
    Calls.back() =
        "queue " + std::to_string(std::stoul(Calls.back().substr(6)) + stereo.size() / 2);
  }
  void PauseMovieSound(bool paused) override { Calls.push_back(paused ? "pause" : "resume"); }
  void StopMovieSound() override { Calls.push_back("stop"); }
  std::vector<std::string> Calls;
};

// Frame f of the test movie: pixel (x, y) tells all three apart.
uint32_t MovieColour(int frame, int x, int y) {
  return uint32_t(40 + 80 * frame) << 16 | uint32_t(60 * x) << 8 | uint32_t(80 * y);
}

// 4 x 3 pixels, 24-bit, `frames` frames at `rate` a second, with 200 samples of sound.
movietest::Bytes TestMovie(int frames, uint32_t rate) {
  movietest::TMovieSpec spec;
  spec.Bits = 24;
  spec.Rate = rate;
  for (int f = 0; f < frames; ++f)
    spec.Frames.push_back(
        movietest::PlainFrame(4, 3, 3, [f](int x, int y) { return MovieColour(f, x, y); }));
  spec.SoundRate = 8000;
  spec.SoundChunks = {movietest::Bytes(400, 0)};
  return movietest::WriteMovie(spec);
}

TEST(OrlithDraw, MoviePlaysScaledIntoItsRectangleFrameByFrameOnTheVirtualClock) {
  Rig rig;
  rig.draw->SetVirtualClock(true);
  TSoundLog sound;
  rig.draw->SetMovieSound(&sound);
  rig.draw->ScreenBoard()->FillColor({0, 0, 320, 240}, 0, 0, 255);
  const uint16_t board = 0x001F;
  const TMovieFile file(TestMovie(3, 20));  // Three ticks a frame.
  struct Case {
    int left, top, width, height;
  };
  // Twice the movie's size; then partly off the screen on both sides.
  for (const Case& c : {Case{10, 20, 8, 6}, Case{-4, -3, 8, 6}, Case{316, 236, 8, 6}}) {
    SCOPED_TRACE(c.left);
    std::vector<std::vector<uint16_t>> shown;
    rig.draw->OnTickEnd = [&](uint64_t) { shown.push_back(rig.draw->LastPresented()); };
    const uint64_t before = rig.draw->Ticks();
    EXPECT_EQ(rig.draw->PlayMovie(file.Path.string(), c.left, c.top, c.width, c.height), "");
    EXPECT_EQ(rig.draw->Ticks() - before, 9u);
    ASSERT_EQ(shown.size(), 9u);
    for (size_t tick = 0; tick < shown.size(); ++tick) {
      for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
          const bool inside =
              x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
          const uint16_t expected =
              inside
                  ? movietest::Rgb565(MovieColour(int(tick / 3), (x - c.left) / 2, (y - c.top) / 2))
                  : board;
          ASSERT_EQ(shown[tick][size_t(y) * 320 + size_t(x)], expected)
              << tick << " " << x << "," << y;
        }
      }
    }
    EXPECT_FALSE(rig.draw->MoviePlaying());
    EXPECT_EQ(rig.draw->LastPresented(),
              std::vector<uint16_t>(320 * 240, board));  // The board shows again.
    // 200 samples at 8 kHz: 1102.5 frames at 44.1 kHz.
    ASSERT_EQ(sound.Calls.size(), 3u);
    EXPECT_EQ(sound.Calls[0], "start");
    EXPECT_NEAR(std::stod(sound.Calls[1].substr(6)), 1102, 32) << sound.Calls[1];
    EXPECT_EQ(sound.Calls[2], "stop");
    sound.Calls.clear();
  }
}

TEST(OrlithDraw, MovieThatCannotBePlayedIsSkippedAndItsReasonReturned) {
  Rig rig;
  rig.draw->SetVirtualClock(true);
  TSoundLog sound;
  rig.draw->SetMovieSound(&sound);
  const TMovieFile garbage(movietest::Bytes(100, 'x'));
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {garbage.Path.string(), "Invalid data found when processing input"},
      {garbage.Path.string() + ".missing", "No such file or directory"},
      {"", "No such file or directory"},  // A name the lookup refused.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(rig.draw->PlayMovie(c.path, 0, 0, 320, 240), c.reason);
  }
  EXPECT_EQ(rig.draw->Ticks(), 0u);
  EXPECT_FALSE(rig.draw->MoviePlaying());
  EXPECT_TRUE(sound.Calls.empty());
  EXPECT_TRUE(rig.draw->ErrorMessage().empty());
}

TEST(OrlithDraw, F12AndTheWindowsCloseEndAMovieAsAnyWait) {
  const TMovieFile file(TestMovie(3, 1));  // Three seconds.
  for (bool close : {false, true}) {
    SCOPED_TRACE(close);
    Rig rig;
    rig.draw->SetVirtualClock(true);
    TSoundLog sound;
    rig.draw->SetMovieSound(&sound);
    int mains = 0;
    rig.draw->OnMain = [&] {
      if (++mains == 1) rig.draw->PlayMovie(file.Path.string(), 0, 0, 320, 240);
      rig.draw->Terminate();
    };
    rig.draw->OnTickEnd = [&](uint64_t tick) {
      if (tick != 5) return;
      if (close) {
        rig.host.RequestClose();
      } else {
        rig.host.SetKeyDown(VirtualKey::F12, true);
        rig.host.SetKeyDown(VirtualKey::F12, false);
      }
    };
    rig.draw->Run();
    // The next tick's message handling ends the movie; a reset enters the loop again.
    EXPECT_EQ(mains, close ? 1 : 2);
    EXPECT_EQ(rig.draw->Ticks(), close ? 6u : 7u);
    EXPECT_FALSE(rig.draw->MoviePlaying());
    ASSERT_FALSE(sound.Calls.empty());
    EXPECT_EQ(sound.Calls.front(), "start");
    EXPECT_EQ(sound.Calls.back(), "stop");
    EXPECT_TRUE(rig.draw->ErrorMessage().empty());
  }
}

TEST(OrlithDraw, MovieAndItsSoundWaitWhileTheGameIsInTheBackground) {
  Rig rig;
  TSoundLog sound;
  rig.draw->SetMovieSound(&sound);
  const TMovieFile file(TestMovie(1, 20));
  rig.host.SetOnWaitEvent([&] { rig.host.SetActive(true); });
  rig.draw->OnTickEnd = [&](uint64_t tick) {
    if (tick == 1) rig.host.SetActive(false);
  };
  rig.draw->PlayMovie(file.Path.string(), 0, 0, 4, 3);
  ASSERT_EQ(sound.Calls.size(), 5u);
  EXPECT_EQ(sound.Calls[0], "start");
  EXPECT_EQ(std::vector<std::string>(sound.Calls.begin() + 2, sound.Calls.end()),
            (std::vector<std::string>{"pause", "resume", "stop"}));
}

}  // namespace
