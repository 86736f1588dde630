/*
 * Tests the screen effects object: tint, flash and shake that step toward their targets one frame
 * per Update, weather particles driven by the shared GameRandom generator, effect-layer scroll
 * wrapping, byte save and load, and map animations run through the world and save rigs. Each Set
 * call records a target and a frame count, and Update advances everything by one frame. Drawing
 * goes onto a TOrlithBoard, which is then read back pixel by pixel. Several tests reseed the
 * global generator and replay its draws, so the order of Update and RandomInt calls is part of
 * what they check.
 */
#include "world/LGD_Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/GameRandom.h"
#include "data/LD_Animation.h"
#include "data/Messages.h"
#include "world/LGD_Party.h"
#include "world/LGD_Picture.h"
#include "world/SaveRig.h"
#include "world/WorldRig.h"

namespace {

// Each case first sets the start tint with zero frames, which applies it at once. It then checks
// that the target is not reached on any earlier frame, is reached exactly on update number frames,
// and holds after that. The case {100, 0, 1} covers a change that lasts a single frame.
TEST(LGD_Screen, TintArrivesExactlyAfterItsFrames) {
  struct Case {
    int from, to, frames;
  };
  const Case cases[] = {{100, 0, 30}, {100, 200, 7}, {0, 100, 3}, {37, 161, 13}, {100, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " over " << c.frames);
    TRuxgScreen screen;
    screen.SetTint(c.from, c.from, c.from, c.from, 0);
    EXPECT_EQ(screen.CurrentRed, c.from);  // No frames: at once.
    screen.SetTint(c.to, c.to, c.to, 100, c.frames);
    for (int frame = 1; frame < c.frames; ++frame) {
      screen.Update();
      EXPECT_NE(screen.CurrentRed, double(c.to)) << "frame " << frame;
    }
    screen.Update();
    EXPECT_EQ(screen.CurrentRed, double(c.to));
    EXPECT_EQ(screen.CurrentBlue, double(c.to));
    EXPECT_EQ(screen.CurrentSaturation, 100.0);
    EXPECT_EQ(screen.TintFrames, 0);
    screen.Update();  // Arrived: it stays.
    EXPECT_EQ(screen.CurrentRed, double(c.to));
  }
}

// Going from the default of 100 to 0 over 30 frames, 15 updates land exactly halfway, at 50. The
// Tone accessors round to integers, and the two values below pin down how halves are rounded.
TEST(LGD_Screen, TintHalfwayAndRoundedTone) {
  TRuxgScreen screen;
  screen.SetTint(0, 0, 0, 100, 30);
  for (int frame = 0; frame < 15; ++frame) screen.Update();
  EXPECT_NEAR(screen.CurrentRed, 50.0, 1e-9);
  EXPECT_EQ(screen.ToneRed(), 50);
  screen.CurrentGreen = 2.5;  // Ties go to the even neighbour.
  screen.CurrentBlue = 3.5;
  EXPECT_EQ(screen.ToneGreen(), 2);
  EXPECT_EQ(screen.ToneBlue(), 4);
}

TEST(LGD_Screen, FlashFadesLinearlyToNothing) {
  TRuxgScreen screen;
  screen.SetFlash(31, 10, 0, 31, 10);
  screen.Update();
  // With strength 31 over 10 frames, one update removes a tenth: 31 x 9 / 10 = 27.9, which
  // FlashLevel rounds to 28.
  EXPECT_NEAR(screen.FlashStrength, 31.0 * 9 / 10, 1e-12);
  EXPECT_EQ(screen.FlashLevel(), 28);
  for (int frame = 2; frame < 10; ++frame) {
    screen.Update();
    EXPECT_GT(screen.FlashStrength, 0.0);
  }
  screen.Update();
  EXPECT_EQ(screen.FlashStrength, 0.0);
  // Zero frames: the flash lasts until the next update.
  screen.SetFlash(31, 31, 31, 20, 0);
  // A flash set with zero frames shows its full strength of 20 before any update.
  EXPECT_EQ(screen.FlashLevel(), 20);
  screen.Update();
  EXPECT_EQ(screen.FlashStrength, 0.0);
}

TEST(LGD_Screen, ShakeFollowsTheSineWaveByBoundedSteps) {
  TRuxgScreen screen;
  screen.SetShake(5, 5, 60);
  // Frames left 59, 58, 57: sine entries 116, 88, 60 times 11, each step at most 7.
  const int expected[] = {3, 9, 10};
  for (int x : expected) {
    screen.Update();
    EXPECT_EQ(screen.ShakeX, x);
  }
  struct Case {
    int power, speed;
  };
  for (const Case c : {Case{5, 5}, Case{1, 1}, Case{9, 9}, Case{3, 0}}) {
    SCOPED_TRACE(testing::Message() << c.power << "/" << c.speed);
    screen.SetShake(c.power, c.speed, 120);
    // This is the bound on movement per frame, e.g. power 5 and speed 5 give 25 / 4 + 1 = 7. Speed
    // 0 still gives a step of 1, and the shake must still move.
    const int step = c.power * c.speed / 4 + 1;
    bool moved = false;
    // 119 updates leave one of the 120 frames, so the update after the loop ends the shake and
    // returns ShakeX to 0.
    for (int frame = 0; frame < 119; ++frame) {
      const int before = screen.ShakeX;
      screen.Update();
      EXPECT_LE(std::abs(screen.ShakeX - before), step);
      EXPECT_LE(std::abs(screen.ShakeX), 2 * c.power + 1);
      EXPECT_EQ(screen.ShakeY, 0);
      moved = moved || screen.ShakeX != 0;
    }
    EXPECT_TRUE(moved);
    screen.Update();
    EXPECT_EQ(screen.ShakeX, 0);  // No frames left.
  }
}

// The generator's draws that clearing and rain make, in their order.
TEST(LGD_Screen, WeatherParticlesDrawFromTheGeneratorInOrder) {
  // Seeding before construction and again afterwards lets the constructor's draws be replayed:
  // Life, X, then Y for each particle, in array order.
  RandomSeed(1234);
  TRuxgScreen screen;
  RandomSeed(1234);
  for (const TRuxgScreen::TParticle& particle : screen.Particles) {
    EXPECT_EQ(particle.Life, RandomInt(40));
    EXPECT_EQ(particle.X, RandomInt(320));
    EXPECT_EQ(particle.Y, RandomInt(160));
  }

  // No weather: nothing moves and nothing is drawn from the generator.
  RandomSeed(99);
  // Update should draw nothing from the generator here, so the first draw after it must equal the
  // first draw after reseeding with 99.
  const auto before = screen.Particles;
  screen.Update();
  const int32_t next = RandomInt(1000);
  RandomSeed(99);
  EXPECT_EQ(next, RandomInt(1000));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(screen.Particles[i].Y, before[i].Y);

  for (int kind : {TRuxgScreen::kWeatherRain, TRuxgScreen::kWeatherSnow}) {
    SCOPED_TRACE(kind);
    screen.SetWeather(kind, 1);
    RandomSeed(7);
    // The model replays the update rule with the same draw order. A live particle loses a life and
    // moves: rain goes 1 left and 4 down, snow drifts by random amounts. A dead particle respawns
    // on a 1-in-10 chance for rain or 1-in-20 for snow, with a life of 12 or 30. Any change to
    // that order makes the positions diverge.
    std::array<TRuxgScreen::TParticle, TRuxgScreen::kParticleCount> model = screen.Particles;
    for (int frame = 0; frame < 50; ++frame) screen.Update();
    RandomSeed(7);
    const bool rain = kind == TRuxgScreen::kWeatherRain;
    for (int frame = 0; frame < 50; ++frame) {
      for (TRuxgScreen::TParticle& p : model) {
        if (p.Life != 0) {
          --p.Life;
          p.X -= rain ? 1 : RandomInt(2);
          p.Y += rain ? 4 : RandomInt(2) + 2;
        } else if (RandomInt(rain ? 10 : 20) == 0) {
          p.Life = rain ? 12 : 30;
          p.X = RandomInt(320);
          p.Y = RandomInt(160);
        }
      }
    }
    for (size_t i = 0; i < model.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(screen.Particles[i].Life, model[i].Life);
      EXPECT_EQ(screen.Particles[i].X, model[i].X);
      EXPECT_EQ(screen.Particles[i].Y, model[i].Y);
    }
  }
}

// Only particle 20 is alive, so any lit pixel comes from it. The cases show that drawing depends
// on the kind, on a positive strength and on the particle's life: rain at strength 1 draws life 12
// but not 13.
TEST(LGD_Screen, WeatherDrawsOnlyTheParticlesOfItsStrength) {
  TRuxgScreen screen;
  for (TRuxgScreen::TParticle& particle : screen.Particles) particle.Life = 0;
  // Particle 21 alone is alive, at (100, 50) of the particle field.
  screen.Particles[20] = {12, 100, 50};
  struct Case {
    int kind, strength, life;
    bool drawn;
  };
  const Case cases[] = {
      {TRuxgScreen::kWeatherRain, 0, 12, false}, {TRuxgScreen::kWeatherRain, 1, 12, true},
      {TRuxgScreen::kWeatherRain, 1, 13, false}, {TRuxgScreen::kWeatherSnow, 2, 30, true},
      {TRuxgScreen::kWeatherNone, 2, 12, false}, {TRuxgScreen::kWeatherRain, -3, 12, false},
      {TRuxgScreen::kWeatherRain, 9, 12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.strength << "/" << c.life);
    screen.SetWeather(c.kind, c.strength);
    screen.Particles[20].Life = c.life;
    TOrlithBoard board;
    screen.DrawWeather(board);
    int lit = 0;
    // This counts lit pixels over the full 320 x 240 board.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) lit += board.Pixel(x, y) != 0;
    EXPECT_EQ(lit > 0, c.drawn);
    if (!c.drawn) continue;
    if (c.kind == TRuxgScreen::kWeatherRain) {
      // Twelve copies of a 24-pixel drop, some cut by the screen edge; the
      // top of the drop is at column 5 of its image.
      EXPECT_NE(board.Pixel(105, 50), 0);
      EXPECT_NE(board.Pixel(100, 73), 0);
      EXPECT_NE(board.Pixel(105, 210), 0);      // One field height below.
      EXPECT_LT(board.Pixel(105, 50), 0xFFFF);  // Translucent: 12 x (strength + 5) < 255.
    } else {
      EXPECT_EQ(board.Pixel(100, 50), 0xFFFF);  // 30 x 9 = 270: opaque white.
      EXPECT_EQ(board.Pixel(101, 51), 0xFFFF);
      EXPECT_EQ(board.Pixel(102, 50), 0);
    }
  }
}

// The expected values show wrapping with a period of 5120 horizontally and 2560 vertically; left
// and down add, right and up subtract. For example, ScrollRight(12000) gives -12000 + 3 x 5120 =
// 3360, and ScrollDown(6000) gives -6000 + 3 x 2560 = 1680.
TEST(LGD_Screen, EffectLayerStaysWithinOnePeriodWhateverTheScroll) {
  struct Case {
    void (TRuxgScreen::*scroll)(int32_t);
    int32_t amount, x, y;
  };
  const Case cases[] = {
      {&TRuxgScreen::ScrollLeft, 100, 100, 0},     {&TRuxgScreen::ScrollRight, 100, 5020, 0},
      {&TRuxgScreen::ScrollDown, 16, 0, 2544},     {&TRuxgScreen::ScrollUp, 16, 0, 16},
      {&TRuxgScreen::ScrollRight, 12000, 3360, 0}, {&TRuxgScreen::ScrollDown, 6000, 0, 1680}};
  for (const Case& c : cases) {
    TRuxgScreen screen;
    (screen.*c.scroll)(c.amount);
    EXPECT_EQ(screen.EffectScrollX, c.x);
    EXPECT_EQ(screen.EffectScrollY, c.y);
  }
}

TEST(LGD_Screen, SavedValuesComeBackAndDefaultsWriteNothing) {
  TRuxgScreen fresh;
  // A screen left entirely at its defaults saves as a single zero byte.
  EXPECT_EQ(fresh.SaveToBytes(), std::vector<uint8_t>{0});
  TRuxgScreen screen;
  screen.SetTint(10, 20, 30, 40, 5);
  screen.Update();
  screen.SetFlash(1, 2, 3, 17.5, 4);
  screen.SetShake(3, 4, 9);
  screen.Update();
  screen.SetWeather(2, 1);
  screen.ScrollLeft(33);
  screen.AnimationPlaying = true;
  TRuxgScreen copy;
  copy.LoadFromBytes(screen.SaveToBytes());
  EXPECT_EQ(copy.CurrentRed, screen.CurrentRed);
  // Frame counts after the two updates: the tint's 5 frames saw both updates, so 3 remain. The
  // flash (4 frames) and shake (9 frames) were set after the first update, leaving 3 and 8.
  EXPECT_EQ(copy.TintFrames, 3);
  EXPECT_EQ(copy.TintSaturation, 40);
  EXPECT_EQ(copy.FlashStrength, screen.FlashStrength);
  EXPECT_EQ(copy.FlashFrames, 3);
  EXPECT_EQ(copy.ShakeX, screen.ShakeX);
  EXPECT_EQ(copy.ShakeFrames, 8);
  EXPECT_EQ(copy.WeatherKind, 2);
  EXPECT_EQ(copy.EffectScrollX, 33);
  EXPECT_TRUE(copy.AnimationPlaying);
}

TEST(LGD_Screen, ScreenToneCarriesTintAndFlashOntoASheet) {
  TRuxgScreen screen;
  screen.SetTint(0, 100, 150, 50, 0);
  screen.SetFlash(31, 0, 7, 12.5, 3);
  TOrlithSheet sheet;
  screen.ApplyScreenTone(sheet);
  EXPECT_EQ(sheet.ScreenTone.Red(), 0);
  EXPECT_EQ(sheet.ScreenTone.Blue(), 150);
  EXPECT_EQ(sheet.ScreenTone.Saturation(), 50);
  EXPECT_EQ(sheet.ScreenTone.FlashRed(), 31);
  EXPECT_EQ(sheet.ScreenTone.FlashBlue(), 7);
  // A flash strength of 12.5 reaches the sheet as 12, the same ties-to-even rounding as the tone.
  EXPECT_EQ(sheet.ScreenTone.FlashStrength(), 12);
}

// Animation 1: three frames, a screen flash on frame 1 with a sound, a target
// flash on frame 2; its picture "Burst" is one 96 x 96 cell of index 5.
struct TAnimationRig : worldtest::TWorldRig {
  // The rig records each sound the animation plays as the AnimationTick it played on, so tests can
  // check sound timing without audio.
  TAnimationRig() {
    WritePicture("Burst", 96, 96, [](int, int) { return 5; });
    TRuxAnimationItem& animation = *dataBase.Animation().GetOrCreate(1);
    animation.FileName = "Burst";
    animation.Frames.Clear();
    for (int frame = 0; frame < 3; ++frame) animation.Frames.AddNew()->Cells.AddNew();
    TRuxAnimationTimingItem& screen = *animation.Timings.AddNew();
    screen.Frame = 1;
    screen.FlashScope = 2;
    screen.FlashStrength = 12;
    screen.Sound.Name = "Boom";
    TRuxAnimationTimingItem& target = *animation.Timings.AddNew();
    target.Frame = 2;
    target.FlashScope = 1;
    target.FlashStrength = 6;
    RuxgScreen->AnimationGraphic.PlaySound = [this](const std::string&, int, int, int) {
      sounds.push_back(RuxgScreen->AnimationTick);
    };
  }
  std::vector<int> sounds;  // The ticks at which a sound played.
};

TEST(LGD_Screen, MapAnimationFlashesScreenAndTargetFrameByFrame) {
  TAnimationRig rig;
  TRuxgScreen& screen = *RuxgScreen;
  screen.SetFlash(5, 5, 5, 30, 100);  // Replaced while the animation plays.
  // Starting the animation on the party target makes the party the animation's character.
  screen.ShowAnimation(1, TRuxgScreen::kTargetParty, false);
  EXPECT_EQ(screen.AnimationCharacter, RuxgParty);
  struct Tick {
    int screenFlash, partyFlash;
  };
  // Screen: 12 x 7/6, 12, 10 by frame; party: 0, 7, 6.
  const Tick ticks[] = {{14, 0}, {12, 7}, {12, 7}, {10, 6}, {10, 6}};
  for (const Tick& tick : ticks) {
    screen.Update();
    SCOPED_TRACE(screen.AnimationTick);
    EXPECT_TRUE(screen.AnimationPlaying);
    EXPECT_EQ(screen.FlashLevel(), tick.screenFlash);
    // The earlier 100-frame flash is replaced, so the flash never counts down while the animation
    // plays.
    EXPECT_EQ(screen.FlashFrames, 0);
    EXPECT_EQ(RuxgParty->FlashStrength, tick.partyFlash);
  }
  // Five updates keep the animation playing and the sixth ends it. The single sound came from the
  // screen-flash timing on frame 1, recorded at tick 1.
  screen.Update();
  EXPECT_FALSE(screen.AnimationPlaying);
  EXPECT_EQ(rig.sounds, std::vector<int>{1});

  // There is no animation 2, so the call throws ERuxError.
  EXPECT_THROW(screen.ShowAnimation(2, TRuxgScreen::kTargetParty, false), ERuxError);
  try {
    // A target number that names no map event fails with this message.
    screen.ShowAnimation(1, 7, false);
    ADD_FAILURE() << "no map event 7";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), "Invalid Event Name");
  }
}

TEST(LGD_Screen, MapAnimationIsDrawnOnItsTargetTheScreenCentreOrTiled) {
  TAnimationRig rig;
  TRuxAnimationItem& animation = rig.dataBase.Animation().Get(1);
  TRuxgScreen& screen = *RuxgScreen;
  struct Case {
    const char* name;
    uint8_t scope, anchor;
    bool tiled;
    int centreX, centreY;
  };
  RuxgParty->X = 5;
  RuxgParty->Y = 6;
  // The party's screen position is the reference point. Anchor 0, 1 and 2 put the centre 24 px
  // above it, 12 px above it, or on it.
  const int x = RuxgParty->ScreenX(), y = RuxgParty->ScreenY();
  const Case cases[] = {
      {"on the party, top", 0, 0, false, x, y - 24},
      {"on the party, middle", 0, 1, false, x, y - 12},
      {"on the party, bottom", 0, 2, false, x, y},
      {"whole screen", 1, 0, false, 160, 120},
      {"tiled", 1, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    animation.Scope = c.scope;
    animation.Anchor = c.anchor;
    screen.ShowAnimation(1, TRuxgScreen::kTargetParty, c.tiled);
    TOrlithBoard board;
    screen.DrawAnimation(board);
    // The 96 x 96 cell from centre - 48 to centre + 47.
    EXPECT_NE(board.Pixel(c.centreX + 47, c.centreY + 47), 0);
    // The check outside the cell only runs when that point is still on the board.
    if (c.centreX >= 49 && c.centreY >= 49) {
      EXPECT_EQ(board.Pixel(c.centreX - 49, c.centreY - 49), 0);
    }
    if (c.tiled) {  // Repeated every 320 x 160 pixels.
      EXPECT_NE(board.Pixel(0, 160 + 47), 0);
      EXPECT_EQ(board.Pixel(100, 100), 0);
    }
  }
  // Once the animation is no longer playing, DrawAnimation draws nothing, even at the screen
  // centre.
  screen.AnimationPlaying = false;
  TOrlithBoard board;
  screen.DrawAnimation(board);
  EXPECT_EQ(board.Pixel(160, 120), 0);
}

TEST(LGD_Screen, ScreenAndPicturesComeBackWithASavedGame) {
  savetest::TSaveRig rig;
  TRuxAnimationItem& animation = *rig.dataBase.Animation().GetOrCreate(1);
  animation.FileName = "Faces";
  TRuxgScreen& screen = *RuxgScreen;
  screen.SetTint(20, 40, 60, 80, 10);
  // One of the tint's ten frames passes here and another at the later Update. Red then sits at 100
  // - 2 x 8 = 84 on its way to 20.
  screen.Update();
  screen.SetWeather(TRuxgScreen::kWeatherSnow, 2);
  screen.ShowAnimation(1, TRuxgScreen::kTargetParty, false);
  // This update moves the animation to tick 1, which the load must restore.
  screen.Update();
  TRuxgPictureItem& picture = *RuxgPicture->Find(7);
  picture.Show("Faces", 30, 40, true, 150, 25, true, 100, 90, 80, 70, 1, 6);
  picture.Update();
  rig.saveData->Save(2);

  // NewGame clears the picture and the animation, so everything checked after Load must come from
  // save slot 2.
  rig.saveData->NewGame();
  EXPECT_FALSE(picture.IsShown());
  EXPECT_FALSE(screen.AnimationPlaying);
  ASSERT_TRUE(rig.saveData->Load(2));
  const TRuxgPictureItem& loaded = *RuxgPicture->Find(7);  // The catalog's items are new.
  EXPECT_EQ(screen.TintFrames, 8);                         // Two of its ten frames had passed.
  EXPECT_EQ(screen.CurrentRed, 84);
  EXPECT_EQ(screen.WeatherKind, TRuxgScreen::kWeatherSnow);
  EXPECT_TRUE(screen.AnimationPlaying);
  EXPECT_EQ(screen.AnimationTick, 1);
  EXPECT_EQ(screen.AnimationCharacter, RuxgParty);
  // The loaded animation refers to the database item itself, so its graphic points at the same
  // object.
  EXPECT_EQ(screen.AnimationGraphic.Animation, &animation);
  EXPECT_TRUE(loaded.IsShown());
  EXPECT_EQ(loaded.Sheet.Width(), 192);  // Loaded again.
  EXPECT_TRUE(loaded.Sheet.Transparent);
  EXPECT_EQ(loaded.Angle, 6);
  EXPECT_EQ(loaded.Magnification, 150);
  EXPECT_TRUE(loaded.ScrollsWithMap);
}

}  // namespace
