// Writing PNG files: 8-bit palette pictures and RGB pictures (from RGB888 or
// from the board's RGB565).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TOrlithBoard;

// A PNG that cannot be encoded or written.
class EPngWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// width x height indices, rows back to back, and all 256 palette entries as
// red, green, blue: written as an 8-bit palette PNG with the same indices.
std::vector<uint8_t> EncodePalettePng(int width, int height, const uint8_t* indices,
                                      const std::array<uint8_t, 768>& palette);
// width x height pixels of red, green, blue, rows back to back.
std::vector<uint8_t> EncodeRgbPng(int width, int height, const uint8_t* rgb);
// RGB565 pixels with pitch pixels from one row to the next; each 5- or 6-bit
// channel is widened to 8 bits by repeating its top bits.
std::vector<uint8_t> EncodeRgb565Png(int width, int height, const uint16_t* pixels, size_t pitch);
std::vector<uint8_t> EncodeBoardPng(const TOrlithBoard& board);

// The same, written to a file; raise EPngWriteError naming the file on failure.
void WritePalettePng(const std::string& path, int width, int height, const uint8_t* indices,
                     const std::array<uint8_t, 768>& palette);
void WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb);
void WriteRgb565Png(const std::string& path, int width, int height, const uint16_t* pixels,
                    size_t pitch);
void WriteBoardPng(const std::string& path, const TOrlithBoard& board);
