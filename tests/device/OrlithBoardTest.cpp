/*
 * Tests TOrlithBoard, a surface of 16-bit RGB565 pixels: how it fills, clears, copies and draws
 * TOrlithSheet images, plain, stretched, zoomed, rotated and waved, and how it paints itself into
 * a 32-bit buffer. Most tests draw a numbered sheet whose colour for each index is the index
 * itself, so every board pixel names the source pixel it came from. Untouched pixels read 0xFFFF
 * on the fixture's white board, or 0 on a new board, which starts black. Several tests build the
 * expected board with Draw or StretchDraw, so zoom 1, turn 0 and amplitude 0 must each match a
 * plain Draw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "device/OrlithSheet.h"

namespace {

// Packs 5-bit red, 6-bit green and 5-bit blue into one RGB565 value: 2048 is a shift of 11 and 32
// a shift of 5, so Rgb565(1, 1, 25) is 0x0839.
uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>(r * 2048 + g * 32 + b); }

// A sheet of width x height whose pixel (x, y) has index y x width + x + 1 and
// whose colour for index i is i itself, so board pixels name their source.
void Numbered(TOrlithSheet& sheet, int width, int height) {
  sheet.SetSize(width, height);
  // Indices start at 1 so no pixel uses index 0, the one a Transparent sheet skips; a 4x4 sheet
  // holds 1 to 16 and an 8x8 one holds 1 to 64.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) sheet.ScanLine(y)[x] = static_cast<uint8_t>(y * width + x + 1);
  sheet.UpdateColors();
  // The colours are set after UpdateColors, and with the default brightness of 100 and default
  // opacity a drawn pixel's value then equals its source index.
  for (int i = 0; i < 256; ++i) sheet.SetColor(i, static_cast<uint16_t>(i));
}

// Index at (x, y) of a numbered sheet of the given width, or 0 for none.
uint16_t At(int width, int x, int y) { return static_cast<uint16_t>(y * width + x + 1); }

class OrlithBoardFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Numbered(sheet, 4, 4);
    // The white fill makes untouched pixels read 0xFFFF, a value no numbered index reaches, so a
    // test can tell drawn pixels from skipped ones.
    board.FillColor(board.GetRect(), 255, 255, 255);
  }
  // The board as written by Draw of the whole sheet at (x, y), for comparison.
  TOrlithBoard Expected(int x, int y) {
    TOrlithBoard expected(board.Width(), board.Height());
    // Matches SetUp's white fill, so this board differs from the fixture board only where drawing
    // differs.
    expected.FillColor(expected.GetRect(), 255, 255, 255);
    expected.Draw(x, y, sheet.GetRect(), sheet);
    return expected;
  }
  TOrlithSheet sheet;
  // At four times the sheet's side, the board leaves room around the sheet to show clipping on
  // every edge.
  TOrlithBoard board{16, 16};
};

bool SameBoard(const TOrlithBoard& a, const TOrlithBoard& b) {
  // Compares a's Width x Height pixels with b's from the first pixel on; b's size is not checked,
  // so both boards must be the same size.
  return std::equal(a.Pixels(), a.Pixels() + a.Width() * a.Height(), b.Pixels());
}

}  // namespace

TEST(OrlithBoard, StartsBlackAtScreenSize) {
  TOrlithBoard board;
  EXPECT_EQ(board.Width(), 320);
  EXPECT_EQ(board.Height(), 240);
  // 640 is 320 columns at two bytes per 16-bit pixel.
  EXPECT_EQ(board.RowStride(), 640);
  EXPECT_EQ(board.Pixel(319, 239), 0);
  EXPECT_EQ(board.Brightness, 100);
  board.SetSize(3, 1);
  EXPECT_EQ(board.RowStride(), 0);
}

// A board skips clearing while it knows itself black; whatever way it was drawn on since,
// clearing must make it black again, and a copy keeps what it shows.
TEST(OrlithBoard, ClearingAfterEveryWayOfDrawingLeavesItBlack) {
  TOrlithSheet sheet;
  Numbered(sheet, 4, 4);
  TOrlithBoard source(6, 6);
  // The red fill gives the "board copied" case non-black pixels to copy.
  source.FillColor(source.GetRect(), 255, 0, 0);
  struct Case {
    const char* name;
    std::function<void(TOrlithBoard&)> draw;
  };
  const Case cases[] = {
      {"filled",
       [](TOrlithBoard& b) {
         // Right and bottom edges are exclusive, so this fills columns and rows 1 and 2 only.
         b.FillColor({1, 1, 3, 3}, 255, 255, 255);
       }},
      {"board copied", [&](TOrlithBoard& b) { b.CopyBoard(2, 2, source.GetRect(), source); }},
      {"sheet drawn", [&](TOrlithBoard& b) { b.Draw(0, 0, sheet.GetRect(), sheet); }},
      {"stretched",
       [&](TOrlithBoard& b) {
         b.StretchDraw({0, 0, 8, 8}, sheet, sheet.GetRect());
       }},
      {"turned",
       [&](TOrlithBoard& b) { b.DrawRotated(4, 4, 1.0, 30, 2, 2, sheet.GetRect(), sheet); }},
      {"row written", [](TOrlithBoard& b) { b.ScanLine(5)[5] = 0x1234; }},
      {"pixels written", [](TOrlithBoard& b) { b.Pixels()[7] = 0x4321; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOrlithBoard board(8, 8);
    board.Clear();
    c.draw(board);
    // The copy is taken while the board is not black, so it must carry the drawn pixels, not a
    // cleared state.
    const TOrlithBoard copy = board;
    EXPECT_TRUE(SameBoard(copy, board));
    // Every case must change at least one pixel; otherwise the Clear below would pass even if it
    // did nothing.
    EXPECT_FALSE(SameBoard(board, TOrlithBoard(8, 8)));
    board.Clear();
    EXPECT_TRUE(SameBoard(board, TOrlithBoard(8, 8)));
    board.SetSize(8, 8);  // The same size clears too.
    // Drawing after SetSize must again mark the board as not black, or the second SetSize would
    // leave the drawn pixels.
    c.draw(board);
    board.SetSize(8, 8);
    EXPECT_TRUE(SameBoard(board, TOrlithBoard(8, 8)));
  }
}

TEST(OrlithBoard, FillColorAppliesBrightnessAndDropsLowBits) {
  struct Case {
    int brightness, red, green, blue;
    uint16_t expected;
  };
  // At 100 only the low bits drop: 15 >> 3 = 1, 7 >> 2 = 1 and 200 >> 3 = 25. At 50, red 200 and
  // green 100 halve to 100 and 50, giving 12 and 12. Above 100 colours move toward white, so 150
  // turns black red into 15 of 31, and 200 makes even black white.
  const Case cases[] = {
      {100, 255, 255, 255, 0xFFFF},
      {100, 15, 7, 200, Rgb565(1, 1, 25)},
      {50, 200, 100, 0, Rgb565(12, 12, 0)},
      {150, 0, 100, 255, Rgb565(15, 44, 31)},
      {0, 255, 255, 255, 0},
      {-20, 255, 255, 255, 0},
      {200, 0, 0, 0, 0xFFFF},
      {900, 0, 0, 0, 0xFFFF},  // Clamped: no carry.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brightness);
    TOrlithBoard board(4, 4);
    board.Brightness = c.brightness;
    // The rectangle runs past the 4-wide board and covers only row 1 from column 1, so (3, 1) is
    // filled while (0, 1) and (1, 2) keep the new board's black.
    board.FillColor({1, 1, 9, 2}, c.red, c.green, c.blue);
    EXPECT_EQ(board.Pixel(3, 1), c.expected);
    EXPECT_EQ(board.Pixel(0, 1), 0);
    EXPECT_EQ(board.Pixel(1, 2), 0);
  }
}

TEST_F(OrlithBoardFixture, DrawClipsOnEverySide) {
  board.Draw(-10, 0, {0, 0, 4, 4}, sheet);  // Entirely off the left.
  EXPECT_EQ(board.Pixel(0, 0), 0xFFFF);

  TOrlithSheet wide;
  Numbered(wide, 16, 2);
  // The 16x2 sheet at x = -10 loses its columns 0 to 9; columns 10 to 15 land on board columns 0
  // to 5, so column 6 stays white.
  board.Draw(-10, 3, wide.GetRect(), wide);
  EXPECT_EQ(board.Pixel(0, 3), At(16, 10, 0));
  EXPECT_EQ(board.Pixel(5, 4), At(16, 15, 1));
  EXPECT_EQ(board.Pixel(6, 4), 0xFFFF);

  // Source column -1 would land on board column 14, which therefore stays white, while source (0,
  // 1) lands on 15; rows below 15 fall off the board.
  board.Draw(14, 15, {-1, 1, 3, 3}, sheet);  // Source starts left of the sheet.
  EXPECT_EQ(board.Pixel(14, 15), 0xFFFF);
  EXPECT_EQ(board.Pixel(15, 15), At(4, 0, 1));
}

TEST_F(OrlithBoardFixture, TransparentIndexZeroNeverDraws) {
  sheet.ScanLine(1)[1] = 0;
  sheet.SetColor(0, 0x1234);
  sheet.Transparent = true;
  board.Draw(0, 0, sheet.GetRect(), sheet);
  EXPECT_EQ(board.Pixel(1, 1), 0xFFFF);
  EXPECT_EQ(board.Pixel(2, 1), At(4, 2, 1));
  sheet.Opacity = 128;
  // At opacity 128, index 0 still leaves the white pixel as it was instead of blending it toward
  // colour 0x1234.
  board.Draw(0, 0, sheet.GetRect(), sheet);
  EXPECT_EQ(board.Pixel(1, 1), 0xFFFF);
}

TEST(OrlithBoard, OpacityBlendsWithWeightsThatAddUpTo257) {
  struct Case {
    int opacity;
    uint16_t source, target, expected;
  };
  // The source weighs opacity + 1 and the target 257 minus that, per channel, divided by 256. At
  // 127: red (128 x 31 + 129 x 1) div 256 = 16 and blue (128 x 10 + 129 x 20) div 256 = 15. At
  // 1000 the weights are 256 and 1, so the source passes through unchanged.
  const Case cases[] = {
      {255, 0xFFFF, 0, 0xFFFF},
      {254, 0xFFFF, 0, Rgb565(30, 62, 30)},  // (255 x 31 + 2 x 0) div 256 = 30.
      {127, 0xFFFF, 0, Rgb565(15, 31, 15)},
      {127, Rgb565(31, 0, 10), Rgb565(1, 63, 20), Rgb565(16, 31, 15)},
      {0, 0, 0xFFFF, 0xFFFF},  // o = 1 adds nothing visible.
      {0, 0xFFFF, 0, 0},
      {-100, 0xFFFF, 0, 0},  // Below 0 counts as 0 instead of overflowing.
      {-100, 0, 0xFFFF, 0xFFFF},
      {1000, 0x1234, 0, 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    TOrlithSheet sheet;
    sheet.SetSize(1, 1);
    // Index 1 avoids index 0, the one a Transparent sheet skips.
    sheet.ScanLine(0)[0] = 1;
    sheet.UpdateColors();
    sheet.SetColor(1, c.source);
    sheet.Opacity = c.opacity;
    TOrlithBoard board(1, 1);
    board.ScanLine(0)[0] = c.target;
    board.Draw(0, 0, sheet.GetRect(), sheet);
    EXPECT_EQ(board.Pixel(0, 0), c.expected);
  }
}

TEST(OrlithBoard, DrawingFollowsTheBoardBrightness) {
  TOrlithSheet sheet;
  sheet.SetSize(1, 1);
  sheet.ScanLine(0)[0] = 1;
  sheet.SetPaletteEntry(1, 0, 128, 255);
  sheet.UpdateColors();
  TOrlithBoard board(1, 1);
  // At 100, blue 255 >> 3 = 31 and green 128 >> 2 = 32. At 150, black red becomes 15 of 31 and
  // green 47 of 63, lightening toward white. 200 gives white and 0 gives black.
  const int levels[] = {0, 200, 150, 100};
  const uint16_t expected[] = {0, 0xFFFF, Rgb565(15, 47, 31), Rgb565(0, 32, 31)};
  for (int i = 0; i < 4; ++i) {
    board.Brightness = levels[i];
    board.Draw(0, 0, sheet.GetRect(), sheet);
    EXPECT_EQ(board.Pixel(0, 0), expected[i]) << levels[i];
    // After each Draw the sheet's Brightness equals the board's, and the pixel shows the new level
    // rather than the previous one.
    EXPECT_EQ(sheet.Brightness, levels[i]);
  }
}

TEST(OrlithBoard, CopyBoardClipsAndMayOverlapItself) {
  TOrlithBoard source(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) source.ScanLine(y)[x] = static_cast<uint16_t>(10 * y + x + 1);
  TOrlithBoard target(4, 4);
  target.Brightness = 0;  // No effect on board copies.
  // At (2, -1), source row 0 falls above the board and source column 2 past its right edge. So (2,
  // 0) gets source (0, 1) = 11 and (3, 1) gets source (1, 2) = 22, and (2, 2), with no source row
  // below, keeps 0.
  target.CopyBoard(2, -1, source.GetRect(), source);
  EXPECT_EQ(target.Pixel(2, 0), 11);
  EXPECT_EQ(target.Pixel(3, 1), 22);
  EXPECT_EQ(target.Pixel(1, 0), 0);
  EXPECT_EQ(target.Pixel(2, 2), 0);

  // Moving rows 0 and 1 down needs the lower row copied first. Copied top-down, row 1 would
  // already read 1, 2, 3 when copied to row 2, leaving 3 at (2, 2) instead of 13.
  source.CopyBoard(0, 1, {0, 0, 3, 2}, source);  // Downwards within one board.
  EXPECT_EQ(source.Pixel(0, 1), 1);
  EXPECT_EQ(source.Pixel(2, 2), 13);
  // Moving up needs the opposite order; otherwise (1, 0) would read 12 instead of 2.
  source.CopyBoard(0, 0, {0, 1, 3, 3}, source);  // And back up.
  EXPECT_EQ(source.Pixel(1, 0), 2);
  EXPECT_EQ(source.Pixel(1, 1), 12);
}

TEST_F(OrlithBoardFixture, StretchDrawDoublesAndHalvesByNearestSample) {
  // The 8x8 target maps offset x to source x / 2; because the right and bottom edges are
  // exclusive, (10, 10) stays white.
  board.StretchDraw({2, 2, 10, 10}, sheet, sheet.GetRect());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(board.Pixel(2 + x, 2 + y), At(4, x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(board.Pixel(10, 10), 0xFFFF);

  TOrlithSheet big;
  Numbered(big, 8, 8);
  // Shrinking 8x8 to 4x4 takes every second source pixel from 0: columns and rows 0, 2, 4 and 6.
  board.StretchDraw({0, 0, 4, 4}, big, big.GetRect());
  EXPECT_EQ(board.Pixel(0, 0), At(8, 0, 0));
  EXPECT_EQ(board.Pixel(1, 0), At(8, 2, 0));
  EXPECT_EQ(board.Pixel(3, 3), At(8, 6, 6));
}

TEST_F(OrlithBoardFixture, StretchDrawClippedByTheBoardKeepsItsScale) {
  // Board row 0 is target row 1, giving source row 1 x 4 / 8 = 0. Board (4, 6) is target column 7
  // and row 7, giving source (3, 3). The target ends before column 5.
  board.StretchDraw({-3, -1, 5, 7}, sheet, sheet.GetRect());
  EXPECT_EQ(board.Pixel(0, 0), At(4, 1, 0));  // Column 3 of 8 -> source 1.
  EXPECT_EQ(board.Pixel(4, 6), At(4, 3, 3));
  EXPECT_EQ(board.Pixel(5, 0), 0xFFFF);
}

TEST_F(OrlithBoardFixture, EmptyOrInvertedRectanglesDrawNothing) {
  // Drawing at (100, 100) falls wholly off the 16x16 board, so before is the untouched white
  // board.
  const TOrlithBoard before = Expected(100, 100);
  board.StretchDraw({0, 0, 8, 8}, sheet, {1, 1, 1, 3});  // Zero-width source.
  board.StretchDraw({0, 0, 8, 8}, sheet, {1, 1, 3, 1});
  board.StretchDraw({0, 0, 8, 8}, sheet, {3, 3, 1, 1});
  board.StretchDraw({8, 8, 0, 0}, sheet, sheet.GetRect());
  board.Draw(0, 0, {2, 2, 1, 1}, sheet);
  board.DrawZoomed(8, 8, 2.0, 0, 2, {0, 0, 4, 0}, sheet);
  board.DrawRotated(8, 8, 1.0, 10, 0, 0, {0, 0, 0, 4}, sheet);
  // A zoom of 0 with the full sheet must also leave the board as it was.
  board.DrawRotated(8, 8, 0.0, 0, 0, 0, sheet.GetRect(), sheet);
  board.DrawWaved(8, 8, 1.0, 0, 32, 2, 2, 0, {0, 0, 0, 4}, sheet);
  EXPECT_TRUE(SameBoard(board, before));
}

TEST_F(OrlithBoardFixture, DrawZoomedAtOneIsDrawAroundTheCentre) {
  // At zoom 1 the sheet point (2, 2) lands at (6, 7.5), putting the top-left at (4, 5.5).
  board.DrawZoomed(6.0, 7.5, 1.0, 2.0, 2.0, sheet.GetRect(), sheet);  // 5.5 rounds to 6.
  EXPECT_TRUE(SameBoard(board, Expected(4, 6)));
}

TEST_F(OrlithBoardFixture, DrawZoomedScalesIntoTheRoundedRectangle) {
  // Zoom 2 makes the 4x4 sheet 8x8 with its point (2, 2) at (8, 8), so it spans 4 to 11 on each
  // axis, and each source pixel fills a 2x2 block.
  board.DrawZoomed(8.0, 8.0, 2.0, 2.0, 2.0, sheet.GetRect(), sheet);
  EXPECT_EQ(board.Pixel(4, 4), At(4, 0, 0));
  EXPECT_EQ(board.Pixel(5, 5), At(4, 0, 0));
  EXPECT_EQ(board.Pixel(11, 11), At(4, 3, 3));
  EXPECT_EQ(board.Pixel(12, 12), 0xFFFF);
  EXPECT_EQ(board.Pixel(3, 4), 0xFFFF);
}

TEST_F(OrlithBoardFixture, DrawRotatedWithoutTurnIsDrawAtThePivot) {
  board.DrawRotated(9, 8, 1.0, 0, 3, 2, sheet.GetRect(), sheet);
  EXPECT_TRUE(SameBoard(board, Expected(7, 5)));
  // Angle 256 gives the same board as angle 0, so a full turn is 256 units and 64 is a quarter
  // turn.
  board.DrawRotated(9, 8, 1.0, 256, 3, 2, sheet.GetRect(), sheet);
  EXPECT_TRUE(SameBoard(board, Expected(7, 5)));
}

TEST(OrlithBoard, DrawRotatedQuarterTurnIsClockwise) {
  TOrlithSheet sheet;
  Numbered(sheet, 4, 3);
  TOrlithBoard board(16, 16);
  board.FillColor(board.GetRect(), 255, 255, 255);
  board.DrawRotated(10, 10, 1.0, 64, 0, 0, sheet.GetRect(), sheet);
  // Source (u, v) lands at column 10 - v, row 10 + u: the top row runs down
  // the right edge. Samples are taken at pixel corners, so the row that would
  // land at column 10 (right of the corners' box) is not drawn.
  for (int u = 0; u < 4; ++u) {
    EXPECT_EQ(board.Pixel(9, 10 + u), At(4, u, 1)) << u;
    EXPECT_EQ(board.Pixel(8, 10 + u), At(4, u, 2)) << u;
    EXPECT_EQ(board.Pixel(10, 10 + u), 0xFFFF) << u;
  }
  // The four source columns land only on rows 10 to 13, so rows 9 and 14 stay white.
  EXPECT_EQ(board.Pixel(9, 9), 0xFFFF);
  EXPECT_EQ(board.Pixel(9, 14), 0xFFFF);
}

TEST_F(OrlithBoardFixture, DrawRotatedZoomScalesAboutThePivot) {
  // Zoom 2 about sheet point (0, 0) at (4, 4) must match, pixel for pixel, stretching the 4x4
  // sheet to 8x8 at (4, 4).
  board.DrawRotated(4, 4, 2.0, 0, 0, 0, sheet.GetRect(), sheet);
  TOrlithBoard expected(16, 16);
  expected.FillColor(expected.GetRect(), 255, 255, 255);
  expected.StretchDraw({4, 4, 12, 12}, sheet, sheet.GetRect());
  EXPECT_TRUE(SameBoard(board, expected));
}

TEST_F(OrlithBoardFixture, DrawWavedWithoutAmplitudeIsDraw) {
  // Amplitude 0 leaves every row unshifted; with centre (2, 2) at (7, 9), the top-left lands at
  // (5, 7).
  board.DrawWaved(7, 9, 1.0, 40, 32, 0, 2.0, 2.0, sheet.GetRect(), sheet);
  EXPECT_TRUE(SameBoard(board, Expected(5, 7)));
}

TEST(OrlithBoard, DrawWavedShiftsRowsAlongTheSine) {
  TOrlithSheet sheet;
  Numbered(sheet, 4, 8);
  TOrlithBoard board(16, 16);
  board.FillColor(board.GetRect(), 255, 255, 255);
  // Before each row's shift, 8 - 4 puts sheet row 0 on board row 4, and 6 - 2 puts column 0 on
  // board column 4.
  board.DrawWaved(6, 8, 1.0, 64, 32, 3, 4.0, 2.0, sheet.GetRect(), sheet);
  // Row j moves right by trunc(3 x Sin256[64 + 8 j]): 3, 2, 2, 2, 2, 1, 1, 0.
  const int shifts[] = {3, 2, 2, 2, 2, 1, 1, 0};
  for (int j = 0; j < 8; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(board.Pixel(4 + shifts[j], 4 + j), At(4, 0, j));
    EXPECT_EQ(board.Pixel(7 + shifts[j], 4 + j), At(4, 3, j));
    // One past the shifted row's last pixel, so it must stay white.
    EXPECT_EQ(board.Pixel(8 + shifts[j], 4 + j), 0xFFFF);
  }
}

TEST(OrlithBoard, DrawWavedRowsLeavingTheBoardAreCut) {
  TOrlithSheet sheet;
  Numbered(sheet, 4, 2);
  TOrlithBoard board(4, 4);
  board.DrawWaved(0, 1, 1.0, 64, 32, 1, 1.0, 2.0, sheet.GetRect(), sheet);
  // Box from (-2, 0); the first row is shifted right by one.
  EXPECT_EQ(board.Pixel(0, 0), At(4, 1, 0));
  EXPECT_EQ(board.Pixel(1, 0), At(4, 2, 0));
  EXPECT_EQ(board.Pixel(2, 0), At(4, 3, 0));
  // Column 3 would take source column 4, which does not exist, so it keeps the board's black.
  EXPECT_EQ(board.Pixel(3, 0), 0);
}

TEST(OrlithBoard, PaintToScalesAndWidensChannels) {
  TOrlithBoard board(2, 1);
  board.ScanLine(0)[0] = Rgb565(17, 33, 1);
  board.ScanLine(0)[1] = 0xFFFF;
  std::vector<uint32_t> out(5 * 3, 7);
  // The 2x1 board painted into {1, 1, 5, 3} of a 5x3 buffer with stride 5 doubles to 4x2. Columns
  // 1 and 2 of rows 1 and 2 take board pixel 0; columns 3 and 4 take pixel 1.
  board.PaintTo(out.data(), 5, 3, 5, {1, 1, 5, 3});
  // The expected bytes match repeating each channel's top bits into its low bits: red 17 gives 136
  // + 4 = 140, green 33 gives 132 + 2 = 134, and blue 1 gives 8.
  const uint32_t first = (140u << 16) | (134u << 8) | 8u;
  EXPECT_EQ(out[5 + 1], first);
  EXPECT_EQ(out[10 + 2], first);
  EXPECT_EQ(out[10 + 3], 0xFFFFFFu & 0x00FFFFFFu);
  // Row 0 and column 0 lie outside the rectangle and keep the filler 7.
  EXPECT_EQ(out[0], 7u);
  EXPECT_EQ(out[5], 7u);
}

// Positions near the ends of the integer range must clip away, not wrap
// around onto the board.
TEST_F(OrlithBoardFixture, ExtremeCoordinatesClipAway) {
  const TOrlithBoard before = Expected(100, 100);
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  board.Draw(kMax, kMax, sheet.GetRect(), sheet);
  board.Draw(kMin, kMin, sheet.GetRect(), sheet);
  board.Draw(0, 0, {kMin, kMin, kMin + 4, kMin + 4}, sheet);
  board.Draw(0, 0, {kMax - 4, 0, kMax, 4}, sheet);
  // {kMin, 0, kMax, 4} is wider than an int can count, since kMax - kMin overflows int; the draw
  // must still leave the board alone.
  board.Draw(kMax - 2, 0, {kMin, 0, kMax, 4}, sheet);
  board.StretchDraw({kMax - 8, 0, kMax, 8}, sheet, sheet.GetRect());
  board.StretchDraw({kMin, kMin, kMin + 8, kMin + 8}, sheet, sheet.GetRect());
  board.StretchDraw({0, 0, 8, 8}, sheet, {kMax - 2, 0, kMax, 2});
  board.DrawZoomed(1e12, 1e12, 3.0, 2, 2, sheet.GetRect(), sheet);
  board.DrawZoomed(-1e300, 5, 1.0, 2, 2, sheet.GetRect(), sheet);
  board.DrawRotated(kMax, kMax, 1.0, 30, 0, 0, sheet.GetRect(), sheet);
  board.DrawRotated(kMin, 5, 1e-300, 30, 0, 0, sheet.GetRect(), sheet);
  board.DrawWaved(kMax, kMax, 1.0, 0, 32, 4, 2, 2, sheet.GetRect(), sheet);
  board.DrawWaved(5, kMin, 1.0, 0, 32, 4, 2, 2, sheet.GetRect(), sheet);
  // Copying the board onto itself at the corners of the int range must touch nothing.
  board.CopyBoard(kMax, kMin, board.GetRect(), board);
  board.CopyBoard(0, 0, {kMin, kMin, kMin + 3, kMin + 3}, board);
  board.FillColor({kMin, kMin, kMin + 5, kMin + 5}, 0, 0, 0);
  EXPECT_TRUE(SameBoard(board, before));

  TOrlithSheet target;
  target.SetSize(4, 4);
  target.CopyRect(kMax, kMax, sheet.GetRect(), sheet);
  target.CopyRect(0, 0, {kMin, kMin, kMin + 2, kMin + 2}, sheet);
  target.FillRect({kMin, kMin, kMin + 9, kMin + 9}, 3);
  // On the sheet too, these far-off copies and the fill must write no index, so its whole
  // rectangle still reads as empty.
  EXPECT_TRUE(target.IsEmptyRegion(target.GetRect()));
}
