#include "world/LGD_Panorama.h"

#include <gtest/gtest.h>

#include "world/WorldRig.h"

namespace {

using worldtest::TWorldRig;

// The board pixel of palette index i as the rig's pictures define it.
uint16_t Colour(int i) {
  const std::array<uint8_t, 768> palette = worldtest::Palette();
  const int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

struct TPanoramaRig : TWorldRig {
  // A 20 x 15 map using the panorama `name` (empty: a panorama without a file).
  TPanoramaRig(int width, int height, const std::string& name, bool scrollH = false) {
    TRuxMap& file = WriteMap(1, width, height);
    file.PanoramaUsed = true;
    file.PanoramaName = name;
    file.PanoramaScrollH = scrollH;
  }
};

TEST(LGD_Panorama, PictureGetsAWrapBand) {
  TPanoramaRig rig(20, 15, "Sky");
  rig.WritePicture("Sky", 40, 24, [](int x, int y) { return 1 + x + 2 * y; });
  RuxgPanorama->LoadGraphic();
  const TOrlithSheet& sheet = RuxgPanorama->Sheet;
  ASSERT_EQ(sheet.Width(), 56);
  ASSERT_EQ(sheet.Height(), 40);
  EXPECT_EQ(RuxgPanorama->PictureWidth, 40);
  for (int y : {0, 23, 24, 39})
    for (int x : {0, 15, 39, 40, 55}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(sheet.ScanLine(y)[x], 1 + x % 40 + 2 * (y % 24));
    }
}

TEST(LGD_Panorama, CellsLeftOfTheScreenWrapInsideNarrowPictures) {
  // The black 16 x 16 default and a picture narrower than a cell's offset:
  // a truncating remainder would read left of the picture.
  {
    TPanoramaRig rig(20, 15, "");
    RuxgPanorama->LoadGraphic();
    ASSERT_EQ(RuxgPanorama->PictureWidth, 16);
    TOrlithBoard board;
    board.FillColor(board.GetRect(), 255, 255, 255);
    RuxgPanorama->DrawCell(board, -12, -5, 0, 0);
    EXPECT_EQ(board.Pixel(0, 0), 0);
    EXPECT_EQ(board.Pixel(3, 10), 0);
    EXPECT_EQ(board.Pixel(4, 0), 0xFFFF);
  }
  {
    TPanoramaRig rig(20, 15, "Strip");
    rig.WritePicture("Strip", 24, 20, [](int x, int y) { return 1 + x + 30 * (y % 2); });
    RuxgPanorama->LoadGraphic();
    TOrlithBoard board;
    // Cell at screen x -14 with a shake of 3: source column (0 + 24 - 14 - 3) mod 24 = 7.
    RuxgPanorama->DrawCell(board, -14, 0, 0, 3);
    EXPECT_EQ(board.Pixel(0, 0), Colour(1 + 7 + 14));
    // Shaken further: (24 - 14 - 12) = -2, floored 22 (the band repeats the
    // picture's left columns, so board column 0 shows picture column 12).
    RuxgPanorama->DrawCell(board, -14, 20, 0, 12);
    EXPECT_EQ(board.Pixel(0, 20), Colour(1 + 12));
    // Rows likewise: (20 - 10 - 12) = -2, floored 18; board row 0 is source
    // row 28, picture row 8, and row 1 picture row 9.
    RuxgPanorama->DrawCell(board, 300, -10, 12, 0);
    EXPECT_EQ(board.Pixel(300, 0), Colour(1 + 12));
    EXPECT_EQ(board.Pixel(300, 1), Colour(1 + 12 + 30));
  }
}

TEST(LGD_Panorama, FollowsTheMapAtHalfSpeedOrPansWhenFixed) {
  {
    TPanoramaRig rig(40, 15, "Wide", true);
    rig.WritePicture("Wide", 400, 240, [](int, int) { return 1; });
    RuxgPanorama->LoadGraphic();
    RuxgMap->ScrollRight(32);  // Two pixels of map, one of panorama.
    EXPECT_EQ(RuxgMap->ScrollX, 32);
    EXPECT_EQ(RuxgPanorama->OffsetX, 32);
    // Past the left edge the map stops at 0, yet the panorama moves by the
    // whole amount asked.
    RuxgMap->ScrollLeft(64);
    EXPECT_EQ(RuxgMap->ScrollX, 0);
    EXPECT_EQ(RuxgPanorama->OffsetX, 400 * 32 - 32);
  }
  {
    // Not scrolling with a 40-wide map: a = 320 px of map scroll, the
    // picture pans c = min(320, 400 - 320) = 80 px across it.
    TPanoramaRig rig(40, 15, "Wide");
    rig.WritePicture("Wide", 400, 240, [](int, int) { return 1; });
    RuxgPanorama->LoadGraphic();
    RuxgMap->ScrollRight(5120);
    EXPECT_EQ(RuxgMap->ScrollX, 5120);
    EXPECT_EQ(RuxgPanorama->OffsetX, 80 * 32);
    RuxgMap->ScrollLeft(2560);
    EXPECT_EQ(RuxgPanorama->OffsetX, 40 * 32);
  }
  {
    TPanoramaRig rig(20, 15, "Wide");
    rig.WritePicture("Wide", 400, 240, [](int, int) { return 1; });
    RuxgPanorama->LoadGraphic();
    RuxgMap->ScrollRight(256);
    EXPECT_EQ(RuxgPanorama->OffsetX, 0);
  }
}

TEST(LGD_Panorama, AutoScrollMovesBySpeedSquared) {
  TPanoramaRig rig(20, 15, "Sky", true);
  rig.WritePicture("Sky", 64, 64, [](int, int) { return 1; });
  rig.map.PanoramaAutoH = true;
  rig.map.PanoramaSpeedH = -3;
  RuxgPanorama->LoadGraphic();
  RuxgPanorama->Update();
  EXPECT_EQ(RuxgPanorama->OffsetX, 9);
  rig.map.PanoramaSpeedH = 2;
  RuxgPanorama->Update();
  RuxgPanorama->Update();
  RuxgPanorama->Update();
  EXPECT_EQ(RuxgPanorama->OffsetX, 64 * 32 - 3);
  // Vertical auto-scroll needs vertical scrolling with the map.
  rig.map.PanoramaAutoV = true;
  rig.map.PanoramaSpeedV = 4;
  RuxgPanorama->Update();
  EXPECT_EQ(RuxgPanorama->OffsetY, 0);
  // A speed from broken data does not overflow.
  rig.map.PanoramaSpeedH = 2000000000;
  RuxgPanorama->Update();
  EXPECT_GE(RuxgPanorama->OffsetX, 0);
  EXPECT_LT(RuxgPanorama->OffsetX, 64 * 32);
}

TEST(LGD_Panorama, NoPanoramaDrawsNothingAndOverrideWins) {
  TPanoramaRig rig(20, 15, "");
  rig.map.PanoramaUsed = false;
  RuxgPanorama->LoadGraphic();
  EXPECT_EQ(RuxgPanorama->PictureWidth, 0);
  TOrlithBoard board;
  board.FillColor(board.GetRect(), 255, 255, 255);
  RuxgPanorama->DrawCell(board, 0, 0, 0, 0);
  EXPECT_EQ(board.Pixel(0, 0), 0xFFFF);

  rig.WritePicture("Night", 32, 32, [](int, int) { return 5; });
  RuxgMap->SetPanorama("Night");
  EXPECT_EQ(RuxgPanorama->PictureWidth, 32);
  RuxgPanorama->DrawCell(board, 0, 0, 0, 0);
  EXPECT_EQ(board.Pixel(0, 0), Colour(5));
  // The record is saved empty and its read reloads the picture.
  EXPECT_EQ(RuxgPanorama->SaveToBytes(), std::vector<uint8_t>{0});
  RuxgPanorama->LoadFromBytes({0});
  EXPECT_EQ(RuxgPanorama->PictureWidth, 32);
}

}  // namespace
