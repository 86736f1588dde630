// The zlib inflater the picture readers share.
#include "device/OrlithZlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "device/OrlithBitmap.h"

struct TOrlithInflater::TState {
  // Value-initialised so zalloc, zfree and opaque are null, which inflateInit takes as zlib's
  // default allocator.
  z_stream stream{};
};

TOrlithInflater::TOrlithInflater() : m_state(std::make_unique<TState>()) {
  // A throw here skips the destructor, so inflateEnd only ever runs on a stream that was set up.
  if (inflateInit(&m_state->stream) != Z_OK) throw EOrlithZlibError();
}

TOrlithInflater::~TOrlithInflater() { inflateEnd(&m_state->stream); }

// The const_cast is needed only because zlib's next_in is non-const; inflate only reads the input.
void TOrlithInflater::SetInput(const uint8_t* data, size_t size) {
  // Picture data is far below 4 GiB; zlib counts input in 32 bits.
  m_state->stream.next_in = const_cast<Bytef*>(data);
  m_state->stream.avail_in =
      static_cast<uInt>(std::min<size_t>(size, std::numeric_limits<uInt>::max()));
}

size_t TOrlithInflater::InputLeft() const { return m_state->stream.avail_in; }

int TOrlithInflater::Inflate(uint8_t* output, size_t size, size_t& written, bool finish) {
  z_stream& s = m_state->stream;
  s.next_out = output;
  s.avail_out = static_cast<uInt>(std::min<size_t>(size, std::numeric_limits<uInt>::max()));
  const uInt before = s.avail_out;
  const int result = inflate(&s, finish ? Z_FINISH : Z_NO_FLUSH);
  // The bytes produced are the drop in avail_out: asking for 64768 bytes and ending with 0 left
  // gives written 64768.
  written = before - s.avail_out;
  return result;
}
