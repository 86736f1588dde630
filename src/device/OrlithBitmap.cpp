// Decoded pictures, bounded reading of picture bytes, and the choice of
// decoder by content.
#include "device/OrlithBitmap.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "device/OrlithBmp.h"
#include "device/OrlithPng.h"
#include "device/OrlithXyz.h"

void TOrlithBitmap::SetFormat(int bitsPerPixel, int64_t width, int64_t height,
                              const char* invalidMessage) {
  // A picture without pixels is empty, whichever reader found it.
  if (width == 0 || height == 0) throw EOrlithInvalidGraphic(OrlithMsg::kBitmapEmpty);
  // Sizes come from the file: checked in 64 bits before anything is allocated.
  if (width < 0 || height <= 0 || static_cast<uint64_t>(width) > kMaxPixels ||
      static_cast<uint64_t>(height) > kMaxPixels ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels)
    throw EOrlithInvalidGraphic(invalidMessage);
  // Rows are zero-filled at bitsPerPixel / 8 bytes a pixel: a 24-bit 100 x 50 picture gets 100 x
  // 50 x 3 = 15000 bytes, and kMaxPixels keeps a 24-bit one under 48 MiB.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) *
                              static_cast<size_t>(bitsPerPixel / 8));
  // Members change only after the checks and the allocation succeed, so a throw leaves the
  // previous picture whole.
  m_pixels.swap(pixels);
  m_width = static_cast<int32_t>(width);
  m_height = static_cast<int32_t>(height);
  m_bitsPerPixel = bitsPerPixel;
}

const uint8_t* TOrlithByteReader::Take(size_t n) {
  // Compares n with what remains instead of adding it to the position, so a huge n cannot wrap
  // around; m_position never passes m_size.
  if (n > m_size - m_position) throw EOrlithReadError();
  const uint8_t* p = m_data + m_position;
  m_position += n;
  return p;
}

uint16_t TOrlithByteReader::Le16() {
  const uint8_t* p = Take(2);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t TOrlithByteReader::Le32() {
  const uint8_t* p = Take(4);
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t TOrlithByteReader::Be32() {
  // Most significant byte first: bytes 00 00 01 00 give 256.
  const uint8_t* p = Take(4);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

TOrlithBitmap DecodePicture(const uint8_t* data, size_t size) {
  TOrlithByteReader probe(data, size);
  // Input under four bytes raises the read error here; the probe only looks, and each reader is
  // handed the whole buffer from its start.
  const uint8_t* head = probe.Take(4);
  TOrlithBitmap bitmap;
  if (head[0] == 137 && std::memcmp(head + 1, "PNG", 3) == 0) ReadPng(bitmap, data, size);
  else if (std::memcmp(head, "XYZ1", 4) == 0) ReadXyz(bitmap, data, size);
  else ReadBmp(bitmap, data, size);
  // A reader that returns without calling SetFormat leaves a 0 x 0 bitmap, which is caught here.
  if (bitmap.Empty()) throw EOrlithInvalidGraphic(OrlithMsg::kBitmapEmpty);
  return bitmap;
}

TOrlithBitmap DecodePicture(const std::vector<uint8_t>& bytes) {
  return DecodePicture(bytes.data(), bytes.size());
}

std::vector<uint8_t> ReadPictureFile(const std::string& path) {
  return ReadRegularFile(path, OrlithFileCap::kPicture);
}

TOrlithBitmap DecodePictureFile(const std::string& path) {
  return DecodePicture(ReadPictureFile(path));
}
