// Reader of PNG pictures, row by row through two row buffers, chunk by chunk.
#include "device/OrlithPng.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "device/OrlithBitmap.h"
#include "device/OrlithZlib.h"

namespace {

constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

[[noreturn]] void Invalid() { throw EOrlithInvalidGraphic(OrlithMsg::kInvalidPng); }

uint8_t Paeth(int left, int up, int upLeft) {
  const int estimate = left + up - upLeft;
  const int dl = std::abs(estimate - left), du = std::abs(estimate - up);
  const int dul = std::abs(estimate - upLeft);
  if (dl <= du && dl <= dul) return static_cast<uint8_t>(left);
  return static_cast<uint8_t>(du <= dul ? up : upLeft);
}

// Undoes the filter of row (filter byte first) against prior (zeros before
// the first row); refuses filter types beyond the standard five.
void Unfilter(uint8_t* row, const uint8_t* prior, size_t length, size_t bpp) {
  uint8_t* x = row + 1;
  const uint8_t* up = prior + 1;
  switch (row[0]) {
  case 0: break;
  case 1:
    for (size_t i = bpp; i < length; ++i) x[i] = static_cast<uint8_t>(x[i] + x[i - bpp]);
    break;
  case 2:
    for (size_t i = 0; i < length; ++i) x[i] = static_cast<uint8_t>(x[i] + up[i]);
    break;
  case 3:
    for (size_t i = 0; i < length; ++i) {
      const int left = i >= bpp ? x[i - bpp] : 0;
      x[i] = static_cast<uint8_t>(x[i] + (left + up[i]) / 2);
    }
    break;
  case 4:
    for (size_t i = 0; i < length; ++i) {
      const int left = i >= bpp ? x[i - bpp] : 0;
      const int upLeft = i >= bpp ? up[i - bpp] : 0;
      x[i] = static_cast<uint8_t>(x[i] + Paeth(left, up[i], upLeft));
    }
    break;
  default: Invalid();
  }
}

class TPngReader {
public:
  TPngReader(TOrlithBitmap& bitmap, const uint8_t* data, size_t size)
      : m_bitmap(bitmap), m_reader(data, size) {}

  void Read() {
    if (std::memcmp(m_reader.Take(8), kSignature, 8) != 0) Invalid();
    for (;;) {
      const uint32_t length = m_reader.Be32();
      const uint8_t* type = m_reader.Take(4);
      if (std::memcmp(type, "IHDR", 4) == 0) {
        ReadHeader(length);
      } else if (std::memcmp(type, "PLTE", 4) == 0) {
        ReadPalette(length);
      } else if (std::memcmp(type, "IDAT", 4) == 0) {
        ReadImageData(length);
      } else if (std::memcmp(type, "IEND", 4) == 0) {
        if (length != 0) Invalid();
        m_reader.Skip(4);
        return;
      } else {
        m_reader.Skip(length);
      }
      m_reader.Skip(4);  // Check value, not verified.
    }
  }

private:
  void ReadHeader(uint32_t length) {
    // A header of any other length, or a second one, would leave the row
    // buffers out of step with the picture.
    if (length != 13 || m_haveHeader) Invalid();
    const uint32_t width = m_reader.Be32();
    const uint32_t height = m_reader.Be32();
    const uint8_t depth = m_reader.Byte();
    const uint8_t colourType = m_reader.Byte();
    m_reader.Skip(2);  // Compression and filter method: ignored.
    const uint8_t interlace = m_reader.Byte();
    if ((colourType != 2 && colourType != 3) || depth != 8 || interlace != 0)
      throw EOrlithInvalidGraphic(OrlithMsg::kUnsupportedPng);
    m_bpp = colourType == 3 ? 1 : 3;
    m_bitmap.SetFormat(static_cast<int>(m_bpp * 8), width, height, OrlithMsg::kInvalidPng);
    m_rowLength = m_bitmap.RowBytes();
    m_current.assign(m_rowLength + 1, 0);
    m_previous.assign(m_rowLength + 1, 0);
    m_haveHeader = true;
  }

  void ReadPalette(uint32_t length) {
    if (length > 768) Invalid();
    m_bitmap.Palette.fill(0);
    std::memcpy(m_bitmap.Palette.data(), m_reader.Take(length), length);
  }

  // Feeds one IDAT chunk to the inflater and decodes the rows it completes;
  // a row that needs more data pulls in the following IDAT chunks.
  void ReadImageData(uint32_t length) {
    if (!m_haveHeader) Invalid();
    m_inflater.SetInput(m_reader.Take(length), length);
    for (; m_nextRow < m_bitmap.Height(); ++m_nextRow) {
      if (m_inflater.InputLeft() == 0) return;
      size_t filled = 0;
      for (;;) {
        size_t written = 0;
        m_inflater.Inflate(m_current.data() + filled, m_current.size() - filled, written, false);
        filled += written;
        if (filled == m_current.size()) break;
        m_reader.Skip(4);
        const uint32_t nextLength = m_reader.Be32();
        if (std::memcmp(m_reader.Take(4), "IDAT", 4) != 0) Invalid();
        m_inflater.SetInput(m_reader.Take(nextLength), nextLength);
      }
      Unfilter(m_current.data(), m_previous.data(), m_rowLength, m_bpp);
      uint8_t* target = m_bitmap.ScanLine(m_nextRow);
      std::memcpy(target, m_current.data() + 1, m_rowLength);
      if (m_bpp == 3)
        for (size_t i = 0; i + 2 < m_rowLength; i += 3) std::swap(target[i], target[i + 2]);
      m_current.swap(m_previous);
    }
  }

  TOrlithBitmap& m_bitmap;
  TOrlithByteReader m_reader;
  TOrlithInflater m_inflater;
  bool m_haveHeader = false;
  size_t m_bpp = 1, m_rowLength = 0;
  int m_nextRow = 0;
  std::vector<uint8_t> m_current, m_previous;
};

}  // namespace

void ReadPng(TOrlithBitmap& bitmap, const uint8_t* data, size_t size) {
  TPngReader(bitmap, data, size).Read();
}
