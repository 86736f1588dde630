// Encodes a palette picture as an XYZ file, an 8-bit Windows bitmap or an 8-bit palette PNG.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Picture.h"
#include "device/PngWriter.h"

namespace art {

using TBytes = std::vector<uint8_t>;

inline void PutLe16(TBytes& out, uint32_t v) {
  out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
inline void PutLe32(TBytes& out, uint32_t v) { PutLe16(out, v & 0xFFFF), PutLe16(out, v >> 16); }

// One zlib stream with header, at the highest level: fixed input gives fixed bytes.
inline TBytes Deflate(const TBytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  TBytes out(size);
  if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("Zlib Error");
  out.resize(size);
  return out;
}

// "XYZ1", width, height, then palette and rows in one zlib stream.
inline TBytes EncodeXyz(const TPicture& pic) {
  TBytes raw;
  raw.reserve(768 + pic.Pixels().size());
  for (const TRgb& c : pic.Palette) raw.insert(raw.end(), {c.R, c.G, c.B});
  raw.insert(raw.end(), pic.Pixels().begin(), pic.Pixels().end());
  TBytes out = {'X', 'Y', 'Z', '1'};
  PutLe16(out, uint32_t(pic.Width()));
  PutLe16(out, uint32_t(pic.Height()));
  const TBytes packed = Deflate(raw);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// Uncompressed 8-bit bitmap, bottom-up rows padded to four bytes, 256 palette entries.
inline TBytes EncodeBmp(const TPicture& pic) {
  const uint32_t stride = (uint32_t(pic.Width()) + 3) & ~3u;
  const uint32_t pixelOffset = 14 + 40 + 256 * 4;
  const uint32_t imageSize = stride * uint32_t(pic.Height());
  TBytes out = {'B', 'M'};
  PutLe32(out, pixelOffset + imageSize);
  PutLe32(out, 0);
  PutLe32(out, pixelOffset);
  PutLe32(out, 40);
  PutLe32(out, uint32_t(pic.Width()));
  PutLe32(out, uint32_t(pic.Height()));
  PutLe16(out, 1);
  PutLe16(out, 8);
  PutLe32(out, 0);  // No compression.
  PutLe32(out, imageSize);
  PutLe32(out, 2835), PutLe32(out, 2835);  // 72 dots per inch.
  PutLe32(out, 256), PutLe32(out, 0);
  for (const TRgb& c : pic.Palette) out.insert(out.end(), {c.B, c.G, c.R, 0});
  for (int y = pic.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < pic.Width(); ++x) out.push_back(pic.At(x, y));
    for (uint32_t pad = uint32_t(pic.Width()); pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

// 8-bit palette PNG through the player's own writer.
inline TBytes EncodePng(const TPicture& pic) {
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = pic.Palette[i].R;
    palette[3 * i + 1] = pic.Palette[i].G;
    palette[3 * i + 2] = pic.Palette[i].B;
  }
  return EncodePalettePng(pic.Width(), pic.Height(), pic.Pixels().data(), palette);
}

}  // namespace art
