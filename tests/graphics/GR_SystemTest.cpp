/*
 * Tests the system graphic's drawing into indexed sheets and colour boards. The rig paints a known
 * sheet, and each target is prefilled with index 255 so that any pixel the code touches can be
 * told apart. Text tests check glyph placement, shadows, per-byte advances, "$" escapes,
 * double-byte lead bytes, the right margin and clipping. Frame and cursor tests check which source
 * piece lands at sampled pixels, both stretched and tiled. The last tests check the timer digits
 * and blinking colon, arrows that leave index 0 untouched, and that a vehicle shadow leaves the
 * opacity at 255.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "device/OrlithCodePage.h"
#include "graphics/GR_System.h"
#include "graphics/SystemGraphicRig.h"

namespace {

// SetUp runs before every test, so a test that repaints the graphic, such as with shadow 0,
// affects only itself.
class SystemGraphic : public ::testing::Test {
protected:
  void SetUp() override { rig::Paint(graphic); }
  // A sheet filled with index 255, which nothing of the rig uses.
  TOrlithSheet& Target(int width, int height) {
    // Rebuilt on each call, so a test can start a fresh target per case without leftovers from the
    // last case.
    rig::MakeTarget(target, graphic, width, height);
    target.FillRect(target.GetRect(), 255);
    return target;
  }
  uint8_t At(int x, int y) const { return target.ScanLine(y)[x]; }

  TRuxSystemGraphic graphic;
  TOrlithSheet target;
};

// Every pixel of one glyph drawn at (x, y) in the given colour: its ink from the colour's
// swatch at y + 2, its shadow one further down and right where no ink covers it.
void ExpectGlyphAt(const TOrlithSheet& sheet, int x, int y, int color, const TOrlithGlyph& glyph,
                   uint8_t shadow) {
  // A glyph is a 12 x 12 bitmap drawn two rows below y. A shadow pixel is checked only where the
  // pixel up and to the left is ink and the pixel itself is not. Shadow 0 skips shadow checks
  // entirely.
  ASSERT_FALSE(glyph.Empty());
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      if (glyph.Pixel(j, i)) {
        EXPECT_EQ(sheet.ScanLine(y + 2 + i)[x + j], rig::SwatchIndex(color, j, i)) << j << "," << i;
      } else if (shadow != 0 && i > 0 && j > 0 && glyph.Pixel(j - 1, i - 1)) {
        EXPECT_EQ(sheet.ScanLine(y + 2 + i)[x + j], shadow) << j << "," << i;
      }
    }
}

// Returns the rightmost column holding any index other than 255, or -1 when nothing was drawn.
int InkColumns(const TOrlithSheet& sheet) {
  int last = -1;
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x)
      if (sheet.ScanLine(y)[x] != 255) last = std::max(last, x);
  return last;
}

}  // namespace

TEST_F(SystemGraphic, TextCellsAreSixPixelsPerByteFromTwoBelowY) {
  Target(120, 40);
  // Advance is six pixels per byte, so the double-byte hiragana takes 12: 4 + 6 * 5 = 34, and the
  // glyphs start at 4, 10, 16 and 28.
  EXPECT_EQ(graphic.DrawText(target, 4, 6, 0, "Ab\x82\xA0Z"), 4 + 6 * 5);
  ExpectGlyphAt(target, 4, 6, 0, graphic.GlyphOf("A"), rig::kShadow);
  ExpectGlyphAt(target, 10, 6, 0, graphic.GlyphOf("b"), rig::kShadow);
  ExpectGlyphAt(target, 16, 6, 0, graphic.GlyphOf("\x82\xA0"), rig::kShadow);
  ExpectGlyphAt(target, 28, 6, 0, graphic.GlyphOf("Z"), rig::kShadow);
  // Nothing above the cell's first row.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 120; ++x) EXPECT_EQ(At(x, y), 255);
}

TEST_F(SystemGraphic, AdvanceOfControlsAndExtraFontGlyphs) {
  struct Case {
    std::string text;
    int advance;
  };
  // "$" followed by a letter is one two-byte extra glyph, "$$" is a literal dollar of six pixels,
  // and "$" before anything else counts alone. Byte 0x01 advances three pixels.
  const Case cases[] = {
      {"$A", 12},
      {"$z", 12},
      {"$$", 6},
      {"$", 6},
      {"$1", 12},  // "$" then "1".
      {"\x01", 3},
      {"a\x01"
       "b",
       15},
      {"\x82\xA0", 12},
      {"", 0},
      {"A\x82", 12},  // A lead byte at the end is one byte.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Target(200, 20);
    EXPECT_EQ(graphic.DrawText(target, 10, 0, 0, c.text), 10 + c.advance);
  }
}

TEST_F(SystemGraphic, DollarSequencesDrawTheirGlyphs) {
  Target(200, 20);
  // Sequence "$A", "$$", "$z", "$" advances 12, 6, 12 and 6, which gives the x positions 0, 12, 18
  // and 30 checked below.
  graphic.DrawText(target, 0, 0, 0, "$A$$$z$");
  ExpectGlyphAt(target, 0, 0, 0, graphic.GlyphOf("$A"), rig::kShadow);
  ExpectGlyphAt(target, 12, 0, 0, graphic.GlyphOf("$"), rig::kShadow);
  ExpectGlyphAt(target, 18, 0, 0, graphic.GlyphOf("$z"), rig::kShadow);
  ExpectGlyphAt(target, 30, 0, 0, graphic.GlyphOf("$"), rig::kShadow);
  EXPECT_NE(graphic.GlyphOf("$A"), graphic.GlyphOf("A"));
}

TEST_F(SystemGraphic, ExtraFontHasFiftyTwoDistinctGlyphs) {
  std::set<std::array<uint16_t, 12>> seen;
  // Only the letters count, so the punctuation between 'Z' and 'a' is skipped: 26 + 26 = 52
  // glyphs, each expected distinct by its rows.
  for (char letter = 'A'; letter <= 'z'; ++letter) {
    if (letter > 'Z' && letter < 'a') continue;
    const TOrlithGlyph glyph = graphic.GlyphOf(std::string("$") + letter);
    EXPECT_FALSE(glyph.Empty()) << letter;
    seen.insert(glyph.Rows);
  }
  EXPECT_EQ(seen.size(), 52u);
}

TEST_F(SystemGraphic, LeadByteAtTheEndNeverReadsPastTheText) {
  Target(60, 20);
  const char buffer[] = "A\x82\xA0";  // The trail byte lies beyond the text.
  graphic.DrawText(target, 0, 0, 0, std::string_view(buffer, 2));
  // Only the "A" has ink; a read past the end would have drawn the 12-pixel hiragana.
  EXPECT_LE(InkColumns(target), 7);
}

// 48 and 42 are the width minus 12 and minus 18.
TEST_F(SystemGraphic, RightMarginStopsTextSixPixelsEarly) {
  // Width 60: a single-byte character is drawn while x < 48, a double-byte one while
  // x < 42, and a full-width comma or full stop also at x = 42 exactly.
  struct Case {
    std::string text;
    int x;
    bool drawn;
  };
  const Case cases[] = {
      {"A", 47, true},         {"A", 48, false},       {"\x82\xA0", 41, true},
      {"\x82\xA0", 42, false}, {"\x81\x42", 42, true}, {"\x81\x41", 42, true},  // Full stop, comma.
      {"\x81\x44", 42, true},  {"\x81\x43", 42, true},  // Full-width period, comma.
      {"\x81\x42", 43, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + c.text);
    Target(60, 20);
    // The returned x advances six pixels per byte even when the margin suppresses the ink.
    EXPECT_EQ(graphic.DrawText(target, c.x, 0, 0, c.text),
              c.x + 6 * static_cast<int>(c.text.size()));
    EXPECT_EQ(InkColumns(target) >= 0, c.drawn);
  }
  // Twelve "A"s: the glyph at 42 is the last one drawn, and the one at 48 is not, so the rightmost
  // ink falls within 42..47.
  Target(60, 20);
  graphic.DrawText(target, 0, 0, 0, "AAAAAAAAAAAA");
  EXPECT_LT(InkColumns(target), 48);
  EXPECT_GE(InkColumns(target), 42);
}

TEST_F(SystemGraphic, TextIsClippedAtEveryEdgeOfTheSheet) {
  // A glyph hanging over the left, top and bottom edges is drawn where it is inside.
  const TOrlithGlyph glyph = graphic.GlyphOf("W");
  // The last case lies wholly off the sheet, so no pixel is compared and only the call itself is
  // exercised.
  for (auto [x, y] : {std::pair{-3, 0}, std::pair{0, -6}, std::pair{0, 6}, std::pair{-40, -40}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    Target(30, 12);
    graphic.DrawText(target, x, y, 0, "W");
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j) {
        const int tx = x + j, ty = y + 2 + i;
        if (glyph.Pixel(j, i) && tx >= 0 && ty >= 0 && tx < 30 && ty < 12) {
          EXPECT_EQ(At(tx, ty), rig::SwatchIndex(0, j, i));
        }
      }
  }
}

TEST_F(SystemGraphic, ColourTenTakesTheSecondSwatchRowAndShadowZeroDrawsNone) {
  Target(60, 20);
  graphic.DrawText(target, 0, 0, 10, "M");
  ExpectGlyphAt(target, 0, 0, 10, graphic.GlyphOf("M"), rig::kShadow);

  // Repainted with shadow 0: every non-ink pixel of the target must stay 255, and the ink still
  // comes from swatch 3.
  rig::Paint(graphic, 0);
  Target(60, 20);
  graphic.DrawText(target, 0, 0, 3, "M");
  const TOrlithGlyph glyph = graphic.GlyphOf("M");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const int j = x, i = y - 2;
      const bool ink = i >= 0 && i < 12 && j < 12 && glyph.Pixel(j, i);
      EXPECT_EQ(At(x, y), ink ? rig::SwatchIndex(3, j, i) : 255) << x << "," << y;
    }
}

TEST_F(SystemGraphic, SingleByteCodePageDrawsEveryByteAsOneCharacter) {
  // Code page is set globally, so it is switched back at the end. ExpectGlyphAt's ASSERT returns
  // only from that helper, so the restore still runs after a failure.
  SetGameCodePage("WINDOWS-1252");
  Target(120, 20);
  EXPECT_EQ(graphic.DrawText(target, 0, 0, 0, "\xE9\x82\xA0"), 18);
  ExpectGlyphAt(target, 0, 0, 0, graphic.GlyphOf("\xE9"), rig::kShadow);
  SetGameCodePage("Shift-JIS");
}

TEST_F(SystemGraphic, WindowFrameStretchedOrTiledWithItsPieces) {
  // 40 x 24: edges at 8, 16 and 24 across (pieces 48, 40, 48), one row of side pieces.
  Target(48, 32);
  // Frame covers x 4..43 and y 4..27, so (3, 3) and (44, 28) must stay 255. Corners come from
  // source x 32 and 56, and from source y 0 and 24 of the 32-pixel region.
  graphic.DrawWindowFrame(target, 4, 4, 40, 24);
  auto piece = [&](int fromX, int fromY) { return rig::PieceIndex(32, fromX, fromY); };
  struct Expect {
    int x, y;
    uint8_t index;
  };
  const Expect expects[] = {
      {4, 4, piece(32, 0)},
      {36, 4, piece(56, 0)},
      {4, 20, piece(32, 24)},
      {36, 20, piece(56, 24)},
      {12, 4, piece(48, 0)},
      {20, 4, piece(40, 0)},
      {28, 4, piece(48, 0)},
      {12, 20, piece(48, 24)},
      {4, 12, piece(32, 16)},
      {36, 12, piece(56, 16)},
      {3, 3, 255},
      {44, 28, 255},
  };
  for (const Expect& e : expects) EXPECT_EQ(At(e.x, e.y), e.index) << e.x << "," << e.y;
  // The inside is the background stretched: column j takes source column j * 32 / 40.
  for (int j = 8; j < 32; ++j)
    EXPECT_EQ(At(4 + j, 4 + 12), 1 + (j * 32 / 40) % 4 + 4 * (12 * 32 / 24 / 16));

  // Mode 1 tiles the background instead of stretching it, so column j repeats every 32 pixels with
  // no scaling.
  graphic.WallpaperMode = 1;
  Target(48, 32);
  graphic.DrawWindowFrame(target, 4, 4, 40, 24);
  for (int j = 8; j < 32; ++j) EXPECT_EQ(At(4 + j, 4 + 12), 1 + (j % 32) % 4);
}

TEST_F(SystemGraphic, NarrowFrameHasOnlyCorners) {
  Target(16, 24);
  // Sixteen pixels wide leaves no room between the 8-pixel corners, so no top edge piece is drawn.
  graphic.DrawWindowFrame(target, 0, 0, 16, 24);
  EXPECT_EQ(At(0, 0), rig::PieceIndex(32, 32, 0));
  EXPECT_EQ(At(8, 0), rig::PieceIndex(32, 56, 0));
  EXPECT_EQ(At(0, 8), rig::PieceIndex(32, 32, 16));  // One side piece: the height is 24.
  // Below 8 pixels no frame at all, only background.
  Target(16, 24);
  graphic.DrawWindowFrame(target, 0, 0, 7, 24);
  EXPECT_EQ(At(0, 0), 1);
}

TEST_F(SystemGraphic, WindowBackgroundIsClippedAtEveryEdge) {
  Target(20, 20);
  graphic.DrawWindowFrame(target, -10, -10, 60, 60);
  // The background's interior column j = 10 lands at 0 and keeps its stretched source.
  EXPECT_EQ(At(10, 10), 1 + (20 * 32 / 60) % 4 + 4 * (20 * 32 / 60 / 16));
  Target(20, 20);
  // Only the frame's top-left corner overlaps the 20 x 20 sheet, so nothing is drawn before x = 15
  // and the corner piece starts exactly there.
  graphic.DrawWindowFrame(target, 15, 15, 60, 60);
  EXPECT_EQ(At(14, 14), 255);
  EXPECT_EQ(At(15, 15), rig::PieceIndex(32, 32, 0));
}

TEST_F(SystemGraphic, CursorFramesAndPieces) {
  Target(40, 24);
  // Cursor frame 1 reads its pieces from the 32-pixel cell at 96, and frame 0 from 64. The
  // rectangle's right edge is exclusive, so column 32 stays untouched.
  graphic.DrawCursor(target, {0, 0, 32, 16}, 1);
  const int cell = 96;
  EXPECT_EQ(At(0, 0), rig::PieceIndex(cell, cell, 0));
  EXPECT_EQ(At(8, 0), rig::PieceIndex(cell, cell + 16, 0));
  EXPECT_EQ(At(16, 0), rig::PieceIndex(cell, cell + 8, 0));
  EXPECT_EQ(At(24, 8), rig::PieceIndex(cell, cell + 24, 24));
  EXPECT_EQ(At(32, 0), 255);
  Target(40, 24);
  graphic.DrawCursor(target, {0, 0, 24, 24}, 0);
  EXPECT_EQ(At(8, 8), rig::PieceIndex(64, 64 + 16, 16));  // Interior piece.
  Target(40, 24);
  // Below 8 pixels wide the cursor draws nothing at all, unlike the window frame, which still
  // fills its background.
  graphic.DrawCursor(target, {0, 0, 7, 24}, 0);
  EXPECT_EQ(InkColumns(target), -1);
}

TEST_F(SystemGraphic, TimerDigitsAndBlinkingColon) {
  struct Case {
    int frames;
    int digits[4];
    bool colon;
  };
  // At 60 frames a second, 3599 is 00:59 and 3600 is 01:00. The cases fit a colon shown when
  // frames % 60 is 30 or more: 59 and 30 show it, 0 does not.
  const Case cases[] = {
      {3599, {0, 0, 5, 9}, true},
      {3600, {0, 1, 0, 0}, false},
      {3630, {0, 1, 0, 0}, true},
      {0, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    TOrlithBoard board(64, 20);
    graphic.DrawTimer(board, 2, 1, c.frames);
    // Digits sit in 8-pixel slots 0, 1, 3 and 4, with the colon in slot 2. Each is sampled at
    // column 3, row 8 of its slot, and a hidden colon leaves the board's 0.
    const int positions[4] = {0, 1, 3, 4};
    for (int n = 0; n < 4; ++n)
      EXPECT_EQ(board.Pixel(2 + 8 * positions[n] + 3, 8),
                graphic.Graphic.Colors()[rig::DigitIndex(c.digits[n])]);
    EXPECT_EQ(board.Pixel(2 + 16 + 3, 8), c.colon ? graphic.Graphic.Colors()[rig::kColon] : 0);
  }
}

TEST_F(SystemGraphic, BoardDrawingLeavesIndexZeroAndRestoresOpacity) {
  TOrlithBoard board(32, 32);
  graphic.DrawUpArrow(board, 0, 0);
  EXPECT_EQ(board.Pixel(0, 0), 0);  // The arrow's transparent first column.
  EXPECT_EQ(board.Pixel(1, 0), graphic.Graphic.Colors()[rig::kUpArrow]);
  graphic.DrawDownArrow(board, 0, 10);
  EXPECT_EQ(board.Pixel(5, 17), graphic.Graphic.Colors()[rig::kDownArrow]);
  // Drawing the shadow at opacity 200 must leave the graphic's Opacity at 255 for later calls.
  graphic.DrawVehicleShadow(board, 0, 0, 200);
  EXPECT_EQ(graphic.Graphic.Opacity, 255);
  const TOrlithPaletteEntry background = graphic.BackgroundColor();
  EXPECT_EQ(background, (TOrlithPaletteEntry{10, 20, 30, 0}));
}
