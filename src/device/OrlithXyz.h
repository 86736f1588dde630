// Reader of the kit's own XYZ pictures: "XYZ1", width, height, one zlib
// stream of a 256-colour palette and the indices.
#pragma once

#include <cstddef>
#include <cstdint>

class TOrlithBitmap;

void ReadXyz(TOrlithBitmap& bitmap, const uint8_t* data, size_t size);
