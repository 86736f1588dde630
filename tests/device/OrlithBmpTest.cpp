#include <gtest/gtest.h>

#include "device/OrlithBitmap.h"
#include "device/OrlithBmp.h"
#include "device/PictureFiles.h"

using namespace PictureFiles;

namespace {

// Entries of blue, green, red, reserved.
Bytes Palette(int entries) {
  // Sized once and filled in: GCC 12 at -O3 reports impossible overflows in a vector
  // grown from empty by inserts here.
  Bytes out(static_cast<size_t>(entries) * 4);
  for (int i = 0; i < entries; ++i) {
    out[4 * size_t(i)] = static_cast<uint8_t>(i);
    out[4 * size_t(i) + 1] = static_cast<uint8_t>(2 * i);
    out[4 * size_t(i) + 2] = static_cast<uint8_t>(3 * i);
  }
  return out;
}

TOrlithBitmap Read(const Bytes& file) {
  TOrlithBitmap bitmap;
  ReadBmp(bitmap, file.data(), file.size());
  return bitmap;
}

std::string ErrorOf(const Bytes& file) { return ErrorRaised(Read, file); }

}  // namespace

TEST(OrlithBmp, EightBitRowsAreStoredBottomFirstAndPadded) {
  // 3 x 2; stored rows: bottom (4, 5, 6), then top (1, 2, 3), each padded to 4 bytes.
  const TOrlithBitmap bitmap = Read(Bmp(3, 2, 8, 0, Palette(16), {4, 5, 6, 0, 1, 2, 3, 0}));
  ASSERT_TRUE(bitmap.Indexed());
  EXPECT_EQ(bitmap.Pixels(), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(bitmap.Palette[3 * 5], 15);  // Red from the entry's third byte.
  EXPECT_EQ(bitmap.Palette[3 * 5 + 2], 5);
  EXPECT_EQ(bitmap.Palette[3 * 16], 0);  // Entries beyond those given are black.

  const TOrlithBitmap topDown = Read(Bmp(3, -2, 8, 0, Palette(16), {4, 5, 6, 0, 1, 2, 3, 0}));
  EXPECT_EQ(topDown.Pixels(), (Bytes{4, 5, 6, 1, 2, 3}));
}

TEST(OrlithBmp, RunLengthEncodedEightBit) {
  // Bottom row: a run of three 7s and a literal 1 2 3 (padded to even
  // length); end of line; top row: skip 2 right, a run of two 9s; end.
  const Bytes data = {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 9, 0, 1};
  const TOrlithBitmap bitmap = Read(Bmp(6, 2, 8, 1, Palette(16), data));
  EXPECT_EQ(bitmap.Pixels(), (Bytes{0, 0, 9, 9, 0, 0, 7, 7, 7, 1, 2, 3}));
  // A delta moving 2 right and 1 up from the start.
  const Bytes sameLine = {0, 2, 2, 1, 2, 9, 0, 1};
  EXPECT_EQ(Read(Bmp(6, 2, 8, 1, Palette(16), sameLine)).Pixels(),
            (Bytes{0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(OrlithBmp, TruecolourKeepsBlueGreenRed) {
  const Bytes rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  EXPECT_EQ(Read(Bmp(2, 2, 24, 0, {}, rows)).Pixels(),
            (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  const Bytes wide = {1, 2, 3, 255, 4, 5, 6, 255};
  EXPECT_EQ(Read(Bmp(2, 1, 32, 0, {}, wide)).Pixels(), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(OrlithBmp, RejectedVariants) {
  Bytes notBitmap = Bmp(1, 1, 8, 0, Palette(2), {0, 0, 0, 0});
  notBitmap[1] = 'X';
  Bytes cut = Bmp(4, 4, 8, 0, Palette(2), Bytes(16, 1));
  cut.resize(cut.size() - 3);
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"not BM", notBitmap, "Bitmap image is not valid"},
      {"four bits", Bmp(2, 1, 4, 0, Palette(16), {0x12, 0, 0, 0}), "An image format is illegal"},
      {"sixteen bits", Bmp(1, 1, 16, 0, {}, {0, 0, 0, 0}), "An image format is illegal"},
      // A picture without pixels is empty, whatever its format.
      {"zero width", Bmp(0, 1, 8, 0, Palette(2), {}), "A bitmap is empty"},
      {"zero height", Bmp(2, 0, 8, 0, Palette(2), {}), "A bitmap is empty"},
      {"absurd size", Bmp(1 << 30, 1 << 30, 24, 0, {}, {}), "Bitmap image is not valid"},
      {"rows cut short", cut, "Stream read error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.file), c.message);
  }
}
