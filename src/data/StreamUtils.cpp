// Byte streams and the compressed integers and strings of the record format.
#include "data/StreamUtils.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "device/OrlithFileRead.h"

EStreamReadError::EStreamReadError() : std::runtime_error("Stream read error") {}

TMemoryStream::TMemoryStream(std::vector<uint8_t> bytes)
    : m_bytes(std::move(bytes)), m_limit(m_bytes.size()) {}

TMemoryStream TMemoryStream::FromFile(const std::string& path) {
  return TMemoryStream(ReadRegularFile(path, OrlithFileCap::kDataFile));
}

// The check against the limit comes before any copy, so a read either takes all n bytes or none. A
// zero-length read skips memcpy and leaves the position unchanged.
void TMemoryStream::ReadExact(void* destination, size_t n) {
  if (n > Remaining()) throw EStreamReadError();
  if (n) std::memcpy(destination, m_bytes.data() + m_position, n);
  m_position += n;
}

uint8_t TMemoryStream::ReadByte() {
  // Compares with the limit, not the buffer size, so an enclosing TStreamLimit also bounds single
  // bytes.
  if (m_position >= m_limit) throw EStreamReadError();
  return m_bytes[m_position++];
}

// Writes ignore the limit and may overwrite bytes in the middle. Afterwards the limit is reset to
// the stream's end.
void TMemoryStream::Write(const void* source, size_t n) {
  if (n == 0) return;
  const size_t end = m_position + n;
  if (end > m_bytes.size()) m_bytes.resize(end);
  std::memcpy(m_bytes.data() + m_position, source, n);
  m_position = end;
  m_limit = m_bytes.size();
}

void TMemoryStream::WriteByte(uint8_t value) {
  // Appending at the end skips Write's resize and copy.
  if (m_position == m_bytes.size()) {
    m_bytes.push_back(value);
    ++m_position;
    m_limit = m_bytes.size();
  } else {
    Write(&value, 1);
  }
}

void TMemoryStream::Clear() {
  m_bytes.clear();
  m_position = 0;
  m_limit = 0;
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
  std::vector<uint8_t> bytes = std::move(m_bytes);
  // Resets position and limit, so the stream is left empty and usable.
  Clear();
  return bytes;
}

// The check uses the current Remaining, so nested limits can only narrow. For example, at position
// 10 with limit 50, a length of 30 sets the limit to 40, and a length of 45 throws.
TStreamLimit::TStreamLimit(TMemoryStream& stream, size_t length)
    : m_stream(stream), m_previous(stream.m_limit) {
  if (length > stream.Remaining()) throw EStreamReadError();
  stream.m_limit = stream.m_position + length;
}

// Each byte shifts the value left by 7 bits. For example, 0x82 0x2C gives 2*128 + 44 = 300.
int32_t ReadBer(TMemoryStream& stream) {
  uint32_t value = 0;
  uint8_t byte;
  do {
    byte = stream.ReadByte();
    value = (value << 7) + (byte & 0x7F);
  } while (byte & 0x80);
  return int32_t(value);
}

// The result is one more than the index of the highest nonzero 7-bit group. For 300, v >> 7 is
// nonzero and v >> 14 is zero, giving 2. A negative value has bit 31 set, so v >> 28 is nonzero
// and the result is 5.
int BerSize(int32_t value) {
  const uint32_t v = uint32_t(value);
  int size = 1;
  for (int shift = 7; shift <= 28; shift += 7)
    if (v >> shift) size = shift / 7 + 1;
  return size;
}

void WriteBer(TMemoryStream& stream, int32_t value, bool withLength) {
  const uint32_t v = uint32_t(value);
  const int size = BerSize(value);
  // Six bytes: the optional length byte plus at most five groups.
  uint8_t bytes[6];
  int n = 0;
  if (withLength) bytes[n++] = uint8_t(size);
  // Groups go highest first. For example, 300 becomes 0x82 0x2C, or 0x02 0x82 0x2C with the length
  // byte.
  for (int i = size - 1; i >= 0; --i) {
    uint8_t group = uint8_t((v >> (7 * i)) & 0x7F);
    if (i) group |= 0x80;
    bytes[n++] = group;
  }
  stream.Write(bytes, size_t(n));
}

size_t ReadBerLength(TMemoryStream& stream) {
  const int32_t length = ReadBer(stream);
  // A negative result comes only from a five-byte form whose top bit is set.
  if (length < 0) throw EStreamReadError();
  return size_t(length);
}

std::string ReadBerString(TMemoryStream& stream) {
  const size_t length = ReadBerLength(stream);
  // The length is checked before the string is allocated, so a huge length throws without
  // allocating.
  if (length > stream.Remaining()) throw EStreamReadError();
  std::string text(length, '\0');
  stream.ReadExact(text.data(), length);
  return text;
}

void WriteBerString(TMemoryStream& stream, const std::string& text) {
  // The length is written without its own length byte, which is the form ReadBerString expects.
  WriteBer(stream, int32_t(text.size()), false);
  stream.Write(text.data(), text.size());
}
