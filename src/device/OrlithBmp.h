// Reader of Windows bitmaps (BMP): the format every other picture file is taken for.
#pragma once

#include <cstddef>
#include <cstdint>

class TOrlithBitmap;

// 8-bit palette bitmaps (plain or run-length encoded) become 8-bit pictures;
// 24- and 32-bit ones become 24-bit pictures. Other depths decode to nothing
// a sheet could use and are refused with "An image format is illegal".
void ReadBmp(TOrlithBitmap& bitmap, const uint8_t* data, size_t size);
