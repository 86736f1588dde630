// Reader of PNG pictures: 8-bit palette and 8-bit truecolour, not interlaced.
#pragma once

#include <cstddef>
#include <cstdint>

class TOrlithBitmap;

// Palette pictures become 8-bit bitmaps, truecolour ones 24-bit bitmaps with
// blue, green, red per pixel. Chunks other than IHDR, PLTE, IDAT and IEND are
// skipped; check values are not verified.
void ReadPng(TOrlithBitmap& bitmap, const uint8_t* data, size_t size);
