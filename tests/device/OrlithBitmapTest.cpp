/*
 * Checks picture decoding and sheet loading against small files built in memory with the
 * PictureFiles helpers: a 2 x 2 XYZ picture, PNGs and bytes of no known kind. Files go to the
 * temporary directory and are removed once read. Failures are checked by message text or by
 * exception type, and each loader's last argument decides whether a refusal raises.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "device/OrlithBitmap.h"
#include "device/OrlithSheet.h"
#include "device/PictureFiles.h"

using namespace PictureFiles;

namespace {

std::string WriteTemp(const std::string& name, const Bytes& bytes) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

// 768 bytes make 256 palette entries of three bytes, all black except byte 3, the first channel of
// entry 1; the four indices 1 0 0 1 follow as the 2 x 2 pixels.
Bytes TinyXyz() {
  Bytes raw(768, 0);
  raw[3] = 255;
  raw.insert(raw.end(), {1, 0, 0, 1});
  return Xyz(2, 2, Deflate(raw));
}

std::string ErrorOf(const Bytes& bytes) {
  return ErrorRaised([](const Bytes& file) { DecodePicture(file); }, bytes);
}

}  // namespace

TEST(OrlithBitmap, FormatComesFromTheContentNotTheName) {
  // A file named .bmp that holds XYZ bytes still decodes as XYZ.
  const std::string path = WriteTemp("talmor-decode-test.bmp", TinyXyz());
  const TOrlithBitmap bitmap = DecodePictureFile(path);
  std::remove(path.c_str());
  EXPECT_EQ(bitmap.Pixels(), (Bytes{1, 0, 0, 1}));
  EXPECT_EQ(bitmap.Palette[3], 255);
}

TEST(OrlithBitmap, DecodeErrors) {
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  // Fewer than four bytes fail before any format is chosen; a PNG signature without a header is
  // empty; bytes of no other known kind go to the bitmap reader, which refuses them.
  const Case cases[] = {
      {"fewer than four bytes", {'X', 'Y'}, "Stream read error"},
      {"PNG without a header", Png({}), "A bitmap is empty"},
      {"anything else is a bitmap", {'G', 'I', 'F', '8', '9', 'a'}, "Bitmap image is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.file), c.message);
  }
  // A missing file raises a file error, not a decoding error.
  EXPECT_THROW(DecodePictureFile("/nonexistent/picture"), EOrlithFileError);
}

TEST(OrlithBitmap, SheetLoadsAPictureFileAndRefusesTruecolour) {
  const std::string path = WriteTemp("talmor-sheet-load.xyz", TinyXyz());
  TOrlithSheet sheet;
  sheet.AutoSize = true;
  sheet.LoadFile(path, true);
  std::remove(path.c_str());
  EXPECT_EQ(sheet.GetRect(), (TOrlithRect{0, 0, 2, 2}));
  EXPECT_EQ(sheet.ScanLine(1)[1], 1);
  // Entry 1 holds 255 in its first channel only, which becomes 31 in the top five bits of the 565
  // colour.
  EXPECT_EQ(sheet.Colors()[1], 31 << 11);

  // PNG colour type 2 is RGB without a palette, which a sheet of indices cannot hold.
  const Bytes truecolour =
      Png({Chunk("IHDR", Header(1, 1, 8, 2)), Chunk("IDAT", Deflate({0, 1, 2, 3}))});
  try {
    sheet.LoadFromBytes(truecolour, 0, 0, true);
    FAIL();
  } catch (const EOrlithInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "An image format is illegal");
  }
  EXPECT_TRUE(sheet.IsEmptyRegion(sheet.GetRect()));
  sheet.LoadFromBytes(truecolour, 0, 0, false);  // Swallowed.
}

TEST(OrlithBitmap, ResourcesAreReadByTheirOwnReaderOnly) {
  TOrlithSheet sheet;
  sheet.AutoSize = true;
  sheet.LoadFromXyzResource(TinyXyz(), true);
  EXPECT_EQ(sheet.ScanLine(0)[0], 1);
  // Colour type 3 is a palette PNG; it is valid, yet the XYZ reader still refuses it.
  const Bytes png = Png({Chunk("IHDR", Header(1, 1, 8, 3)), Chunk("IDAT", Deflate({0, 1}))});
  try {
    sheet.LoadFromXyzResource(png, true);
    FAIL();
  } catch (const EOrlithInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Invalid XYZ Image");
  }
  // The BMP reader refuses XYZ bytes; with false the same refusal raises nothing and leaves the
  // sheet empty.
  EXPECT_THROW(sheet.LoadFromBmpResource(TinyXyz(), true), EOrlithInvalidGraphic);
  sheet.LoadFromBmpResource(TinyXyz(), false);
  EXPECT_TRUE(sheet.IsEmptyRegion(sheet.GetRect()));
}
