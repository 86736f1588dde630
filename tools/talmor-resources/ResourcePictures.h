// Palette pictures of the program's resources and their file encodings (8-bit bitmap,
// XYZ), all deterministic: the same drawing gives the same bytes.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace resources {

using TBytes = std::vector<uint8_t>;

// An 8-bit indexed picture: Pixels holds Width x Height palette indices row by row from the top,
// and Palette holds 256 red-green-blue triples. Pixels and palette all start at zero.
struct TPicture {
  int Width, Height;
  std::vector<uint8_t> Pixels;
  std::array<uint8_t, 768> Palette{};

  TPicture(int width, int height)
      : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height, 0) {}
  // The index must be within 0 to 255 to stay inside the 768 palette bytes; each component keeps
  // only its low 8 bits.
  void SetColor(int index, int red, int green, int blue) {
    Palette[index * 3] = static_cast<uint8_t>(red);
    Palette[index * 3 + 1] = static_cast<uint8_t>(green);
    Palette[index * 3 + 2] = static_cast<uint8_t>(blue);
  }
  // Writes outside the picture are dropped, so callers may draw shapes that cross the edges.
  void Put(int x, int y, uint8_t index) {
    if (x >= 0 && y >= 0 && x < Width && y < Height)
      Pixels[static_cast<size_t>(y) * Width + x] = index;
  }
  // Unlike Put, there is no clipping here: x and y must lie inside the picture.
  uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

inline void PutLe16(TBytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so 0x12345678 is written as 78 56 34 12.
inline void PutLe32(TBytes& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// "XYZ1", width, height, then palette and rows in one zlib stream.
inline TBytes EncodeXyz(const TPicture& picture) {
  TBytes raw(picture.Palette.begin(), picture.Palette.end());
  raw.insert(raw.end(), picture.Pixels.begin(), picture.Pixels.end());
  // size starts at zlib's worst-case bound, and compress2 lowers it to the real compressed length,
  // which the resize below keeps.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  TBytes packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("Zlib Error");
  packed.resize(size);
  TBytes out = {'X', 'Y', 'Z', '1'};
  // Width and height take 16 bits each, so sizes above 65535 do not fit.
  PutLe16(out, static_cast<uint32_t>(picture.Width));
  PutLe16(out, static_cast<uint32_t>(picture.Height));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// Uncompressed 8-bit bitmap: bottom-up rows padded to four bytes, 256 palette entries
// stored blue, green, red, reserved.
inline TBytes EncodeBmp(const TPicture& picture) {
  // Each row is rounded up to a multiple of four bytes: width 156 stays 156, width 13 becomes 16.
  const uint32_t stride = (static_cast<uint32_t>(picture.Width) + 3) & ~3u;
  // 14-byte file header, 40-byte info header and 1024 palette bytes, so pixels start at 1078.
  const uint32_t pixelOffset = 14 + 40 + 256 * 4;
  const uint32_t imageSize = stride * static_cast<uint32_t>(picture.Height);
  TBytes out = {'B', 'M'};
  PutLe32(out, pixelOffset + imageSize);
  PutLe32(out, 0);
  PutLe32(out, pixelOffset);
  PutLe32(out, 40);
  PutLe32(out, static_cast<uint32_t>(picture.Width));
  // A positive height marks the rows as stored bottom-up, matching the loop below.
  PutLe32(out, static_cast<uint32_t>(picture.Height));
  PutLe16(out, 1);
  PutLe16(out, 8);
  PutLe32(out, 0);  // No compression.
  PutLe32(out, imageSize);
  PutLe32(out, 2835);  // 72 dots per inch.
  PutLe32(out, 2835);
  // All 256 palette entries are declared used; the 0 after it means every colour is counted as
  // important.
  PutLe32(out, 256);
  PutLe32(out, 0);
  for (int i = 0; i < 256; ++i) {
    out.push_back(picture.Palette[i * 3 + 2]);
    out.push_back(picture.Palette[i * 3 + 1]);
    out.push_back(picture.Palette[i * 3]);
    out.push_back(0);
  }
  for (int y = picture.Height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.Width; ++x) out.push_back(picture.At(x, y));
    for (uint32_t pad = static_cast<uint32_t>(picture.Width); pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace resources
