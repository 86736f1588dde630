// Reader of the kit's own XYZ pictures.
#include "device/OrlithXyz.h"

#include <cstring>
#include <vector>

#include "device/OrlithBitmap.h"
#include "device/OrlithZlib.h"

// Checks the "XYZ1" tag, reads width and height as little-endian 16-bit values, then inflates all
// remaining bytes as one zlib stream holding the palette followed by the indices.
void ReadXyz(TOrlithBitmap& bitmap, const uint8_t* data, size_t size) {
  TOrlithByteReader reader(data, size);
  if (std::memcmp(reader.Take(4), "XYZ1", 4) != 0)
    throw EOrlithInvalidGraphic(OrlithMsg::kInvalidXyz);
  const uint16_t width = reader.Le16();
  const uint16_t height = reader.Le16();
  bitmap.SetFormat(8, width, height, OrlithMsg::kInvalidXyz);

  TOrlithInflater inflater;
  // Data that inflates to less than this leaves the rest 0.
  std::vector<uint8_t> buffer(768 + static_cast<size_t>(width) * height, 0);
  const size_t compressed = reader.Remaining();
  inflater.SetInput(reader.Take(compressed), compressed);
  size_t written = 0;
  if (inflater.Inflate(buffer.data(), buffer.size(), written, true) < 0) throw EOrlithZlibError();

  std::memcpy(bitmap.Palette.data(), buffer.data(), 768);
  // Source row r starts at 768 + r * width, and each one is copied onto the bitmap's own scan
  // line.
  for (int row = 0; row < height; ++row)
    std::memcpy(bitmap.ScanLine(row), buffer.data() + 768 + static_cast<size_t>(row) * width,
                width);
}
