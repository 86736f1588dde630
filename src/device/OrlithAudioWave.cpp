// Sampled sound files: decoding through the sound library, and writing what was mixed.
#include "device/OrlithAudioWave.h"

#include <sndfile.h>
#include <sys/stat.h>

#include "device/OrlithFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int kMaxSampleRate = 384000;
constexpr sf_count_t kReadFrames = 4096;

bool HasTag(std::span<const uint8_t> bytes, size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// The library writes an encoded sound through these, into memory, never a file of its own
// (it reads back what it wrote to complete the headers).
struct TMemoryFile {
  std::vector<uint8_t>* Output = nullptr;
  sf_count_t Position = 0;

  sf_count_t Size() const { return sf_count_t(Output->size()); }
};

TMemoryFile& Of(void* user) { return *static_cast<TMemoryFile*>(user); }

SF_VIRTUAL_IO MemoryIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) { return Of(user).Size(); };
  io.seek = [](sf_count_t offset, int whence, void* user) {
    TMemoryFile& file = Of(user);
    sf_count_t base = whence == SEEK_CUR ? file.Position : whence == SEEK_END ? file.Size() : 0;
    const sf_count_t target = base + offset;
    if (target >= 0) file.Position = target;
    return file.Position;
  };
  io.read = [](void* to, sf_count_t count, void* user) -> sf_count_t {
    TMemoryFile& file = Of(user);
    const sf_count_t size = file.Size();
    if (count <= 0 || file.Position >= size) return 0;
    const sf_count_t n = std::min(count, size - file.Position);
    const uint8_t* from = file.Output->data();
    std::memcpy(to, from + file.Position, size_t(n));
    file.Position += n;
    return n;
  };
  io.write = [](const void* from, sf_count_t count, void* user) -> sf_count_t {
    TMemoryFile& file = Of(user);
    if (count <= 0) return 0;
    const size_t end = size_t(file.Position + count);
    if (file.Output->size() < end) file.Output->resize(end);
    std::memcpy(file.Output->data() + file.Position, from, size_t(count));
    file.Position += count;
    return count;
  };
  io.tell = [](void* user) { return Of(user).Position; };
  return io;
}

int16_t FromFloat(float value) {
  if (!(value == value)) return 0;  // NaN.
  return static_cast<int16_t>(std::clamp(std::lrint(double(value) * 32768.0), -32768L, 32767L));
}

using TSoundFile = std::unique_ptr<SNDFILE, decltype(&sf_close)>;

class TBytesInMemory final : public TOrlithSoundBytes {
public:
  explicit TBytesInMemory(std::vector<uint8_t> bytes)
      : m_owned(std::move(bytes)), m_bytes(m_owned) {}
  // Bytes that outlive this object, not copied.
  explicit TBytesInMemory(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  uint64_t Size() const override { return m_bytes.size(); }
  size_t ReadAt(uint64_t offset, void* to, size_t count) const override {
    if (offset >= m_bytes.size()) return 0;
    const size_t n = size_t(std::min<uint64_t>(count, m_bytes.size() - offset));
    std::memcpy(to, m_bytes.data() + offset, n);
    return n;
  }

private:
  std::vector<uint8_t> m_owned;
  std::span<const uint8_t> m_bytes;
};

class TBytesInFile final : public TOrlithSoundBytes {
public:
  TBytesInFile(const std::string& path, uint64_t cap) : m_file(path, cap) {}
  uint64_t Size() const override { return m_file.Size(); }
  size_t ReadAt(uint64_t offset, void* to, size_t count) const override {
    if (offset >= m_file.Size()) return 0;
    count = size_t(std::min<uint64_t>(count, m_file.Size() - offset));
    try {
      return m_file.ReadAt(offset, to, count);
    } catch (const EOrlithFileError&) {
      return 0;  // To the decoder, the sound ends here.
    }
  }

private:
  TOrlithRegularFile m_file;
};

}  // namespace

// The sound library reading one sound from its bytes, a block of frames at a time.
class TOrlithWaveReader::TDecoder {
public:
  explicit TDecoder(const TOrlithSoundBytes& bytes) : m_bytes(bytes) {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return sf_count_t(Of(user).m_bytes.Size()); };
    io.seek = [](sf_count_t offset, int whence, void* user) {
      TDecoder& self = Of(user);
      const sf_count_t base = whence == SEEK_CUR   ? self.m_position
                              : whence == SEEK_END ? sf_count_t(self.m_bytes.Size())
                                                   : 0;
      const sf_count_t target = base + offset;
      if (target >= 0) self.m_position = target;
      return self.m_position;
    };
    io.read = [](void* to, sf_count_t count, void* user) -> sf_count_t {
      TDecoder& self = Of(user);
      if (count <= 0) return 0;
      const size_t n = self.m_bytes.ReadAt(uint64_t(self.m_position), to, size_t(count));
      self.m_position += sf_count_t(n);
      return sf_count_t(n);
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* user) { return Of(user).m_position; };
    m_sound.reset(sf_open_virtual(&io, SFM_READ, &m_info, this));
    if (!m_sound) throw EOrlithWaveError(sf_strerror(nullptr));
    if (m_info.channels < 1 || m_info.samplerate < 1 || m_info.samplerate > kMaxSampleRate)
      throw EOrlithWaveError(EOrlithWaveError::kBadFormat);
    // Float data outside -1..1 is clipped, not wrapped, and integer data keeps its scale.
    sf_command(m_sound.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_block.resize(size_t(kReadFrames) * size_t(m_info.channels));
  }
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  int SampleRate() const { return m_info.samplerate; }
  // Files with more than two channels keep the first two.
  int Channels() const { return std::min(m_info.channels, 2); }

  // Appends the next block's samples, rounded to 16 bits; the frames it held (0: the
  // data has ended, whatever the header claimed).
  int64_t Next(std::vector<int16_t>& samples) {
    const sf_count_t got = sf_readf_float(m_sound.get(), m_block.data(), kReadFrames);
    if (got <= 0) return 0;
    const int kept = Channels();
    for (sf_count_t f = 0; f < got; ++f) {
      const float* frame = m_block.data() + size_t(f) * size_t(m_info.channels);
      for (int c = 0; c < kept; ++c) samples.push_back(FromFloat(frame[c]));
    }
    return got;
  }

private:
  static TDecoder& Of(void* user) { return *static_cast<TDecoder*>(user); }

  const TOrlithSoundBytes& m_bytes;
  sf_count_t m_position = 0;
  SF_INFO m_info{};
  TSoundFile m_sound{nullptr, &sf_close};
  std::vector<float> m_block;
};

std::shared_ptr<const TOrlithSoundBytes> SoundBytesInMemory(std::vector<uint8_t> bytes) {
  return std::make_shared<const TBytesInMemory>(std::move(bytes));
}

std::shared_ptr<const TOrlithSoundBytes> SoundBytesInFile(const std::string& path, uint64_t cap) {
  return std::make_shared<const TBytesInFile>(path, cap);
}

bool LooksLikeWave(std::span<const uint8_t> bytes) {
  return HasTag(bytes, 0, "RIFF") && HasTag(bytes, 8, "WAVE");
}

TOrlithWave ReadOrlithWave(std::span<const uint8_t> bytes) {
  const TBytesInMemory source(bytes);
  TOrlithWaveReader::TDecoder decoder(source);
  TOrlithWave wave;
  wave.SampleRate = decoder.SampleRate();
  wave.Channels = decoder.Channels();
  // Decoding goes until the data ends, whatever the header claimed: a damaged header
  // can ask for gigabytes that the file does not hold.
  int64_t frames = 0;
  std::vector<int16_t> block;
  for (;;) {
    block.clear();
    const int64_t got = decoder.Next(block);
    if (got <= 0) break;
    frames += got;
    if (frames > kMaxWaveFrames) throw EOrlithWaveError(EOrlithWaveError::kTooLong);
    wave.Samples.insert(wave.Samples.end(), block.begin(), block.end());
  }
  return wave;
}

TOrlithWave OpenOrlithWave(std::shared_ptr<const TOrlithSoundBytes> bytes,
                           const TOrlithWaveLimits& limits, bool& cut) {
  cut = false;
  TOrlithWave wave;
  int64_t frames = 0;
  {
    TOrlithWaveReader::TDecoder decoder(*bytes);
    wave.SampleRate = decoder.SampleRate();
    wave.Channels = decoder.Channels();
    const uint64_t frameBytes = uint64_t(wave.Channels) * sizeof(int16_t);
    const int64_t wholeFrames = int64_t(limits.WholeBytes / frameBytes);
    const int64_t maxFrames = std::max<int64_t>(wholeFrames, int64_t(limits.MaxBytes / frameBytes));
    // Whole while it is short.
    int64_t got = 0;
    while (frames <= wholeFrames && (got = decoder.Next(wave.Samples)) > 0) frames += got;
    if (frames <= wholeFrames) {
      wave.Samples.shrink_to_fit();
      return wave;
    }
    // Too long to hold: read through for the length only.
    std::copy_n(wave.Samples.begin(), wave.Channels, wave.FirstFrame.begin());
    std::vector<int16_t>().swap(wave.Samples);
    std::vector<int16_t> block;
    while (frames <= maxFrames) {
      block.clear();
      if ((got = decoder.Next(block)) <= 0) break;
      frames += got;
    }
    if (frames > maxFrames) {
      frames = maxFrames;
      cut = true;
    }
  }
  wave.Stream = std::move(bytes);
  wave.StreamFrames = frames;
  return wave;
}

TOrlithWaveReader::TOrlithWaveReader(const TOrlithWave& stream)
    : m_bytes(stream.Stream), m_channels(std::max(1, stream.Channels)) {}

TOrlithWaveReader::~TOrlithWaveReader() = default;

const int16_t* TOrlithWaveReader::Frame(uint64_t index) {
  static constexpr int16_t kSilence[2] = {0, 0};
  if (!m_bytes) return kSilence;
  if (!m_decoder || index < m_blockStart) {
    m_decoder.reset();
    m_block.clear();
    m_blockStart = m_blockFrames = 0;
    try {
      m_decoder = std::make_unique<TDecoder>(*m_bytes);
    } catch (const EOrlithWaveError&) {
      m_bytes.reset();  // It did decode when opened: the file is no longer what it was.
      return kSilence;
    }
  }
  while (index >= m_blockStart + m_blockFrames) {
    m_blockStart += m_blockFrames;
    m_block.clear();
    m_blockFrames = uint64_t(m_decoder->Next(m_block));
    if (m_blockFrames == 0) return kSilence;
  }
  return m_block.data() + (index - m_blockStart) * uint64_t(m_channels);
}

std::vector<uint8_t> EncodeOrlithSound(const TOrlithWave& wave, TSoundEncoding encoding,
                                       int64_t repeats) {
  int format = 0;
  switch (encoding) {
  case TSoundEncoding::WavePcm8: format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8; break;
  case TSoundEncoding::WavePcm16: format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
  case TSoundEncoding::WavePcm24: format = SF_FORMAT_WAV | SF_FORMAT_PCM_24; break;
  case TSoundEncoding::WavePcm32: format = SF_FORMAT_WAV | SF_FORMAT_PCM_32; break;
  case TSoundEncoding::WaveFloat: format = SF_FORMAT_WAV | SF_FORMAT_FLOAT; break;
  case TSoundEncoding::WaveImaAdpcm: format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM; break;
  case TSoundEncoding::WaveMsAdpcm: format = SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM; break;
  case TSoundEncoding::WaveMuLaw: format = SF_FORMAT_WAV | SF_FORMAT_ULAW; break;
  case TSoundEncoding::WaveALaw: format = SF_FORMAT_WAV | SF_FORMAT_ALAW; break;
  case TSoundEncoding::OggVorbis: format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
  case TSoundEncoding::OggOpus: format = SF_FORMAT_OGG | SF_FORMAT_OPUS; break;
  case TSoundEncoding::Flac: format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
  case TSoundEncoding::Mp3: format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
  }
  std::vector<uint8_t> bytes;
  SF_VIRTUAL_IO io = MemoryIo();
  TMemoryFile file{&bytes, 0};
  SF_INFO info{};
  info.samplerate = wave.SampleRate;
  info.channels = wave.Channels;
  info.format = format;
  {
    TSoundFile sound(sf_open_virtual(&io, SFM_WRITE, &info, &file), &sf_close);
    if (!sound) throw EOrlithWaveError(sf_strerror(nullptr));
    // Lossy coders at their best: at their default rate a quiet channel beside a loud
    // one comes back at a level that depends on the machine's vector unit.
    double bestQuality = 0.0;
    sf_command(sound.get(), SFC_SET_COMPRESSION_LEVEL, &bestQuality, sizeof(bestQuality));
    // As floats of -1..1, which every encoding takes at its own scale.
    std::vector<float> samples(wave.Samples.size());
    std::transform(wave.Samples.begin(), wave.Samples.end(), samples.begin(),
                   [](int16_t s) { return float(s) / 32768.0f; });
    for (int64_t i = 0; i < repeats; ++i)
      if (sf_writef_float(sound.get(), samples.data(), wave.Frames()) != wave.Frames())
        throw EOrlithWaveError(sf_strerror(sound.get()));
  }  // Closing completes the headers.
  return bytes;
}

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

TOrlithWaveWriter::TOrlithWaveWriter(const std::string& path, int sampleRate) : m_path(path) {
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file)
    throw std::runtime_error(std::string(kOpenFailed) + " " + path + ": " + std::strerror(errno));
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                        ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0,   0,   0,   0,   0,   0,
                        0,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
  PutLe32(header + 4, 36);
  PutLe32(header + 24, uint32_t(sampleRate));
  PutLe32(header + 28, uint32_t(sampleRate) * 4);
  if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header) Fail();
}

TOrlithWaveWriter::~TOrlithWaveWriter() { Close(); }

void TOrlithWaveWriter::Fail() {
  if (m_error.empty())
    m_error = std::string(kWriteFailed) + " " + m_path + ": " + std::strerror(errno);
}

void TOrlithWaveWriter::Write(std::span<const int16_t> interleaved) {
  if (!m_file || !m_error.empty()) return;
  std::vector<uint8_t> bytes(interleaved.size() * 2);
  for (size_t i = 0; i < interleaved.size(); ++i) {
    bytes[2 * i] = uint8_t(uint16_t(interleaved[i]));
    bytes[2 * i + 1] = uint8_t(uint16_t(interleaved[i]) >> 8);
  }
  // A short write is a full disk or the like: Close tells the header what the file holds.
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), m_file);
  if (written != bytes.size()) {
    Fail();
    return;
  }
  m_dataBytes += written;
}

void TOrlithWaveWriter::Close() {
  if (!m_file) return;
  // The data first, so that a disk that is full shows before the header says how much.
  if (m_error.empty() && std::fflush(m_file) != 0) Fail();
  // After a failure the header says what the file holds, not what was meant for it.
  uint64_t written = m_dataBytes;
  struct stat status {};
  if (!m_error.empty())
    written = ::fstat(fileno(m_file), &status) == 0 && status.st_size > 44
                  ? uint64_t(status.st_size) - 44
                  : 0;
  // A RIFF size has 32 bits: past about 6.7 hours the header says the most it can.
  const uint32_t dataBytes = uint32_t(std::min<uint64_t>(written, 0xFFFFFFFFu - 36));
  uint8_t size[4];
  PutLe32(size, dataBytes + 36);
  bool ok = std::fseek(m_file, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, m_file) == 4;
  PutLe32(size, dataBytes);
  ok = ok && std::fseek(m_file, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, m_file) == 4;
  ok = ok && std::fflush(m_file) == 0;
  if (!ok) Fail();
  if (std::fclose(m_file) != 0) Fail();
  m_file = nullptr;
}
