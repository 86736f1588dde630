/*
 * Tests TOrlithSheet, an 8-bit indexed picture whose Colors table holds one RGB565 value per
 * palette index. That table is worked out from Palette through OwnTone, ScreenTone and Brightness,
 * and it changes only when UpdateColors runs or a setter is asked to apply. The other tests cover
 * the pixel side. Pixels are reached through ScanLine, and rectangles are given as left, top,
 * right and bottom, with the right and bottom edges excluded. They cover region tests, fills,
 * mirroring, copying with an optional transparent index 0, and loading from bitmaps and files.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "device/OrlithBitmap.h"
#include "device/OrlithSheet.h"

namespace {

// The channels are packed without masking, so callers keep red and blue within 0..31 and green
// within 0..63. For example, (31, 62, 31) packs to 0xFFDF.
uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>(r * 2048 + g * 32 + b); }

// A sheet whose index 1 carries the given palette colour.
struct TOneColour {
  // This is a 1 x 1 sheet. Colour runs UpdateColors first, so any tone or brightness set after
  // construction shows in the result.
  TOrlithSheet sheet;
  explicit TOneColour(int red, int green, int blue) {
    sheet.SetSize(1, 1);
    sheet.SetPaletteEntry(1, red, green, blue);
  }
  uint16_t Colour() {
    sheet.UpdateColors();
    return sheet.Colors()[1];
  }
};

}  // namespace

TEST(OrlithSheet, UpdateColorsFollowsToneFlashAndBrightness) {
  struct Case {
    const char* name;
    int red, green, blue;
    int toneRed, toneGreen, toneBlue, saturation;
    int brightness;
    uint16_t expected;
  };
  // Tone values and brightness are neutral at 100. In "low bits dropped", 8 >> 3 and 4 >> 2 both
  // give 1. In "grey from pure red", 9 * 8 and 18 * 4 are both 72, so the three channels share one
  // grey level.
  const Case cases[] = {
      {"neutral white", 255, 255, 255, 100, 100, 100, 100, 100, 0xFFFF},
      {"low bits dropped", 8, 4, 8, 100, 100, 100, 100, 100, Rgb565(1, 1, 1)},
      {"grey from pure red", 255, 0, 0, 100, 100, 100, 0, 100, Rgb565(9, 18, 9)},
      {"half saturation", 255, 128, 0, 100, 100, 100, 50, 100, Rgb565(24, 34, 9)},
      {"saturation 150", 255, 128, 0, 100, 100, 100, 150, 100, Rgb565(31, 28, 0)},
      {"saturation 200", 255, 128, 0, 100, 100, 100, 200, 100, Rgb565(31, 24, 0)},
      {"tone up, down, off", 80, 160, 255, 150, 50, 0, 100, 100, Rgb565(20, 20, 0)},
      {"brightness 0", 255, 255, 255, 100, 100, 100, 100, 0, 0},
      {"brightness 200", 0, 0, 0, 100, 100, 100, 100, 200, 0xFFFF},
      {"brightness 150 half-way", 0, 0, 0, 100, 100, 100, 100, 150, Rgb565(15, 31, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOneColour one(c.red, c.green, c.blue);
    // The final false stores the tone without applying it. Colour applies it through UpdateColors.
    one.sheet.OwnTone.SetTone(c.toneRed, c.toneGreen, c.toneBlue, c.saturation, false);
    one.sheet.Brightness = c.brightness;
    EXPECT_EQ(one.Colour(), c.expected);
  }
}

TEST(OrlithSheet, OwnFlashThenScreenFlash) {
  TOneColour one(0, 255, 0);
  // A strength of 16 is half the maximum of 32, and the screen flash uses 8. The expected green of
  // 23 out of 63 shows that both flashes pulled the pure green toward their colours.
  one.sheet.OwnTone.SetFlash(31, 0, 0, 16, false);
  one.sheet.ScreenTone.SetFlash(0, 0, 31, 8, false);
  EXPECT_EQ(one.Colour(), Rgb565(11, 23, 7));
}

TEST(OrlithSheet, TonesCombineAndClampBeforeUse) {
  TOneColour one(0, 0, 0);
  // The two tones add their distance from 100: 150 + 180 - 100 gives 230. At red's limit even
  // black turns full red, while green and blue at 100 stay 0.
  one.sheet.OwnTone.SetTone(150, 100, 100, 100, false);
  one.sheet.ScreenTone.SetTone(180, 100, 100, 100, false);  // 230 counts as 200.
  EXPECT_EQ(one.Colour(), Rgb565(31, 0, 0));
}

TEST(OrlithSheet, DesaturatedTintedSheetStillFlashesPureAndFadesLast) {
  TOneColour one(200, 60, 90);
  // SetAll takes the tone, the saturation, the flash colour, the flash strength and the apply
  // flag, in that order. Full flash strength overrides the tint and the zero saturation, giving
  // pure magenta. Brightness 0 still turns the result black, so brightness acts after the flash.
  one.sheet.OwnTone.SetAll(0, 200, 50, 0, 31, 0, 31, 32, false);
  EXPECT_EQ(one.Colour(), Rgb565(31, 0, 31));
  one.sheet.Brightness = 0;
  EXPECT_EQ(one.Colour(), 0);
}

// Green takes twice the 5-bit flash value: white is (31, 62, 31).
TEST(OrlithSheet, FullWhiteFlashWhitensEveryIndex) {
  TOrlithSheet sheet;
  for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, i, 255 - i, i / 2);
  // Passing true applies the flash at once, so Colors is read without calling UpdateColors.
  sheet.OwnTone.SetFlash(31, 31, 31, 32, true);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(sheet.Colors()[i], Rgb565(31, 62, 31)) << i;
}

TEST(OrlithSheet, OutOfRangeControlValuesAreClampedAndNeverSpillIntoOtherChannels) {
  TOneColour one(0, 0, 0);
  // Flash channels are kept within 0..31 and strength within 0..32, each on its own. A green of -5
  // therefore cannot borrow from red or blue.
  one.sheet.OwnTone.SetFlash(255, -5, 40, 99, false);
  EXPECT_EQ(one.sheet.OwnTone.FlashRed(), 31);
  EXPECT_EQ(one.sheet.OwnTone.FlashGreen(), 0);
  EXPECT_EQ(one.sheet.OwnTone.FlashBlue(), 31);
  EXPECT_EQ(one.sheet.OwnTone.FlashStrength(), 32);
  EXPECT_EQ(one.Colour(), Rgb565(31, 0, 31));

  // Tone channels and saturation are each kept within 0..200. With no flash, black under a green
  // tone of 200 reaches the top green value, 63.
  one.sheet.OwnTone.SetAll(-50, 300, 100, 1000, 0, 0, 0, 0, false);
  EXPECT_EQ(one.sheet.OwnTone.Red(), 0);
  EXPECT_EQ(one.sheet.OwnTone.Green(), 200);
  EXPECT_EQ(one.sheet.OwnTone.Saturation(), 200);
  EXPECT_EQ(one.Colour(), Rgb565(0, 63, 0));

  one.sheet.OwnTone.ResetColors(false);
  one.sheet.Brightness = 500;  // Taken as 200: white, not a carry into red.
  EXPECT_EQ(one.Colour(), 0xFFFF);
}

TEST(OrlithSheet, SettersApplyOnlyOnChangeAndWhenAsked) {
  TOrlithSheet sheet;
  sheet.SetPaletteEntry(1, 255, 255, 255);
  sheet.UpdateColors();
  sheet.SetPaletteEntry(1, 0, 0, 0);
  // The palette entry is now black, but the tone matches what is stored, so nothing is recomputed
  // and the old white stays.
  sheet.OwnTone.SetTone(100, 100, 100, 100, true);  // Same values: nothing happens.
  EXPECT_EQ(sheet.Colors()[1], 0xFFFF);
  sheet.OwnTone.SetTone(100, 100, 100, 99, false);  // Stored, not applied.
  EXPECT_EQ(sheet.Colors()[1], 0xFFFF);
  // The stored saturation is 99, so setting 100 counts as a change. Applying it picks up the black
  // entry.
  sheet.OwnTone.SetTone(100, 100, 100, 100, true);
  EXPECT_EQ(sheet.Colors()[1], 0);
}

TEST(OrlithSheet, ShiftHueTurnsEntriesOneToLast) {
  struct Case {
    int degrees;
    TOrlithPaletteEntry from, to;
  };
  // Degrees wrap modulo 360, so -480 acts as 240 and 480 acts as 120. A negative turn goes the
  // other way round.
  const Case cases[] = {
      {120, {255, 0, 0, 0}, {0, 255, 0, 0}},
      {240, {255, 0, 0, 0}, {0, 0, 255, 0}},
      {-120, {255, 0, 0, 0}, {0, 0, 255, 0}},  // Negative: the other way round.
      {-480, {255, 0, 0, 0}, {0, 0, 255, 0}},
      {480, {255, 0, 0, 0}, {0, 255, 0, 0}},
      {60, {255, 0, 0, 0}, {255, 255, 0, 0}},
      {30, {255, 0, 0, 0}, {255, 128, 0, 0}},  // k = 0.5 x 255 rounds to even: 128.
      {90, {200, 100, 100, 0}, {150, 200, 100, 0}},
      {45, {128, 128, 128, 0}, {128, 128, 128, 0}},  // Grey has no hue.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    TOrlithSheet sheet;
    sheet.Palette[0] = c.from;
    sheet.Palette[1] = c.from;
    sheet.ShiftHue(c.degrees);
    EXPECT_EQ(sheet.Palette[1], c.to);
    EXPECT_EQ(sheet.Palette[0], c.from);  // Index 0 is never turned.
    // Colors is refreshed from the turned entry, using red / 8, green / 4 and blue / 8.
    EXPECT_EQ(sheet.Colors()[1], Rgb565(c.to.Red / 8, c.to.Green / 4, c.to.Blue / 8));
  }
}

TEST(OrlithSheet, ShiftHueByZeroOnlyUpdatesColours) {
  TOrlithSheet sheet;
  sheet.SetPaletteEntry(5, 201, 37, 99);
  // The palette keeps its values, but Colors is still computed: 201 / 8 = 25, 37 / 4 = 9 and 99 /
  // 8 = 12.
  sheet.ShiftHue(0);
  EXPECT_EQ(sheet.Palette[5], (TOrlithPaletteEntry{201, 37, 99, 0}));
  EXPECT_EQ(sheet.Colors()[5], Rgb565(25, 9, 12));
}

// A full turn takes 256 steps, so 64 is a quarter turn. Indices wrap both ways, so -64 reads like
// 192.
TEST(OrlithSheet, SineTablesTakeTheIndexModulo256) {
  EXPECT_DOUBLE_EQ(Sin256(64), 1.0);
  EXPECT_DOUBLE_EQ(Cos256(0), 1.0);
  EXPECT_DOUBLE_EQ(Sin256(192), -1.0);
  EXPECT_EQ(Sin256(64 + 256), Sin256(64));
  EXPECT_EQ(Sin256(-64), Sin256(192));
  EXPECT_NEAR(Sin256(32), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(Cos256(128), -1.0, 1e-15);
}

TEST(OrlithSheet, SizeClearAndRelease) {
  TOrlithSheet sheet;
  EXPECT_EQ(sheet.Pixels(), nullptr);
  sheet.SetSize(3, 2);
  sheet.ScanLine(1)[2] = 7;
  sheet.SetSize(3, 2);  // Same size: pixels stay.
  EXPECT_EQ(sheet.ScanLine(1)[2], 7);
  // A new shape gives fresh pixels of 0, as the checked pixel shows.
  sheet.SetSize(2, 3);
  EXPECT_EQ(sheet.ScanLine(2)[1], 0);
  sheet.ScanLine(2)[1] = 9;
  sheet.SetPaletteEntry(9, 255, 255, 255);
  sheet.UpdateColors();
  // Clear zeroes the pixels, the palette and the colours but keeps the size. Release then drops
  // both the size and the buffer.
  sheet.Clear();
  EXPECT_EQ(sheet.ScanLine(2)[1], 0);
  EXPECT_EQ(sheet.Palette[9], TOrlithPaletteEntry{});
  EXPECT_EQ(sheet.Colors()[9], 0);
  EXPECT_EQ(sheet.GetRect(), (TOrlithRect{0, 0, 2, 3}));
  sheet.Release();
  EXPECT_EQ(sheet.Width(), 0);
  EXPECT_EQ(sheet.Pixels(), nullptr);
}

namespace {

// A sheet of width x height whose pixel (x, y) is y x width + x + 1.
void Number(TOrlithSheet& sheet, int width, int height) {
  sheet.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) sheet.ScanLine(y)[x] = static_cast<uint8_t>(y * width + x + 1);
}

}  // namespace

TEST(OrlithSheet, RegionTestsAndFills) {
  TOrlithSheet sheet;
  sheet.SetSize(4, 4);
  // IsEmptyRegion means every pixel is 0 and IsFullRegion means none is 0. A rectangle with no
  // area passes both.
  EXPECT_TRUE(sheet.IsEmptyRegion(sheet.GetRect()));
  sheet.FillRect({-2, -2, 2, 2}, 5);  // Clipped to the sheet.
  EXPECT_TRUE(sheet.IsFullRegion({0, 0, 2, 2}));
  EXPECT_FALSE(sheet.IsFullRegion({0, 0, 3, 2}));
  EXPECT_FALSE(sheet.IsEmptyRegion({1, 1, 3, 3}));
  EXPECT_TRUE(sheet.IsEmptyRegion({2, 0, 4, 4}));
  EXPECT_TRUE(sheet.IsEmptyRegion({1, 1, 1, 3}));  // Empty rectangles: true for both.
  EXPECT_TRUE(sheet.IsFullRegion({1, 1, 1, 3}));

  // SameRegion compares the pixels of two equal-sized rectangles inside the sheet. Two all-zero
  // areas match, and a rectangle outside the sheet matches nothing.
  EXPECT_TRUE(sheet.SameRegion({0, 0, 2, 2}, {0, 0, 2, 2}));
  EXPECT_FALSE(sheet.SameRegion({0, 0, 2, 2}, {2, 2, 4, 4}));
  EXPECT_TRUE(sheet.SameRegion({0, 2, 2, 4}, {2, 2, 4, 4}));
  EXPECT_FALSE(sheet.SameRegion({0, 0, 2, 2}, {0, 0, 2, 3}));  // Sizes differ.
  EXPECT_TRUE(sheet.SameRegion({0, 0, 2, 0}, {1, 1, 3, 1}));   // Empty height.
  EXPECT_FALSE(sheet.SameRegion({3, 3, 5, 5}, {3, 3, 5, 5}));  // Outside: nothing to compare.
}

TEST(OrlithSheet, MirrorRowsReversesEachRow) {
  TOrlithSheet sheet;
  // Rows 1 2 3 / 4 5 6 become 3 2 1 / 6 5 4.
  Number(sheet, 3, 2);
  sheet.MirrorRows();
  EXPECT_EQ(sheet.ScanLine(0)[0], 3);
  EXPECT_EQ(sheet.ScanLine(0)[2], 1);
  EXPECT_EQ(sheet.ScanLine(1)[0], 6);
}

TEST(OrlithSheet, CopyRectClipsSkipsTransparentIndexAndMayOverlapItself) {
  TOrlithSheet source;
  Number(source, 3, 3);
  source.ScanLine(1)[1] = 0;
  TOrlithSheet target;
  target.SetSize(4, 4);
  target.FillRect(target.GetRect(), 9);

  // Source pixel (1, 0), value 2, lands at (0, 2). Source row 2 would fall on target row 4 and is
  // dropped. Target column 2 of row 3 keeps 9 because no source column maps there.
  target.CopyRect(-1, 2, source.GetRect(), source);  // Source column 0 falls off the left.
  EXPECT_EQ(target.ScanLine(2)[0], 2);
  EXPECT_EQ(target.ScanLine(3)[0], 0);  // Not transparent: index 0 is copied too.
  EXPECT_EQ(target.ScanLine(3)[1], 6);
  EXPECT_EQ(target.ScanLine(3)[2], 9);
  EXPECT_EQ(target.ScanLine(1)[0], 9);

  target.FillRect(target.GetRect(), 9);
  source.Transparent = true;
  target.CopyRect(0, 0, source.GetRect(), source);
  EXPECT_EQ(target.ScanLine(1)[1], 9);  // Index 0 skipped.
  EXPECT_EQ(target.ScanLine(1)[2], 6);

  TOrlithSheet self;
  Number(self, 4, 1);
  // A right shift by one within one row gives 1 1 2 3, as if copied from a snapshot. Copying in
  // place from the left would smear it to 1 1 1 1.
  self.CopyRect(1, 0, {0, 0, 3, 1}, self);
  EXPECT_EQ(self.ScanLine(0)[1], 1);
  EXPECT_EQ(self.ScanLine(0)[2], 2);
  EXPECT_EQ(self.ScanLine(0)[3], 3);
}

namespace {

TOrlithBitmap IndexedBitmap(int width, int height) {
  TOrlithBitmap bitmap;
  bitmap.SetFormat(8, width, height, "x");
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.ScanLine(y)[x] = static_cast<uint8_t>(y * width + x + 1);
  for (int i = 0; i < 768; ++i) bitmap.Palette[i] = static_cast<uint8_t>(i);
  return bitmap;
}

}  // namespace

TEST(OrlithSheet, LoadFromBitmapTakesACellAtTheOrigin) {
  TOrlithSheet sheet;
  sheet.SetSize(2, 2);
  // The cell starting at (2, 2) goes to the sheet origin: 2 * 4 + 2 + 1 = 11, and (3, 3) gives 16.
  // Entry 1 becomes (3, 4, 5), so its colour is (0, 1, 0).
  sheet.LoadFromBitmap(IndexedBitmap(4, 4), 2, 2);
  EXPECT_EQ(sheet.ScanLine(0)[0], 11);
  EXPECT_EQ(sheet.ScanLine(1)[1], 16);
  EXPECT_EQ(sheet.Palette[1], (TOrlithPaletteEntry{3, 4, 5, 0}));
  EXPECT_EQ(sheet.Colors()[1], Rgb565(0, 1, 0));

  TOrlithSheet partly;
  partly.SetSize(3, 3);
  // Only bitmap row 3, columns 2 and 3, lies inside the bitmap, so 15 and 16 fill the top row and
  // the rest of the sheet stays 0.
  partly.LoadFromBitmap(IndexedBitmap(4, 4), 2, 3);  // One row, two columns exist.
  EXPECT_EQ(partly.ScanLine(0)[1], 16);
  EXPECT_EQ(partly.ScanLine(0)[2], 0);
  EXPECT_EQ(partly.ScanLine(1)[0], 0);

  TOrlithSheet sized;
  sized.AutoSize = true;
  // AutoSize resizes the sheet to the bitmap. Pixel (4, 2) is 2 * 5 + 4 + 1 = 15.
  sized.LoadFromBitmap(IndexedBitmap(5, 3), 0, 0);
  EXPECT_EQ(sized.GetRect(), (TOrlithRect{0, 0, 5, 3}));
  EXPECT_EQ(sized.ScanLine(2)[4], 15);
}

TEST(OrlithSheet, LoadFromBitmapRefusesTruecolour) {
  TOrlithBitmap bitmap;
  bitmap.SetFormat(24, 2, 2, "x");
  TOrlithSheet sheet;
  sheet.AutoSize = true;
  try {
    // A 24-bit bitmap has no indices to copy, so it raises EOrlithInvalidGraphic even with
    // AutoSize set.
    sheet.LoadFromBitmap(bitmap, 0, 0);
    FAIL();
  } catch (const EOrlithInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "An image format is illegal");
  }
}

TEST(OrlithSheet, LoadFromFileOfAMissingFile) {
  TOrlithSheet sheet;
  sheet.SetSize(2, 2);
  sheet.FillRect(sheet.GetRect(), 4);
  sheet.SetPaletteEntry(4, 1, 2, 3);
  // With false, a missing file empties the pixels and the palette without raising anything. With
  // true, the same file raises EOrlithFileError.
  sheet.LoadFile("/nonexistent/picture.png", false);
  EXPECT_TRUE(sheet.IsEmptyRegion(sheet.GetRect()));
  EXPECT_EQ(sheet.Palette[4], TOrlithPaletteEntry{});
  EXPECT_THROW(sheet.LoadFile("/nonexistent/picture.png", true), EOrlithFileError);
  sheet.LoadFile("", true);  // No name: no picture, no error.
}
