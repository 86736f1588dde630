// Reader of Windows bitmaps (BMP).
#include "device/OrlithBmp.h"

#include <algorithm>
#include <cstring>

#include "device/OrlithBitmap.h"

namespace {

[[noreturn]] void Invalid() { throw EOrlithInvalidGraphic(OrlithMsg::kInvalidBitmap); }

// The two compression codes accepted. A 12-byte header has no compression field, so it keeps
// kPlain.
constexpr uint32_t kPlain = 0, kRle8 = 1;

// Run-length encoded 8-bit rows, bottom row first; escapes end a row, end the
// picture or skip ahead. Runs that leave the picture are cut off.
void DecodeRle8(TOrlithBitmap& bitmap, TOrlithByteReader& reader, bool topDown) {
  const int64_t width = bitmap.Width(), height = bitmap.Height();
  // Both counters are 64-bit because deltas add up to 255 per escape. put drops any pixel that
  // lands outside the picture but still advances x.
  int64_t x = 0, line = 0;  // Deltas may push far past the picture.
  auto put = [&](uint8_t index) {
    if (x < width && line < height)
      bitmap.ScanLine(static_cast<int>(topDown ? line : height - 1 - line))[x] = index;
    ++x;
  };
  while (line < height) {
    const uint8_t count = reader.Byte();
    const uint8_t value = reader.Byte();
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(value);
    } else if (value == 0) {
      x = 0;
      ++line;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      x += reader.Byte();
      line += reader.Byte();
    } else {
      // An absolute run of value literal indices, padded to an even byte count. For example, 3
      // indices take 4 bytes.
      const uint8_t* run = reader.Take(value);
      for (int i = 0; i < value; ++i) put(run[i]);
      if (value & 1) reader.Skip(1);
    }
  }
}

}  // namespace

void ReadBmp(TOrlithBitmap& bitmap, const uint8_t* data, size_t size) {
  TOrlithByteReader reader(data, size);
  if (size < 2 || data[0] != 'B' || data[1] != 'M') Invalid();
  reader.Skip(10);
  const uint32_t pixelOffset = reader.Le32();
  const uint32_t headerSize = reader.Le32();
  int64_t width, height;
  unsigned bits;
  uint32_t compression = kPlain, colours = 0;
  size_t entrySize = 4;
  // A 12-byte core header has 16-bit sizes and 3-byte palette entries. A header of 40 or more
  // bytes has 32-bit signed sizes and 4-byte entries.
  if (headerSize == 12) {
    width = reader.Le16();
    height = static_cast<int16_t>(reader.Le16());
    reader.Skip(2);
    bits = reader.Le16();
    entrySize = 3;
  } else if (headerSize >= 40) {
    width = static_cast<int32_t>(reader.Le32());
    height = static_cast<int32_t>(reader.Le32());
    reader.Skip(2);
    bits = reader.Le16();
    compression = reader.Le32();
    reader.Skip(12);
    colours = reader.Le32();
    // The header size counts its own 4-byte field, so 36 bytes have been read here and the rest
    // are skipped.
    reader.Skip(headerSize - 36);
  } else {
    Invalid();
  }
  // A negative height means the rows are stored top row first.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  const bool indexed = bits == 8 && (compression == kPlain || compression == kRle8);
  const bool truecolour = (bits == 24 || bits == 32) && compression == kPlain;
  if (!indexed && !truecolour) throw EOrlithInvalidGraphic(OrlithMsg::kFormatIllegal);
  bitmap.SetFormat(indexed ? 8 : 24, width, height, OrlithMsg::kInvalidBitmap);

  if (indexed) {
    // Zero means a full 256-entry palette. Larger counts are capped at 256.
    const size_t count = colours == 0 ? 256 : std::min<uint32_t>(colours, 256);
    const uint8_t* entries = reader.Take(count * entrySize);
    for (size_t i = 0; i < count; ++i) {
      // File entries are blue, green, red. The palette stores them red, green, blue.
      bitmap.Palette[i * 3] = entries[i * entrySize + 2];
      bitmap.Palette[i * 3 + 1] = entries[i * entrySize + 1];
      bitmap.Palette[i * 3 + 2] = entries[i * entrySize];
    }
  }
  // Pixel data is found from pixelOffset, counted from the file start, not from where the palette
  // ended.
  if (pixelOffset > size) throw EOrlithReadError();
  TOrlithByteReader pixels(data + pixelOffset, size - pixelOffset);
  if (indexed && compression == kRle8) {
    DecodeRle8(bitmap, pixels, topDown);
    return;
  }
  const size_t bytesPerPixel = bits / 8;
  // Rows are padded to 4 bytes. For example, width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16
  // bytes.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  for (int64_t line = 0; line < height; ++line) {
    const uint8_t* from = pixels.Take(stride);
    uint8_t* to = bitmap.ScanLine(static_cast<int>(topDown ? line : height - 1 - line));
    if (indexed) {
      std::memcpy(to, from, static_cast<size_t>(width));
      continue;
    }
    // A 32-bit pixel keeps its first three bytes in stored order and drops the fourth.
    for (int64_t x = 0; x < width; ++x) std::memcpy(to + x * 3, from + x * bytesPerPixel, 3);
  }
}
