#include <gtest/gtest.h>

#include "device/OrlithFont.h"

namespace {

// The columns and rows that hold ink: {first column, last column, first row, last row}.
struct TInk {
  int Left = 99, Right = -1, Top = 99, Bottom = -1;
};

TInk InkOf(const TOrlithGlyph& glyph) {
  TInk ink;
  for (int y = 0; y < TOrlithGlyph::kSize; ++y)
    for (int x = 0; x < TOrlithGlyph::kSize; ++x)
      if (glyph.Pixel(x, y)) {
        ink.Left = std::min(ink.Left, x);
        ink.Right = std::max(ink.Right, x);
        ink.Top = std::min(ink.Top, y);
        ink.Bottom = std::max(ink.Bottom, y);
      }
  return ink;
}

}  // namespace

TEST(OrlithFont, HalfWidthGlyphsFitSixColumnsAndFullWidthOnesUseTwelve) {
  TOrlithFont font;
  ASSERT_TRUE(font.HasFonts());
  struct Case {
    char32_t codePoint;
    bool halfWidth;
    int maxRight;  // The last column ink may reach.
    int minRight;  // Ink reaches at least this column.
  };
  const Case cases[] = {
      {U'A', true, 5, 3},        {U'g', true, 5, 3},        {U'\u00E9', true, 5, 2},
      {U'\uFF71', true, 5, 3},  // Half-width katakana from the JIS X 0201 font.
      {U'\u3042', false, 11, 7}, {U'\u6F22', false, 11, 7},  // Hiragana a, a kanji.
      {U'\uFF5E', false, 11, 7},  // The tilde of code page 932 finds its JIS glyph.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.codePoint));
    const TInk ink = InkOf(font.Glyph(0, c.codePoint, c.halfWidth));
    EXPECT_LE(ink.Right, c.maxRight);
    EXPECT_GE(ink.Right, c.minRight);
    EXPECT_GE(ink.Left, 0);
    EXPECT_LE(ink.Bottom, 11);
  }
}

TEST(OrlithFont, BaselinePlacesCapitalsAndDescenders) {
  TOrlithFont font;
  // Capitals stand on the baseline (row 9 of 12); descenders reach below it.
  EXPECT_EQ(InkOf(font.Glyph(0, U'A', true)).Bottom, 9);
  EXPECT_GT(InkOf(font.Glyph(0, U'g', true)).Bottom, 9);
}

TEST(OrlithFont, FacesDifferAndMissingCharactersAreBlank) {
  TOrlithFont font;
  // The kanji for "character" is drawn differently by the gothic and the mincho face.
  EXPECT_NE(font.Glyph(0, U'\u5B57', false), font.Glyph(1, U'\u5B57', false));
  // Half-width glyphs are the same in both faces.
  EXPECT_EQ(font.Glyph(0, U'A', true), font.Glyph(1, U'A', true));
  EXPECT_TRUE(font.Glyph(0, 0, true).Empty());
  EXPECT_TRUE(font.Glyph(0, U'\U0001F600', false).Empty());
  EXPECT_TRUE(font.Glyph(0, U' ', true).Empty());
}

TEST(OrlithFont, HalfWidthCharacterWithOnlyAFullWidthGlyphFallsBack) {
  TOrlithFont font;
  // U+2018 (a left quote of Windows-1252) is in no half-width font, but in JIS X 0208.
  EXPECT_FALSE(font.Glyph(0, U'\u2018', true).Empty());
}
