// Byte streams and the compressed integers and strings of the record format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Raised when a read runs past the end of the stream or of the record that
// encloses it. Its message is the fixed "Stream read error".
class EStreamReadError : public std::runtime_error {
public:
  EStreamReadError();
};

// A growable, seekable byte stream held in memory. Data files are read whole
// into one of these and parsed there.
//
// Reads are bounded by a limit (the stream's end unless a TStreamLimit narrows
// it): a read that would pass it raises EStreamReadError before anything is
// allocated for it, so a length taken from a file can never make the reader
// allocate or walk beyond the record that holds it.
class TMemoryStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes);

  // Reads a whole file; raises EOrlithFileError with the reason when it is not
  // a regular file, is larger than any data file can be, or cannot be read.
  static TMemoryStream FromFile(const std::string& path);

  size_t Size() const { return m_bytes.size(); }
  size_t Position() const { return m_position; }
  void Seek(size_t position) { m_position = position; }
  // Bytes left before the current read limit (0 when the position is past it).
  size_t Remaining() const { return m_position < m_limit ? m_limit - m_position : 0; }
  size_t Limit() const { return m_limit; }

  // Exact reads: all n bytes or EStreamReadError.
  void ReadExact(void* destination, size_t n);
  uint8_t ReadByte();

  // Writes at the position, growing the stream; the read limit follows the end.
  void Write(const void* source, size_t n);
  void WriteByte(uint8_t value);

  void Clear();
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::vector<uint8_t> TakeBytes();

private:
  friend class TStreamLimit;
  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
  size_t m_limit = 0;
};

// Narrows a stream's read limit to `length` bytes from the current position for
// its lifetime. Raises EStreamReadError when those bytes pass the current limit.
class TStreamLimit {
public:
  TStreamLimit(TMemoryStream& stream, size_t length);
  ~TStreamLimit() { m_stream.m_limit = m_previous; }
  TStreamLimit(const TStreamLimit&) = delete;
  TStreamLimit& operator=(const TStreamLimit&) = delete;

private:
  TMemoryStream& m_stream;
  size_t m_previous;
};

// Compressed integer: big-endian 7-bit groups, bit 7 set on every byte but the
// last. Negative values always take five bytes.
int32_t ReadBer(TMemoryStream& stream);
// With `withLength` a byte holding the encoding's length (1 to 5) comes first:
// the form of an integer chunk's length and payload.
void WriteBer(TMemoryStream& stream, int32_t value, bool withLength);
// Number of bytes of the compressed form of value.
int BerSize(int32_t value);
// A length read from a file: a compressed integer that must not be negative.
size_t ReadBerLength(TMemoryStream& stream);

// Compressed length followed by that many bytes, in the game's code page.
std::string ReadBerString(TMemoryStream& stream);
void WriteBerString(TMemoryStream& stream, const std::string& text);
