// The movie reader: an AVI file's first video stream as RGB565 pictures, frame by frame,
// and its sound track as decoded wave sound.
#include "device/OrlithAvi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A damaged header cannot make the reader hold more than this many frame and sound
// chunk positions (a day of pictures at 48 frames a second) ...
constexpr size_t kMaxChunks = size_t(1) << 22;
// ... or more sound than this (twelve minutes of CD sound); the rest is cut off.
constexpr uint64_t kMaxSoundBytes = uint64_t(128) << 20;
// Stream headers and formats are small; longer ones are read only this far.
constexpr uint32_t kMaxHeaderBytes = 64 * 1024;
// 'rec ' lists group a frame's chunks; deeper nesting is not followed.
constexpr int kMaxListDepth = 4;

constexpr uint32_t kUncompressed = 0, kRle8 = 1, kBitFields = 3;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
bool Is(const uint8_t* p, const char* code) { return std::memcmp(p, code, 4) == 0; }
uint32_t FourCc(const char* code) { return Le32(reinterpret_cast<const uint8_t*>(code)); }

uint16_t Rgb565(unsigned red, unsigned green, unsigned blue) {
  return uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// floor(a x b / c) without overflow; c is never 0.
uint64_t MulDiv(uint64_t a, uint64_t b, uint64_t c) {
  return uint64_t((unsigned __int128)a * b / c);
}
uint64_t MulDivUp(uint64_t a, uint64_t b, uint64_t c) {
  return uint64_t(((unsigned __int128)a * b + c - 1) / c);
}

[[noreturn]] void Fail(const char* code) { throw EOrlithAviError(code); }

class TFileSource final : public TOrlithAviSource {
public:
  explicit TFileSource(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (m_fd < 0) throw EOrlithAviError(std::strerror(errno));
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      const int error = S_ISDIR(status.st_mode) ? EISDIR : errno ? errno : EINVAL;
      ::close(m_fd);
      throw EOrlithAviError(std::strerror(error));
    }
    m_size = uint64_t(status.st_size);
  }
  ~TFileSource() override { ::close(m_fd); }
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;

  uint64_t Size() const override { return m_size; }
  bool Read(uint64_t offset, void* destination, size_t count) override {
    auto* out = static_cast<uint8_t*>(destination);
    while (count > 0) {
      const ssize_t got = ::pread(m_fd, out, count, off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      offset += uint64_t(got);
      count -= size_t(got);
    }
    return true;
  }

private:
  int m_fd;
  uint64_t m_size = 0;
};

class TMemorySource final : public TOrlithAviSource {
public:
  explicit TMemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  uint64_t Size() const override { return m_bytes.size(); }
  bool Read(uint64_t offset, void* destination, size_t count) override {
    if (offset > m_bytes.size() || count > m_bytes.size() - offset) return false;
    std::memcpy(destination, m_bytes.data() + offset, count);
    return true;
  }

private:
  std::vector<uint8_t> m_bytes;
};

// One chunk of a list: its code, where its body starts, its size as far as it lies
// inside the list, and whether the size it claims runs past the list.
struct TChunkHeader {
  uint8_t Code[4];
  uint64_t Body;
  uint64_t Size;
  bool Cut;
};

// Calls visit for each chunk of [offset, end) until visit returns false, a chunk runs
// past the end or a header cannot be read. Chunks are padded to even sizes.
template <class TVisit>
void ForEachChunk(TOrlithAviSource& source, uint64_t offset, uint64_t end, TVisit visit) {
  while (offset + 8 <= end) {
    uint8_t head[8];
    if (!source.Read(offset, head, 8)) return;
    TChunkHeader chunk;
    std::memcpy(chunk.Code, head, 4);
    chunk.Body = offset + 8;
    const uint64_t size = Le32(head + 4);
    chunk.Cut = size > end - chunk.Body;
    chunk.Size = chunk.Cut ? end - chunk.Body : size;
    if (!visit(chunk) || chunk.Cut) return;
    offset = chunk.Body + size + (size & 1);
  }
}

// The first bytes of a chunk, at most limit of them.
std::vector<uint8_t> ReadBody(TOrlithAviSource& source, const TChunkHeader& chunk, uint32_t limit) {
  std::vector<uint8_t> body(size_t(std::min<uint64_t>(chunk.Size, limit)));
  if (!source.Read(chunk.Body, body.data(), body.size())) Fail(EOrlithAviError::kInvalidFileFormat);
  return body;
}

bool ListKind(TOrlithAviSource& source, const TChunkHeader& chunk, const char* kind) {
  uint8_t code[4];
  return Is(chunk.Code, "LIST") && chunk.Size >= 4 && source.Read(chunk.Body, code, 4) && Is(code, kind);
}

// Chunk codes of the movie list: two digits of the stream number, then the kind.
int StreamOf(const uint8_t* code) {
  if (code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9') return -1;
  return (code[0] - '0') * 10 + (code[1] - '0');
}


}  // namespace

std::unique_ptr<TOrlithAvi> TOrlithAvi::OpenFile(const std::string& path) {
  return std::make_unique<TOrlithAvi>(std::make_unique<TFileSource>(path));
}

std::unique_ptr<TOrlithAvi> TOrlithAvi::FromBytes(std::vector<uint8_t> bytes) {
  return std::make_unique<TOrlithAvi>(std::make_unique<TMemorySource>(std::move(bytes)));
}

TOrlithAvi::~TOrlithAvi() = default;

TOrlithAvi::TOrlithAvi(std::unique_ptr<TOrlithAviSource> source)
    : m_source(std::move(source)), m_palette(256, 0) {
  const uint64_t size = m_source->Size();
  uint8_t head[12];
  if (size < 12 || !m_source->Read(0, head, 12)) Fail(EOrlithAviError::kUnknownFileType);
  // MPEG program and video streams, and the RIFF wrapping of video CDs.
  const bool mpeg = head[0] == 0 && head[1] == 0 && head[2] == 1 && (head[3] == 0xBA || head[3] == 0xB3);
  if (mpeg || (Is(head, "RIFF") && Is(head + 8, "CDXA"))) Fail(EOrlithAviError::kUnsupportedStream);
  if (!Is(head, "RIFF") || !Is(head + 8, "AVI ")) Fail(EOrlithAviError::kUnknownFileType);
  // The first RIFF list holds the headers; files past a gigabyte go on in "AVIX" lists.
  bool haveHeaders = false;
  uint64_t riff = 0;
  while (riff + 12 <= size && m_source->Read(riff, head, 12) && Is(head, "RIFF")) {
    if (!Is(head + 8, riff == 0 ? "AVI " : "AVIX")) break;
    const uint64_t end = std::min<uint64_t>(riff + 8 + Le32(head + 4), size);
    ForEachChunk(*m_source, riff + 12, end, [&](const TChunkHeader& chunk) {
      if (!haveHeaders && ListKind(*m_source, chunk, "hdrl")) {
        if (chunk.Cut) Fail(EOrlithAviError::kInvalidFileFormat);
        ReadHeaders(chunk.Body + 4, chunk.Body + chunk.Size);
        haveHeaders = true;
      } else if (haveHeaders && ListKind(*m_source, chunk, "movi")) {
        IndexMovieList(chunk.Body + 4, chunk.Body + chunk.Size, 0);
      }
      return true;
    });
    riff = end + (end & 1);
  }
  if (!haveHeaders || m_videoStream < 0) Fail(EOrlithAviError::kInvalidFileFormat);
  if (m_soundStream >= 0) ReadSound();
  m_indices.assign(size_t(m_width) * m_height, 0);
  m_picture.assign(size_t(m_width) * m_height, m_palette[0]);
  if (m_form != TForm::Indexed && m_form != TForm::Rle8) std::fill(m_picture.begin(), m_picture.end(), 0);
}

void TOrlithAvi::ReadHeaders(uint64_t offset, uint64_t end) {
  int stream = 0;
  ForEachChunk(*m_source, offset, end, [&](const TChunkHeader& chunk) {
    if (Is(chunk.Code, "avih")) {
      const std::vector<uint8_t> main = ReadBody(*m_source, chunk, 4);
      if (main.size() == 4) m_microsecondsPerFrame = Le32(main.data());
    } else if (ListKind(*m_source, chunk, "strl")) {
      ReadStreamList(chunk.Body + 4, chunk.Body + chunk.Size, stream++);
    }
    return true;
  });
}

void TOrlithAvi::ReadStreamList(uint64_t offset, uint64_t end, int stream) {
  std::vector<uint8_t> header, format;
  bool haveFormat = false;
  ForEachChunk(*m_source, offset, end, [&](const TChunkHeader& chunk) {
    if (chunk.Cut) Fail(EOrlithAviError::kInvalidFileFormat);
    if (Is(chunk.Code, "strh") && header.empty()) {
      header = ReadBody(*m_source, chunk, kMaxHeaderBytes);
    } else if (Is(chunk.Code, "strf") && !haveFormat) {
      format = ReadBody(*m_source, chunk, kMaxHeaderBytes);
      haveFormat = true;
    }
    return true;
  });
  if (header.size() < 36) return;  // Not a stream this reader can place.
  if (Is(header.data(), "vids") && m_videoStream < 0) {
    if (!haveFormat) Fail(EOrlithAviError::kInvalidFileFormat);
    m_videoStream = stream;
    m_scale = Le32(header.data() + 20);
    m_rate = Le32(header.data() + 24);
    if (m_rate == 0 || m_scale == 0) {
      // Without a rate of its own the stream runs at the main header's frame time.
      m_rate = 1000000;
      m_scale = m_microsecondsPerFrame;
    }
    if (m_scale == 0) Fail(EOrlithAviError::kInvalidFileFormat);
    SetVideoFormat(format);
  } else if (Is(header.data(), "auds") && m_soundStream < 0 && format.size() >= 16) {
    m_soundStream = stream;
    m_soundFormat = std::move(format);
  }
}

void TOrlithAvi::SetVideoFormat(const std::vector<uint8_t>& format) {
  if (format.size() < 40) Fail(EOrlithAviError::kInvalidFileFormat);
  const uint32_t headerSize = Le32(format.data());
  const int32_t width = int32_t(Le32(format.data() + 4));
  const int32_t height = int32_t(Le32(format.data() + 8));
  const int bits = Le16(format.data() + 14);
  const uint32_t compression = Le32(format.data() + 16);
  const uint32_t colours = Le32(format.data() + 32);
  if (headerSize < 40 || width <= 0 || height == 0 || height == INT32_MIN)
    Fail(EOrlithAviError::kInvalidFileFormat);
  if (width > kMaxSide || std::abs(height) > kMaxSide) Fail(EOrlithAviError::kUnsupportedVideo);
  m_width = width;
  m_height = std::abs(height);
  m_bottomUp = height > 0;
  const bool plain = compression == kUncompressed || compression == FourCc("DIB ") ||
                     compression == FourCc("RGB ") || compression == FourCc("RAW ");
  if (plain && bits == 8) m_form = TForm::Indexed;
  else if (plain && bits == 16) m_form = TForm::Rgb555;
  else if (plain && bits == 24) m_form = TForm::Rgb24;
  else if (plain && bits == 32) m_form = TForm::Rgb32;
  else if (compression == kRle8 && bits == 8) m_form = TForm::Rle8;
  else if (compression == kBitFields && (bits == 16 || bits == 32)) m_form = bits == 16 ? TForm::Masked16 : TForm::Masked32;
  else Fail(EOrlithAviError::kNoDecompressor);
  if (m_form == TForm::Masked16 || m_form == TForm::Masked32) {
    // The three masks follow a plain header and sit inside the longer ones.
    if (format.size() < 52) Fail(EOrlithAviError::kInvalidFileFormat);
    for (int c = 0; c < 3; ++c) {
      const uint32_t mask = Le32(format.data() + 40 + 4 * c);
      if (mask == 0) Fail(EOrlithAviError::kInvalidFileFormat);
      m_maskShift[c] = std::countr_zero(mask);
      m_maskWidth[c] = std::bit_width(mask >> m_maskShift[c]);
      m_masks[c] = mask;
    }
  }
  if (m_form == TForm::Indexed || m_form == TForm::Rle8) {
    // The palette follows the header; entries it does not give stay black.
    const size_t available = headerSize < format.size() ? (format.size() - headerSize) / 4 : 0;
    const size_t count = std::min<size_t>({colours ? colours : 256, 256, available});
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* entry = format.data() + headerSize + 4 * i;
      m_palette[i] = Rgb565(entry[2], entry[1], entry[0]);
    }
  }
}

void TOrlithAvi::IndexMovieList(uint64_t offset, uint64_t end, int depth) {
  ForEachChunk(*m_source, offset, end, [&](const TChunkHeader& chunk) {
    if (ListKind(*m_source, chunk, "rec ")) {
      if (depth < kMaxListDepth) IndexMovieList(chunk.Body + 4, chunk.Body + chunk.Size, depth + 1);
      return true;
    }
    // A chunk cut off by the end of the file is not whole: it and the rest are dropped.
    if (chunk.Cut) return false;
    if (m_frames.size() + m_paletteChanges.size() + m_soundChunks.size() >= kMaxChunks) return false;
    const int stream = StreamOf(chunk.Code);
    const TChunk found{chunk.Body, uint32_t(chunk.Size)};
    if (stream == m_videoStream) {
      if ((chunk.Code[2] == 'd' && chunk.Code[3] == 'b') || (chunk.Code[2] == 'd' && chunk.Code[3] == 'c'))
        m_frames.push_back(found);
      else if (chunk.Code[2] == 'p' && chunk.Code[3] == 'c')
        m_paletteChanges.push_back({int64_t(m_frames.size()), found});
    } else if (stream == m_soundStream && chunk.Code[2] == 'w' && chunk.Code[3] == 'b') {
      m_soundChunks.push_back(found);
    }
    return true;
  });
}

void TOrlithAvi::ReadSound() {
  // The track becomes one wave file in memory: the stream's format, then its data.
  const uint32_t formatSize = uint32_t(m_soundFormat.size());
  uint64_t dataSize = 0;
  for (const TChunk& chunk : m_soundChunks) dataSize += chunk.Size;
  dataSize = std::min(dataSize, kMaxSoundBytes);
  std::vector<uint8_t> wave;
  wave.reserve(size_t(28 + formatSize + 1 + dataSize));
  const auto put32 = [&wave](uint32_t value) {
    for (int i = 0; i < 4; ++i) wave.push_back(uint8_t(value >> (8 * i)));
  };
  const auto putCode = [&wave](const char* code) { wave.insert(wave.end(), code, code + 4); };
  putCode("RIFF");
  put32(0);
  putCode("WAVE");
  putCode("fmt ");
  put32(formatSize);
  wave.insert(wave.end(), m_soundFormat.begin(), m_soundFormat.end());
  if (formatSize & 1) wave.push_back(0);
  putCode("data");
  const size_t dataSizeAt = wave.size();
  put32(0);
  for (const TChunk& chunk : m_soundChunks) {
    const size_t room = size_t(dataSize - (wave.size() - dataSizeAt - 4));
    const size_t take = std::min<size_t>(chunk.Size, room);
    const size_t at = wave.size();
    wave.resize(at + take);
    if (!m_source->Read(chunk.Offset, wave.data() + at, take)) wave.resize(at);
  }
  const uint32_t written = uint32_t(wave.size() - dataSizeAt - 4);
  for (int i = 0; i < 4; ++i) wave[dataSizeAt + i] = uint8_t(written >> (8 * i));
  const uint32_t riffSize = uint32_t(wave.size() - 8);
  for (int i = 0; i < 4; ++i) wave[4 + i] = uint8_t(riffSize >> (8 * i));
  try {
    auto sound = std::make_shared<TOrlithWave>(ReadOrlithWave(wave));
    if (sound->SampleRate > 0 && sound->Frames() > 0) m_sound = std::move(sound);
  } catch (const EOrlithWaveError&) {
    // The pictures play on without sound, as they would with a sound form nobody reads.
  }
  m_soundChunks.clear();
  m_soundChunks.shrink_to_fit();
}

uint64_t TOrlithAvi::DurationInTicks(int framesPerSecond) const {
  const uint64_t fps = uint64_t(std::max(framesPerSecond, 1));
  uint64_t ticks = MulDivUp(uint64_t(m_frames.size()) * m_scale, fps, m_rate);
  if (m_sound) ticks = std::max(ticks, MulDivUp(uint64_t(m_sound->Frames()), fps, uint64_t(m_sound->SampleRate)));
  return ticks;
}

int64_t TOrlithAvi::FrameAtTick(uint64_t tick, int framesPerSecond) const {
  const uint64_t fps = uint64_t(std::max(framesPerSecond, 1));
  const uint64_t frame = MulDiv(tick, m_rate, fps * m_scale);
  return int64_t(std::min<uint64_t>(frame, uint64_t(std::max<int64_t>(FrameCount() - 1, 0))));
}

void TOrlithAvi::SeekFrame(int64_t index) {
  index = std::min(index, FrameCount() - 1);
  if (index <= m_shownFrame) return;
  const bool indexed = m_form == TForm::Indexed || m_form == TForm::Rle8;
  const auto applyPaletteChanges = [&](int64_t frame) {
    while (m_nextPaletteChange < m_paletteChanges.size() &&
           m_paletteChanges[m_nextPaletteChange].BeforeFrame <= frame)
      ApplyPaletteChange(m_paletteChanges[m_nextPaletteChange++].Chunk);
  };
  if (m_form == TForm::Rle8) {
    // Run-length frames change the picture before them: each is decoded in turn.
    for (int64_t i = m_shownFrame + 1; i <= index; ++i) {
      applyPaletteChanges(i);
      DecodeFrame(m_frames[size_t(i)]);
    }
  } else {
    // Plain frames stand alone: the last whole one up to `index` is the picture.
    applyPaletteChanges(index);
    for (int64_t i = index; i > m_shownFrame; --i)
      if (DecodeFrame(m_frames[size_t(i)])) break;
  }
  if (indexed) {
    for (size_t i = 0; i < m_picture.size(); ++i) m_picture[i] = m_palette[m_indices[i]];
  }
  m_shownFrame = index;
}

bool TOrlithAvi::ReadChunk(const TChunk& chunk, size_t count) {
  m_data.resize(count);
  return m_source->Read(chunk.Offset, m_data.data(), count);
}

void TOrlithAvi::ApplyPaletteChange(const TChunk& chunk) {
  // First entry, entry count (0: all 256), flags, then red, green, blue, flags each.
  if (chunk.Size < 4 || !ReadChunk(chunk, std::min<size_t>(chunk.Size, 4 + 256 * 4))) return;
  const int first = m_data[0];
  const int count = m_data[1] ? m_data[1] : 256;
  const int given = int((m_data.size() - 4) / 4);
  for (int i = 0; i < count && i < given && first + i < 256; ++i) {
    const uint8_t* entry = m_data.data() + 4 + 4 * i;
    m_palette[size_t(first + i)] = Rgb565(entry[0], entry[1], entry[2]);
  }
}

size_t TOrlithAvi::RowBytes() const {
  int bits = 8;
  switch (m_form) {
  case TForm::Indexed: case TForm::Rle8: bits = 8; break;
  case TForm::Rgb555: case TForm::Masked16: bits = 16; break;
  case TForm::Rgb24: bits = 24; break;
  case TForm::Rgb32: case TForm::Masked32: bits = 32; break;
  }
  return (size_t(m_width) * bits + 31) / 32 * 4;
}

bool TOrlithAvi::DecodeFrame(const TChunk& chunk) {
  if (chunk.Size == 0) return false;  // An empty chunk repeats the picture before it.
  if (m_form == TForm::Rle8) {
    // At most two bytes a pixel and two a row, however it is coded; the rest is unused.
    const size_t limit = 2 * size_t(m_width) * m_height + 2 * size_t(m_height) + 64;
    if (!ReadChunk(chunk, std::min<size_t>(chunk.Size, limit))) return false;
    DecodeRle8();
    return true;
  }
  const size_t rowBytes = RowBytes();
  if (chunk.Size < rowBytes * m_height || !ReadChunk(chunk, rowBytes * m_height)) return false;
  for (int y = 0; y < m_height; ++y) {
    const uint8_t* row = m_data.data() + rowBytes * size_t(m_bottomUp ? m_height - 1 - y : y);
    const size_t line = size_t(y) * m_width;
    for (int x = 0; x < m_width; ++x) {
      uint16_t& out = m_picture[line + size_t(x)];
      switch (m_form) {
      case TForm::Indexed: m_indices[line + size_t(x)] = row[x]; break;
      case TForm::Rgb555: {
        const unsigned v = Le16(row + 2 * x);
        const unsigned green = (v >> 5) & 31;
        out = uint16_t(((v >> 10) & 31) << 11 | ((green << 1) | (green >> 4)) << 5 | (v & 31));
        break;
      }
      case TForm::Rgb24: out = Rgb565(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
      case TForm::Rgb32: out = Rgb565(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
      case TForm::Masked16: out = MaskedToRgb565(Le16(row + 2 * x)); break;
      case TForm::Masked32: out = MaskedToRgb565(Le32(row + 4 * x)); break;
      case TForm::Rle8: break;
      }
    }
  }
  return true;
}

uint16_t TOrlithAvi::MaskedToRgb565(uint32_t value) const {
  unsigned channel[3];
  for (int c = 0; c < 3; ++c) {
    const uint32_t raw = (value & m_masks[c]) >> m_maskShift[c];
    const int width = m_maskWidth[c];
    channel[c] = width >= 8 ? raw >> (width - 8) : raw * 255 / ((1u << width) - 1);
  }
  return Rgb565(channel[0], channel[1], channel[2]);
}

void TOrlithAvi::DecodeRle8() {
  // Pairs: a count and a colour; a zero count escapes to end of row (0), end of
  // picture (1), a move (2, then right and up), or a run of literal colours (3..255,
  // padded to an even length). Rows count from the bottom of a bottom-up picture.
  const uint8_t* data = m_data.data();
  const size_t size = m_data.size();
  int64_t x = 0, y = 0;
  const auto put = [&](uint8_t colour) {
    if (x < m_width && y < m_height) {
      const int64_t row = m_bottomUp ? m_height - 1 - y : y;
      m_indices[size_t(row * m_width + x)] = colour;
    }
    ++x;
  };
  size_t at = 0;
  while (at + 2 <= size && y < m_height) {
    const uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (at + 2 > size) return;
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {
      const size_t run = std::min<size_t>(value, size - at);
      for (size_t i = 0; i < run; ++i) put(data[at + i]);
      at += size_t(value) + (value & 1);
    }
  }
}
