#include "world/LGD_Picture.h"

#include <gtest/gtest.h>

#include "world/LGD_Screen.h"
#include "world/WorldRig.h"

namespace {

using worldtest::TWorldRig;

uint16_t Colour(int i) {
  const std::array<uint8_t, 768> palette = worldtest::Palette();
  const int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Pictures on disk: "Red" 8 x 8 of index 5, "Blue" 8 x 8 of index 9, "Bar"
// 8 wide and 2 high of index 5 with index 0 around nothing.
struct TPictureRig : TWorldRig {
  TPictureRig() {
    WritePicture("Red", 8, 8, [](int, int) { return 5; });
    WritePicture("Blue", 8, 8, [](int, int) { return 9; });
    WritePicture("Bar", 8, 2, [](int, int) { return 5; });
  }
  TRuxgPictureItem& Picture(int id) { return *RuxgPicture->Find(id); }
  // A plain picture: no effect, neutral tone, opaque.
  TRuxgPictureItem& Show(int id, const std::string& name, double x, double y, int effect = 0,
                         double strength = 0, bool scrolls = false) {
    TRuxgPictureItem& picture = Picture(id);
    picture.Show(name, x, y, scrolls, 100, 0, false, 100, 100, 100, 100, effect, strength);
    return picture;
  }
  TOrlithBoard& DrawAll() {
    board.Clear();
    RuxgPicture->Draw(board);
    return board;
  }
  int Lit() const {
    int count = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) count += board.Pixel(x, y) != 0;
    return count;
  }
  TOrlithBoard board;
};

TEST(LGD_Picture, TwentyPicturesExistFromTheStartAndAfterAnyRead) {
  TPictureRig rig;
  EXPECT_EQ(RuxgPicture->Count(), 20);
  EXPECT_EQ(RuxgPicture->Items(19)->ID, 20);
  rig.Show(3, "Red", 10, 20);
  TRuxgPicture one;
  one.Clear();
  one.GetOrCreate(3)->Assign(rig.Picture(3));
  TMemoryStream stream;
  one.SaveToStream(stream);
  stream.Seek(0);
  RuxgPicture->LoadFromStream(stream);
  EXPECT_EQ(RuxgPicture->Count(), 20);
  // The read picture has its file loaded again.
  EXPECT_EQ(rig.Picture(3).FileName, "Red");
  EXPECT_EQ(rig.Picture(3).Sheet.Width(), 8);
  EXPECT_EQ(rig.Picture(3).X, 10);
  EXPECT_EQ(rig.Picture(1).Sheet.Width(), 0);
}

TEST(LGD_Picture, MoveArrivesExactlyAfterItsFrames) {
  TPictureRig rig;
  TRuxgPictureItem& picture = rig.Show(1, "Red", 10, 20);
  picture.Move(110, 70, 200, 50, 0, 100, 150, 30, 0, 0, 10);
  for (int frame = 0; frame < 5; ++frame) picture.Update();
  EXPECT_NEAR(picture.X, 60, 1e-9);
  EXPECT_NEAR(picture.Magnification, 150, 1e-9);
  for (int frame = 5; frame < 9; ++frame) picture.Update();
  EXPECT_NE(picture.X, 110);
  picture.Update();
  EXPECT_EQ(picture.X, 110);
  EXPECT_EQ(picture.Y, 70);
  EXPECT_EQ(picture.Magnification, 200);
  EXPECT_EQ(picture.Transparency, 50);
  EXPECT_EQ(picture.Red, 0);
  EXPECT_EQ(picture.Blue, 150);
  EXPECT_EQ(picture.Saturation, 30);
  EXPECT_EQ(picture.FramesLeft, 0);
}

TEST(LGD_Picture, MoveChangesTheEffectOnlyAsItsRulesAllow) {
  struct Case {
    int shown;
    double shownStrength;
    int moved, movedStrength;
    int effect;
    double strength;
    int target;
  };
  const Case cases[] = {
      {0, 9, 1, 8, 0, 0, 0},    // A move cannot start an effect.
      {1, 8, 1, 16, 1, 8, 16},  // Same effect: the strength changes gradually.
      {2, 5, 0, 0, 2, 5, 0},    // The wave calms down and stays a wave.
      {1, 8, 0, 3, 0, 8, 8},    // Rotation off: it finishes its turn.
      {2, 5, 1, 7, 1, 7, 7},    // Switches between rotation and wave at once.
      {1, 8, 2, 6, 2, 6, 6},
  };
  TPictureRig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << " -> " << c.moved);
    TRuxgPictureItem& picture = rig.Show(1, "Red", 0, 0, c.shown, c.shownStrength);
    picture.Move(0, 0, 100, 0, 100, 100, 100, 100, c.moved, c.movedStrength, 20);
    EXPECT_EQ(picture.Effect, c.effect);
    EXPECT_EQ(picture.EffectStrength, c.strength);
    EXPECT_EQ(picture.TargetStrength, c.target);
  }
}

TEST(LGD_Picture, RotationSwitchedOffFinishesItsTurnUpright) {
  TPictureRig rig;
  TRuxgPictureItem& picture = rig.Show(1, "Red", 0, 0, 1, 8);
  picture.Move(0, 0, 100, 0, 100, 100, 100, 100, 0, 0, 60);
  // A turn takes 256 / 8 = 32 frames: turning goes on while more frames are
  // left, then the current turn ends at 256.
  for (int frame = 1; frame <= 31; ++frame) {
    picture.Update();
    EXPECT_EQ(picture.Angle, 8.0 * frame);
  }
  picture.Update();
  EXPECT_EQ(picture.Angle, 0);
  for (int frame = 33; frame <= 70; ++frame) picture.Update();
  EXPECT_EQ(picture.Angle, 0);

  // A longer move: the angle wraps at each full turn while frames remain.
  picture.Show("Red", 0, 0, false, 100, 0, false, 100, 100, 100, 100, 1, 10);
  picture.Move(0, 0, 100, 0, 100, 100, 100, 100, 0, 0, 100);
  int stoppedAt = 0;
  for (int frame = 1; frame <= 100 && !stoppedAt; ++frame) {
    picture.Update();
    EXPECT_LT(picture.Angle, 256 + 10);
    if (picture.Angle == 0) stoppedAt = frame;
  }
  // 25 frames per turn: it turns at least until 25 frames are left.
  EXPECT_GE(stoppedAt, 75);
  picture.Update();
  EXPECT_EQ(picture.Angle, 0);
}

TEST(LGD_Picture, PictureFixedToTheMapKeepsItsScrollInLaterTargets) {
  TPictureRig rig;
  TRuxgPictureItem& fixed = rig.Show(1, "Red", 100, 100, 0, 0, true);
  TRuxgPictureItem& screen = rig.Show(2, "Red", 100, 100);
  RuxgPicture->ScrollWithMap(160, 0);  // The map moves 10 pixels right: the picture 10 left.
  RuxgPicture->ScrollWithMap(0, 32);
  EXPECT_EQ(fixed.X, 90);
  EXPECT_EQ(fixed.Y, 98);
  EXPECT_EQ(screen.X, 100);
  fixed.Move(200, 100, 100, 0, 100, 100, 100, 100, 0, 0, 4);
  EXPECT_EQ(fixed.TargetX, 190);
  for (int frame = 0; frame < 4; ++frame) fixed.Update();
  RuxgPicture->ScrollWithMap(-80, 0);
  EXPECT_EQ(fixed.X, 195);
  fixed.Move(50, 60, 100, 0, 100, 100, 100, 100, 0, 0, 4);
  EXPECT_EQ(fixed.TargetX, 145);  // 50 + (195 - 100)
  EXPECT_EQ(fixed.TargetY, 58);
}

TEST(LGD_Picture, HigherPicturesDrawOverLowerOnes) {
  TPictureRig rig;
  rig.Show(20, "Blue", 52, 52);
  rig.Show(1, "Red", 50, 50);
  TOrlithBoard& board = rig.DrawAll();
  EXPECT_EQ(board.Pixel(46, 46), Colour(5));  // 8 x 8 centred at (50, 50): 46..53.
  EXPECT_EQ(board.Pixel(45, 46), 0);
  EXPECT_EQ(board.Pixel(52, 52), Colour(9));
  EXPECT_EQ(board.Pixel(55, 55), Colour(9));
  EXPECT_EQ(board.Pixel(56, 55), 0);
}

TEST(LGD_Picture, DrawingFollowsSizeTransparencyRotationAndWave) {
  TPictureRig rig;
  TRuxgPictureItem& picture = rig.Show(1, "Bar", 50, 50);
  rig.DrawAll();
  EXPECT_EQ(rig.Lit(), 16);

  picture.Show("Bar", 50, 50, false, 200, 0, false, 100, 100, 100, 100, 0, 0);
  rig.DrawAll();
  EXPECT_EQ(rig.Lit(), 64);
  EXPECT_EQ(rig.board.Pixel(42, 48), Colour(5));  // 16 x 4 from (42, 48).
  EXPECT_EQ(rig.board.Pixel(57, 51), Colour(5));

  picture.Show("Bar", 50, 50, false, 100, 100, false, 100, 100, 100, 100, 0, 0);
  rig.DrawAll();
  EXPECT_EQ(rig.Lit(), 0);  // Fully transparent.

  // A quarter turn per frame: after one update the bar stands upright (the
  // rotation's sampling may lose the column on the box's right edge).
  picture.Show("Bar", 50, 50, false, 100, 0, false, 100, 100, 100, 100, 1, 64);
  picture.Update();
  rig.DrawAll();
  EXPECT_GE(rig.Lit(), 8);
  int top = 240, bottom = 0, left = 320, right = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if (rig.board.Pixel(x, y)) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  EXPECT_EQ(bottom - top + 1, 8);
  EXPECT_LE(right - left + 1, 2);

  // A wave shifts rows sideways and keeps their pixels.
  picture.Show("Red", 100, 100, false, 100, 0, false, 100, 100, 100, 100, 2, 2);
  for (int frame = 0; frame < 3; ++frame) picture.Update();
  rig.DrawAll();
  EXPECT_EQ(rig.Lit(), 64);
  bool shifted = false;
  for (int y = 96; y < 104; ++y) shifted = shifted || rig.board.Pixel(96, y) == 0;
  EXPECT_TRUE(shifted);
}

TEST(LGD_Picture, PicturesTakeTheScreensFlashAndShakeButNotItsTint) {
  TPictureRig rig;
  TRuxgPictureItem& picture = rig.Show(1, "Red", 50, 50);
  RuxgScreen->SetTint(0, 0, 0, 0, 0);
  RuxgScreen->ShakeX = 10;
  rig.DrawAll();
  EXPECT_EQ(rig.board.Pixel(56, 46), Colour(5));
  EXPECT_EQ(rig.board.Pixel(55, 46), 0);
  RuxgScreen->SetFlash(31, 31, 31, 31, 0);
  rig.DrawAll();
  EXPECT_NE(rig.board.Pixel(56, 46), Colour(5));
  // The picture's own tone darkens it.
  RuxgScreen->SetFlash(0, 0, 0, 0, 0);
  picture.Move(50, 50, 100, 0, 0, 0, 0, 100, 0, 0, 0);
  picture.Update();
  rig.DrawAll();
  EXPECT_EQ(rig.board.Pixel(56, 46), 0);
  EXPECT_EQ(rig.Lit(), 0);
}

TEST(LGD_Picture, FilesComeThroughTheResourceLookupOnly) {
  TPictureRig rig;
  // A missing file is a warning: the picture draws nothing and the game goes on.
  EXPECT_EQ(rig.Show(1, "Missing", 0, 0).Sheet.Width(), 0);
  // A name reaching outside the data folders loads nothing and raises nothing.
  TRuxgPictureItem& picture = rig.Show(2, "../data/Red", 50, 50);
  EXPECT_EQ(picture.Sheet.Width(), 0);
  rig.DrawAll();
  EXPECT_EQ(rig.Lit(), 0);
  // Erase keeps every number; the picture is only gone.
  TRuxgPictureItem& shown = rig.Show(3, "Red", 50, 50);
  shown.Transparency = 20;
  RuxgPicture->EraseAll();
  EXPECT_TRUE(shown.FileName.empty());
  EXPECT_EQ(shown.Sheet.Width(), 0);
  EXPECT_EQ(shown.X, 50);
  EXPECT_EQ(shown.Transparency, 20);
  rig.DrawAll();
  EXPECT_EQ(rig.Lit(), 0);
}

}  // namespace
