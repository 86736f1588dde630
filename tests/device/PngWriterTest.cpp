/*
 * Round-trips the PNG writer through the picture decoder: palette pictures, RGB pixels and a
 * 16-bit board are encoded, decoded back and compared. A bad path or a zero size must raise
 * EPngWriteError.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "device/OrlithBitmap.h"
#include "device/OrlithSheet.h"
#include "device/PngWriter.h"

TEST(PngWriter, PalettePngKeepsIndicesAndAll256Entries) {
  const uint8_t indices[] = {0, 1, 255, 7, 7, 200};
  std::array<uint8_t, 768> palette{};
  // i * 7 wraps modulo 256, so the 768 palette bytes are not a plain ramp and must come back
  // exactly.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  const TOrlithBitmap bitmap = DecodePicture(EncodePalettePng(3, 2, indices, palette));
  ASSERT_TRUE(bitmap.Indexed());
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(std::vector<uint8_t>(bitmap.Pixels().begin(), bitmap.Pixels().end()),
            std::vector<uint8_t>(indices, indices + 6));
  EXPECT_EQ(bitmap.Palette, palette);
}

TEST(PngWriter, RgbPngFromRgb888) {
  const uint8_t rgb[] = {1, 2, 3, 250, 251, 252};
  const TOrlithBitmap bitmap = DecodePicture(EncodeRgbPng(1, 2, rgb));
  ASSERT_EQ(bitmap.BitsPerPixel(), 24);
  // The decoded picture stores blue, green, red.
  EXPECT_EQ(bitmap.Pixels(), (std::vector<uint8_t>{3, 2, 1, 252, 251, 250}));
}

TEST(PngWriter, BoardPngWidensEachChannelByItsTopBits) {
  TOrlithBoard board(3, 1);
  board.ScanLine(0)[0] = 0xFFFF;
  // The RGB565 fields red 17, green 33 and blue 1 widen to (17 << 3) | (17 >> 2) = 140, (33 << 2)
  // | (33 >> 4) = 134 and (1 << 3) | (1 >> 2) = 8, stored blue first.
  board.ScanLine(0)[1] = static_cast<uint16_t>((17 << 11) | (33 << 5) | 1);
  board.ScanLine(0)[2] = 0;
  const std::string path =
      (std::filesystem::temp_directory_path() / "talmor-pngwriter-board.png").string();
  WriteBoardPng(path, board);
  const TOrlithBitmap bitmap = DecodePictureFile(path);
  std::remove(path.c_str());
  EXPECT_EQ(bitmap.Pixels(), (std::vector<uint8_t>{255, 255, 255, 8, 134, 140, 0, 0, 0}));
}

TEST(PngWriter, FailuresRaise) {
  const uint8_t rgb[3] = {};
  EXPECT_THROW(WriteRgbPng("/nonexistent/folder/x.png", 1, 1, rgb), EPngWriteError);
  EXPECT_THROW(EncodeRgbPng(0, 1, rgb), EPngWriteError);
}
