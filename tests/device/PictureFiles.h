// Builders of small picture files for the decoder tests.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace PictureFiles {

using Bytes = std::vector<uint8_t>;

inline void Be32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
inline void Le16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes& out, uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}

inline Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    std::abort();
  out.resize(size);
  return out;
}

inline Bytes Chunk(const char* type, const Bytes& data) {
  // Sized once and filled in: GCC 12 at -O3 reports impossible overflows in a vector
  // grown from empty by pushes and inserts here.
  Bytes out(4 + 4 + data.size() + 4);
  const auto putBe32 = [&out](size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  putBe32(0, static_cast<uint32_t>(data.size()));
  std::memcpy(out.data() + 4, type, 4);
  std::copy(data.begin(), data.end(), out.begin() + 8);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  putBe32(8 + data.size(), static_cast<uint32_t>(crc));
  return out;
}

inline Bytes Header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                    uint8_t interlace = 0) {
  Bytes data;
  Be32(data, width);
  Be32(data, height);
  data.insert(data.end(), {depth, colourType, 0, 0, interlace});
  return data;
}

inline Bytes Signature() { return {137, 'P', 'N', 'G', 13, 10, 26, 10}; }

inline uint8_t PaethPredictor(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Filters raw rows (rowBytes each) with filter type filters[row % size] and
// prefixes each with its filter byte, as a PNG encoder does.
inline Bytes FilterRows(const Bytes& raw, size_t rowBytes, size_t bpp,
                        const std::vector<uint8_t>& filters) {
  Bytes out;
  const size_t rows = raw.size() / rowBytes;
  for (size_t r = 0; r < rows; ++r) {
    const uint8_t type = filters[r % filters.size()];
    out.push_back(type);
    for (size_t i = 0; i < rowBytes; ++i) {
      const int x = raw[r * rowBytes + i];
      const int a = i >= bpp ? raw[r * rowBytes + i - bpp] : 0;
      const int b = r > 0 ? raw[(r - 1) * rowBytes + i] : 0;
      const int c = (r > 0 && i >= bpp) ? raw[(r - 1) * rowBytes + i - bpp] : 0;
      int predicted = 0;
      switch (type) {
      case 1: predicted = a; break;
      case 2: predicted = b; break;
      case 3: predicted = (a + b) / 2; break;
      case 4: predicted = PaethPredictor(a, b, c); break;
      default: break;
      }
      out.push_back(static_cast<uint8_t>(x - predicted));
    }
  }
  return out;
}

// A PNG of the given chunks between signature and IEND.
inline Bytes Png(const std::vector<Bytes>& chunks) {
  Bytes out = Signature();
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  const Bytes end = Chunk("IEND", {});
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

// The compressed image data split into IDAT chunks of at most `piece` bytes.
inline std::vector<Bytes> Idats(const Bytes& compressed, size_t piece) {
  std::vector<Bytes> out;
  for (size_t at = 0; at < compressed.size(); at += piece)
    out.push_back(
        Chunk("IDAT", Bytes(compressed.begin() + at,
                            compressed.begin() + std::min(compressed.size(), at + piece))));
  return out;
}

inline Bytes Xyz(uint16_t width, uint16_t height, const Bytes& compressed) {
  Bytes out = {'X', 'Y', 'Z', '1'};
  Le16(out, width);
  Le16(out, height);
  out.insert(out.end(), compressed.begin(), compressed.end());
  return out;
}

// A Windows bitmap with a 40-byte header; rows are given top first, already
// padded to 4 bytes, and are stored bottom first unless topDown.
inline Bytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                 const Bytes& palette, const Bytes& pixelData) {
  Bytes out = {'B', 'M'};
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
  Le32(out, offset + static_cast<uint32_t>(pixelData.size()));
  Le32(out, 0);
  Le32(out, offset);
  Le32(out, 40);
  Le32(out, static_cast<uint32_t>(width));
  Le32(out, static_cast<uint32_t>(height));
  Le16(out, 1);
  Le16(out, bits);
  Le32(out, compression);
  Le32(out, static_cast<uint32_t>(pixelData.size()));
  Le32(out, 2835);
  Le32(out, 2835);
  Le32(out, static_cast<uint32_t>(palette.size() / 4));
  Le32(out, 0);
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), pixelData.begin(), pixelData.end());
  return out;
}

// The message a decoder raises for the file, or "no error".
template <class TDecode>
std::string ErrorRaised(TDecode decode, const Bytes& file) {
  try {
    decode(file);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace PictureFiles
