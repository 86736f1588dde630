// A decoded picture (8-bit palette or 24-bit), the decoders' errors, and the
// choice of decoder by a file's first bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/DeviceMessages.h"
#include "device/OrlithFileRead.h"

// A picture that cannot be decoded or used ("Invalid PNG Image", "A bitmap is empty" ...).
class EOrlithInvalidGraphic : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// zlib could not be set up, or picture data does not inflate: "Zlib Error".
class EOrlithZlibError : public std::runtime_error {
public:
  EOrlithZlibError() : std::runtime_error(OrlithMsg::kZlibError) {}
};

// A picture that ends early: "Stream read error".
class EOrlithReadError : public std::runtime_error {
public:
  EOrlithReadError() : std::runtime_error(OrlithMsg::kStreamRead) {}
};

// Width, height, format and rows of a decoded picture. Rows are top first and
// stored back to back: Width bytes per row for 8-bit pictures, 3 x Width bytes
// (blue, green, red) for 24-bit ones.
class TOrlithBitmap {
public:
  // The decoders refuse pictures with more pixels than this: sizes come from
  // the file, and a forged size must not make them allocate gigabytes.
  static constexpr uint64_t kMaxPixels = uint64_t{1} << 24;

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  int BitsPerPixel() const { return m_bitsPerPixel; }
  bool Indexed() const { return m_bitsPerPixel == 8; }
  bool Empty() const { return m_width == 0 || m_height == 0; }
  size_t RowBytes() const { return static_cast<size_t>(m_width) * (m_bitsPerPixel / 8); }

  // Sets format and size with zero-filled rows; raises "Invalid ... Image"
  // (the given message) for a zero, negative or absurd size.
  void SetFormat(int bitsPerPixel, int64_t width, int64_t height, const char* invalidMessage);
  uint8_t* ScanLine(int y) { return m_pixels.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* ScanLine(int y) const {
    return m_pixels.data() + static_cast<size_t>(y) * RowBytes();
  }
  const std::vector<uint8_t>& Pixels() const { return m_pixels; }

  // 256 entries of red, green, blue; meaningful for 8-bit pictures.
  std::array<uint8_t, 768> Palette{};

private:
  std::vector<uint8_t> m_pixels;
  int32_t m_width = 0, m_height = 0;
  int m_bitsPerPixel = 8;
};

// Bounds-checked reading of a picture held in memory; running past the end
// raises "Stream read error".
class TOrlithByteReader {
public:
  TOrlithByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  size_t Position() const { return m_position; }
  size_t Remaining() const { return m_size - m_position; }
  const uint8_t* Take(size_t n);
  void Skip(size_t n) { Take(n); }
  uint8_t Byte() { return *Take(1); }
  uint16_t Le16();
  uint32_t Le32();
  uint32_t Be32();

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

// Chooses the reader by the first bytes (PNG signature, "XYZ1", else BMP),
// never by the name; raises "A bitmap is empty" for an empty result.
TOrlithBitmap DecodePicture(const uint8_t* data, size_t size);
TOrlithBitmap DecodePicture(const std::vector<uint8_t>& bytes);
// Reads the whole file first; a file that cannot be read raises EOrlithFileError.
TOrlithBitmap DecodePictureFile(const std::string& path);
std::vector<uint8_t> ReadPictureFile(const std::string& path);
