/*
 * Checks scene transitions of a plain test scene under a shell rig whose drawing runs on counted
 * ticks. Fades and the flash change brightness one step per frame, and an idle frame skips drawing
 * under lag. Each numbered transition ends on the new picture, erasing leaves black, and the zoom
 * asks a hook where to aim. A close request aborts drawing. OnTickBegin hooks record brightness or
 * input as each frame starts, and every test builds a fresh rig and scene.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/GameRandom.h"
#include "shell/ShellRig.h"

namespace {

// Packs 8-bit channels into 5-6-5 bits by dropping low bits: (255, 0, 0) gives 31 << 11, 0xF800.
uint16_t Rgb565(int red, int green, int blue) {
  return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Compares every pixel of the last presented frame; an empty frame passes, as all_of is true on no
// elements.
bool PresentedAll(const TOrlithDraw& draw, uint16_t colour) {
  const auto& picture = draw.LastPresented();
  return std::all_of(picture.begin(), picture.end(), [colour](uint16_t p) { return p == colour; });
}

struct LS_Base : testing::Test {
  TShellRig rig;
  TPlainScene scene;
  // Dereferences the board, so it must not be called once a close has cleared it.
  TOrlithBoard& Screen() { return *rig.draw.ScreenBoard(); }
};

TEST_F(LS_Base, FadesRunOneFramePerStep) {
  struct Case {
    int from;
    double step;
    bool in;
    uint64_t frames;
  };
  // Frames are the steps needed to reach the end, rounded up: from 0 by 3 is 100 / 3 = 33.3, so
  // 34; from 50 by 3 is 16.7, so 17; a fade already at its end takes none.
  const Case cases[] = {
      {0, 10, true, 10},    {0, 3, true, 34},    {0, 1, true, 100}, {100, 3, true, 0},
      {100, 10, false, 10}, {100, 3, false, 34}, {0, 3, false, 0},  {50, 3, true, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " step " << c.step << (c.in ? " in" : " out"));
    Screen().Brightness = c.from;
    const uint64_t ticks = rig.draw.Ticks();
    const int draws = scene.Draws;
    if (c.in) scene.FadeIn(c.step);
    else scene.FadeOut(c.step);
    EXPECT_EQ(rig.draw.Ticks() - ticks, c.frames);
    EXPECT_EQ(Screen().Brightness, c.in ? 100 : 0);
    EXPECT_EQ(scene.Draws - draws, static_cast<int>(c.frames) + 1);  // And the final draw.
    EXPECT_TRUE(PresentedAll(rig.draw, c.in ? Rgb565(255, 0, 0) : 0));
  }
}

TEST_F(LS_Base, FadeInByThreeGoesThroughEveryThirdLevel) {
  Screen().Brightness = 0;
  std::vector<int> levels;
  rig.draw.OnTickBegin = [&](uint64_t) { levels.push_back(Screen().Brightness); };
  scene.FadeIn(3);
  ASSERT_EQ(levels.size(), 34u);
  // The level rises before each frame begins, so the first frame already shows 3; 33 steps reach
  // 99 and a last step clamps to 100.
  EXPECT_EQ(levels[0], 3);
  EXPECT_EQ(levels[32], 99);
  EXPECT_EQ(levels[33], 100);
}

TEST_F(LS_Base, FadesFlushKeysPressedMeanwhile) {
  Screen().Brightness = 0;
  rig.draw.OnTickBegin = [&](uint64_t tick) {
    // Z is held only during tick 3 and sampled every frame; the fade must discard it, so the poll
    // afterwards sees no trigger.
    rig.host.SetKeyDown('Z', tick == 3);
    rig.input.Sample();
  };
  scene.FadeIn(10);
  rig.input.Poll();
  EXPECT_EQ(rig.input.Trigger(), 0);
}

TEST_F(LS_Base, FlashScreenJumpsToWhiteTwice) {
  std::vector<int> levels;
  rig.draw.OnTickBegin = [&](uint64_t) { levels.push_back(Screen().Brightness); };
  scene.FlashScreen();
  // Each pass starts at 200 and drops 10 a frame for ten frames; the two passes take twenty frames
  // and leave brightness at 100.
  const std::vector<int> pass = {200, 190, 180, 170, 160, 150, 140, 130, 120, 110};
  std::vector<int> expected = pass;
  expected.insert(expected.end(), pass.begin(), pass.end());
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(Screen().Brightness, 100);
}

TEST_F(LS_Base, IdleFrameSkipsDrawingOnlyUnderLag) {
  // Real timing makes lag come from the host clock. In integer maths 10 * 1000 / 60 is 166 ms,
  // just under ten 16.7 ms frames, so 8 more make 174 ms, ten whole frames.
  rig.draw.SetVirtualClock(false);
  rig.host.SetProcessStep(1);
  rig.draw.ResetTiming();
  rig.host.Advance(10 * 1000 / 60 + 8);  // Ten frames behind: 10 is not below 20 / 2.
  ASSERT_EQ(rig.draw.FrameLag(), 10);
  scene.IdleFrame();
  EXPECT_EQ(scene.Draws, 0);
  // With the lag cleared, the same call draws once.
  rig.draw.ResetTiming();
  scene.IdleFrame();
  EXPECT_EQ(scene.Draws, 1);
}

TEST_F(LS_Base, EveryTransitionShowsTheNewPicture) {
  // Seeds the random choices some transitions make, so every run repeats them.
  RandomSeed(3);
  TPlainScene before(0, 0, 255);
  for (int transition = 0; transition <= 20; ++transition) {
    SCOPED_TRACE(transition);
    before.Draw();  // The old picture, at full brightness.
    rig.draw.Present();
    const uint64_t ticks = rig.draw.Ticks();
    // One marked pixel lets the comparison tell the new picture from a plain red fill.
    scene.Pattern = [](TOrlithBoard& board) { board.ScanLine(7)[9] = 0x1234; };
    scene.ShowScreen(transition);
    const uint64_t frames = transition == 19 ? 0 : 41;  // 0 cross-fades at full brightness.
    EXPECT_EQ(rig.draw.Ticks() - ticks, frames);
    TOrlithBoard expected;
    expected.FillColor({0, 0, 320, 240}, 255, 0, 0);
    expected.ScanLine(7)[9] = 0x1234;
    // NewScreen must hold the new picture whatever the transition, including those that end
    // without showing it.
    EXPECT_TRUE(std::equal(scene.NewScreen.Pixels(), scene.NewScreen.Pixels() + 320 * 240,
                           expected.Pixels()));
    const auto& shown = rig.draw.LastPresented();
    const bool endsOnNew = std::equal(shown.begin(), shown.end(), expected.Pixels());
    // The wave ends one pixel-shift short, and transitions above 19 change nothing.
    EXPECT_EQ(endsOnNew, transition != 18 && transition <= 19);
  }
}

TEST_F(LS_Base, EraseThenShowWithFade) {
  scene.EraseScreen(0);
  // Fading out by the default step from 100 takes 34 frames, and fading in afterwards takes 34
  // more.
  EXPECT_EQ(rig.draw.Ticks(), 34u);
  EXPECT_EQ(Screen().Brightness, 0);
  EXPECT_TRUE(PresentedAll(rig.draw, 0));
  scene.ShowScreen(0);  // From black: a fade in, not a cross-fade.
  EXPECT_EQ(rig.draw.Ticks(), 68u);
  EXPECT_EQ(Screen().Brightness, 100);
  EXPECT_TRUE(PresentedAll(rig.draw, Rgb565(255, 0, 0)));
}

TEST_F(LS_Base, EraseLeavesBrightnessZeroWhateverTheTransition) {
  for (int transition : {19, 1, 9, 16, 18, 25}) {
    SCOPED_TRACE(transition);
    Screen().Brightness = 100;
    const uint64_t ticks = rig.draw.Ticks();
    scene.EraseScreen(transition);
    // Transition 25 lies past the others and still blanks the screen, taking 41 frames like them.
    EXPECT_EQ(rig.draw.Ticks() - ticks, transition == 19 ? 0u : 41u);
    EXPECT_EQ(Screen().Brightness, 0);
    // The board holds the scene's picture at brightness 0: black.
    EXPECT_TRUE(std::all_of(Screen().Pixels(), Screen().Pixels() + 320 * 240,
                            [](uint16_t p) { return p == 0; }));
  }
}

TEST_F(LS_Base, ZoomAsksTheHookWhereToAim) {
  static int calls = 0;
  // The hook lambda captures nothing, so its count lives in a static; the hook is reset at the end
  // so later zooms do not call it.
  PlayerScreenPosition = [](int& x, int& y) {
    EXPECT_EQ(x, 160);  // The screen centre unless the hook moves it.
    EXPECT_EQ(y, 120);
    ++calls;
  };
  scene.ShowScreen(16);
  EXPECT_EQ(calls, 1);
  PlayerScreenPosition = nullptr;
}

TEST_F(LS_Base, ClosingDuringATransitionEndsAtTheNextWaitAndNothingDrawsAfter) {
  int passes = 0;
  rig.draw.OnTickBegin = [&](uint64_t) {
    // The close is requested as the fifth frame begins, and the transition throws at its next
    // wait.
    if (++passes == 5) rig.host.RequestClose();
  };
  EXPECT_THROW(scene.ShowScreen(9), EOrlithDrawAbort);
  EXPECT_EQ(passes, 5);
  // After the abort the screen board is gone, which is why none of the following calls can draw.
  EXPECT_EQ(rig.draw.ScreenBoard(), nullptr);
  const int draws = scene.Draws;
  EXPECT_THROW(scene.IdleFrame(), EOrlithDrawAbort);
  // FadeOut returns quietly, while IdleFrame and EraseScreen throw, and none of them draws.
  EXPECT_NO_THROW(scene.FadeOut(3));  // Nothing to fade; the caller's next wait ends it.
  EXPECT_THROW(scene.EraseScreen(4), EOrlithDrawAbort);
  EXPECT_EQ(scene.Draws, draws);
}

}  // namespace
