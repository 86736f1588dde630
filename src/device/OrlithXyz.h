// Reader of the kit's own XYZ pictures: "XYZ1", width, height, one zlib
// stream of a 256-colour palette and the indices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/OrlithBitmap.h"

void ReadXyz(TOrlithBitmap& bitmap, const uint8_t* data, size_t size);

// The XYZ image class: a picture that reads itself from XYZ data.
class TOrlithXyz : public TOrlithBitmap {
public:
  static constexpr const char* kExtension = "xyz";
  static constexpr const char* kDescription = "Original Graphics Format";
  void LoadFromBytes(const uint8_t* data, size_t size) { ReadXyz(*this, data, size); }
};
