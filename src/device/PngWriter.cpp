// Writing PNG files through libpng.
#include "device/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <memory>

#include "device/OrlithSheet.h"

namespace {

constexpr const char* kEncodeFailed = "Cannot encode PNG image";

// This is libpng's write callback: the io pointer is the vector given to png_set_write_fn, so the
// whole PNG gathers in memory.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Everything libpng needs lives in plain locals here, so that its error jump
// back to this frame skips no destructor. rowAt(y) yields row y in the PNG's
// own layout.
bool EncodeRows(std::vector<uint8_t>& out, int width, int height, int colourType,
                const png_color* palette, const std::function<const uint8_t*(int)>& rowAt) {
  // With null error functions, libpng reports errors by jumping to png_jmpbuf, which the setjmp
  // below catches.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns zero on the first pass and nonzero when libpng jumps back after an error; in
  // that case, or with no info struct, both structs are destroyed and false is returned.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, &AppendBytes, &NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A palette always gets 256 entries, so every index from 0 to 255 is valid.
  if (palette) png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  // Rows are requested in order from 0 to height - 1, and each is written before the next request,
  // which lets a rowAt reuse one buffer.
  for (int y = 0; y < height; ++y) png_write_row(png, rowAt(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<uint8_t> Encode(int width, int height, int colourType, const png_color* palette,
                            const std::function<const uint8_t*(int)>& rowAt) {
  // Empty or negative sizes are refused before libpng is involved.
  if (width <= 0 || height <= 0) throw EPngWriteError(kEncodeFailed);
  std::vector<uint8_t> out;
  if (!EncodeRows(out, width, height, colourType, palette, rowAt))
    throw EPngWriteError(kEncodeFailed);
  return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string message = "Cannot write file \"" + path + "\"";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    throw EPngWriteError(message);
  // The file is released before closing, so a failing close raises the same error; the unique_ptr
  // then no longer owns it.
  if (std::fclose(file.release()) != 0) throw EPngWriteError(message);
}

}  // namespace

std::vector<uint8_t> EncodePalettePng(int width, int height, const uint8_t* indices,
                                      const std::array<uint8_t, 768>& palette) {
  png_color colours[256];
  // Entry i takes bytes 3i, 3i + 1 and 3i + 2, so entry 2 comes from bytes 6, 7 and 8.
  for (int i = 0; i < 256; ++i)
    colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
  return Encode(width, height, PNG_COLOR_TYPE_PALETTE, colours,
                [&](int y) { return indices + static_cast<size_t>(y) * width; });
}

std::vector<uint8_t> EncodeRgbPng(int width, int height, const uint8_t* rgb) {
  // Row y starts y * width * 3 bytes in: with width 100, row 5 starts at 1500.
  return Encode(width, height, PNG_COLOR_TYPE_RGB, nullptr,
                [&](int y) { return rgb + static_cast<size_t>(y) * width * 3; });
}

std::vector<uint8_t> EncodeRgb565Png(int width, int height, const uint16_t* pixels, size_t pitch) {
  // One row buffer serves every row, and pitch counts uint16_t pixels; the clamp keeps the buffer
  // size valid for a negative width, which Encode then rejects.
  std::vector<uint8_t> row(static_cast<size_t>(std::max(width, 0)) * 3);
  return Encode(width, height, PNG_COLOR_TYPE_RGB, nullptr, [&](int y) {
    const uint16_t* from = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      // Red is the top 5 bits, green the middle 6 and blue the low 5, so 0xF800 gives red 31,
      // green 0, blue 0.
      row[x * 3] = Widen5(from[x] >> 11);
      row[x * 3 + 1] = Widen6((from[x] >> 5) & 63);
      row[x * 3 + 2] = Widen5(from[x] & 31);
    }
    return static_cast<const uint8_t*>(row.data());
  });
}

std::vector<uint8_t> EncodeBoardPng(const TOrlithBoard& board) {
  // The board's rows are packed, so the pitch equals its width.
  return EncodeRgb565Png(board.Width(), board.Height(), board.Pixels(),
                         static_cast<size_t>(board.Width()));
}

void WritePalettePng(const std::string& path, int width, int height, const uint8_t* indices,
                     const std::array<uint8_t, 768>& palette) {
  // Encoding finishes in memory before the file is opened, so an encoding failure leaves no file
  // behind.
  WriteFile(path, EncodePalettePng(width, height, indices, palette));
}

void WriteRgbPng(const std::string& path, int width, int height, const uint8_t* rgb) {
  WriteFile(path, EncodeRgbPng(width, height, rgb));
}

void WriteRgb565Png(const std::string& path, int width, int height, const uint16_t* pixels,
                    size_t pitch) {
  WriteFile(path, EncodeRgb565Png(width, height, pixels, pitch));
}

void WriteBoardPng(const std::string& path, const TOrlithBoard& board) {
  WriteFile(path, EncodeBoardPng(board));
}
