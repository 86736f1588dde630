// Reader of PNG pictures: 8-bit palette and 8-bit truecolour, not interlaced.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/OrlithBitmap.h"

// Palette pictures become 8-bit bitmaps, truecolour ones 24-bit bitmaps with
// blue, green, red per pixel. Chunks other than IHDR, PLTE, IDAT and IEND are
// skipped; check values are not verified.
void ReadPng(TOrlithBitmap& bitmap, const uint8_t* data, size_t size);

// The PNG image class: a picture that reads itself from PNG data.
class TOrlithPng : public TOrlithBitmap {
public:
  static constexpr const char* kExtension = "png";
  static constexpr const char* kDescription = "Portable Network Graphics";
  void LoadFromBytes(const uint8_t* data, size_t size) { ReadPng(*this, data, size); }
};
