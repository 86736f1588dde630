/*
 * Checks the XYZ picture decoder against files built by the test: a "XYZ1" tag, then little-endian
 * 16-bit width and height, then one zlib stream that holds a 768-byte palette followed by one
 * index per pixel. Read decodes a file into a bitmap, and ErrorOf captures the runtime_error text,
 * so each case compares either the decoded contents or the exact message.
 */
#include <gtest/gtest.h>

#include "device/OrlithBitmap.h"
#include "device/OrlithXyz.h"
#include "device/PictureFiles.h"

using namespace PictureFiles;

namespace {

// Palette entry k is the grey (k, k, k), because byte i holds i / 3; pixel i is 10 + i.
Bytes Content(size_t pixels) {
  Bytes raw(768);
  for (int i = 0; i < 768; ++i) raw[i] = static_cast<uint8_t>(i / 3);
  for (size_t i = 0; i < pixels; ++i) raw.push_back(static_cast<uint8_t>(10 + i));
  return raw;
}

TOrlithBitmap Read(const Bytes& file) {
  TOrlithXyz picture;
  picture.LoadFromBytes(file.data(), file.size());
  return picture;
}

std::string ErrorOf(const Bytes& file) { return ErrorRaised(Read, file); }

}  // namespace

TEST(OrlithXyz, ReadsPaletteThenRows) {
  const TOrlithBitmap bitmap = Read(Xyz(2, 2, Deflate(Content(4))));
  ASSERT_TRUE(bitmap.Indexed());
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.Pixels(), (Bytes{10, 11, 12, 13}));
  // Byte 3 * 7 + 2 = 23 is the blue of entry 7, and 23 / 3 = 7.
  EXPECT_EQ(bitmap.Palette[3 * 7 + 2], 7);
}

TEST(OrlithXyz, ShortDataLeavesTheMissingPixelsZero) {
  const TOrlithBitmap bitmap = Read(Xyz(3, 2, Deflate(Content(4))));
  EXPECT_EQ(bitmap.Pixels(), (Bytes{10, 11, 12, 13, 0, 0}));
  // The 100 bytes end inside the palette, so only bytes 0 to 99 come from the stream; the rest of
  // the palette and the one pixel stay zero.
  const TOrlithBitmap paletteOnly = Read(Xyz(1, 1, Deflate(Bytes(100, 9))));
  EXPECT_EQ(paletteOnly.Pixels(), Bytes{0});
  EXPECT_EQ(paletteOnly.Palette[99], 9);
  EXPECT_EQ(paletteOnly.Palette[100], 0);
}

TEST(OrlithXyz, RejectedVariants) {
  Bytes wrongMagic = Xyz(2, 2, Deflate(Content(4)));
  wrongMagic[3] = '2';
  const Bytes stream = Deflate(Content(4));
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"magic", wrongMagic, "Invalid XYZ Image"},
      // A picture without pixels is empty, whatever its format.
      {"zero width", Xyz(0, 2, Deflate(Content(0))), "A bitmap is empty"},
      {"zero height", Xyz(2, 0, Deflate(Content(0))), "A bitmap is empty"},
      {"size beyond the limit", Xyz(65535, 65535, Deflate(Content(4))), "Invalid XYZ Image"},
      {"not a zlib stream", Xyz(2, 2, Bytes(40, 0x55)), "Zlib Error"},
      {"stream cut short", Xyz(2, 2, Bytes(stream.begin(), stream.end() - 6)), "Zlib Error"},
      {"more data than the picture", Xyz(1, 1, Deflate(Content(4))), "Zlib Error"},
      {"cut inside the header", Bytes{'X', 'Y', 'Z', '1', 2, 0, 2}, "Stream read error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.file), c.message);
  }
}
