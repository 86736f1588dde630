// Sampled sound files: decoding through the sound library, and writing what was mixed.
#include "device/OrlithAudioWave.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int kMaxSampleRate = 384000;
constexpr sf_count_t kReadFrames = 4096;

bool HasTag(std::span<const uint8_t> bytes, size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// The library reads and writes through these: bytes in memory, never a file of its own.
struct TMemoryFile {
  std::span<const uint8_t> Input;
  std::vector<uint8_t>* Output = nullptr;
  sf_count_t Position = 0;

  sf_count_t Size() const { return Output ? sf_count_t(Output->size()) : sf_count_t(Input.size()); }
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
    const uint8_t* from = file.Output ? file.Output->data() : file.Input.data();
    std::memcpy(to, from + file.Position, size_t(n));
    file.Position += n;
    return n;
  };
  io.write = [](const void* from, sf_count_t count, void* user) -> sf_count_t {
    TMemoryFile& file = Of(user);
    if (!file.Output || count <= 0) return 0;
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

}  // namespace

bool LooksLikeWave(std::span<const uint8_t> bytes) {
  return HasTag(bytes, 0, "RIFF") && HasTag(bytes, 8, "WAVE");
}

TOrlithWave ReadOrlithWave(std::span<const uint8_t> bytes) {
  SF_VIRTUAL_IO io = MemoryIo();
  TMemoryFile file{bytes, nullptr, 0};
  SF_INFO info{};
  TSoundFile sound(sf_open_virtual(&io, SFM_READ, &info, &file), &sf_close);
  if (!sound) throw EOrlithWaveError(sf_strerror(nullptr));
  if (info.channels < 1 || info.samplerate < 1 || info.samplerate > kMaxSampleRate)
    throw EOrlithWaveError(EOrlithWaveError::kBadFormat);
  TOrlithWave wave;
  wave.SampleRate = info.samplerate;
  wave.Channels = std::min(info.channels, 2);
  // Float data outside -1..1 is clipped, not wrapped, and integer data keeps its scale.
  sf_command(sound.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Decoding goes until the data ends, whatever the header claimed: a damaged header
  // can ask for gigabytes that the file does not hold.
  std::vector<float> block(size_t(kReadFrames) * size_t(info.channels));
  int64_t frames = 0;
  for (;;) {
    const sf_count_t got = sf_readf_float(sound.get(), block.data(), kReadFrames);
    if (got <= 0) break;
    frames += got;
    if (frames > kMaxWaveFrames) throw EOrlithWaveError(EOrlithWaveError::kTooLong);
    for (sf_count_t f = 0; f < got; ++f) {
      const float* frame = block.data() + size_t(f) * size_t(info.channels);
      for (int c = 0; c < wave.Channels; ++c) wave.Samples.push_back(FromFloat(frame[c]));
    }
  }
  return wave;
}

std::vector<uint8_t> EncodeOrlithSound(const TOrlithWave& wave, TSoundEncoding encoding) {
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
  TMemoryFile file{{}, &bytes, 0};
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

TOrlithWaveWriter::TOrlithWaveWriter(const std::string& path, int sampleRate) {
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) throw std::runtime_error(kOpenFailed);
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                        ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0,   0,   0,   0,   0,   0,
                        0,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
  PutLe32(header + 4, 36);
  PutLe32(header + 24, uint32_t(sampleRate));
  PutLe32(header + 28, uint32_t(sampleRate) * 4);
  std::fwrite(header, 1, sizeof header, m_file);
}

TOrlithWaveWriter::~TOrlithWaveWriter() { Close(); }

void TOrlithWaveWriter::Write(std::span<const int16_t> interleaved) {
  if (!m_file) return;
  std::vector<uint8_t> bytes(interleaved.size() * 2);
  for (size_t i = 0; i < interleaved.size(); ++i) {
    bytes[2 * i] = uint8_t(uint16_t(interleaved[i]));
    bytes[2 * i + 1] = uint8_t(uint16_t(interleaved[i]) >> 8);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), m_file);
  m_dataBytes += bytes.size();
}

void TOrlithWaveWriter::Close() {
  if (!m_file) return;
  // A RIFF size has 32 bits: past about 6.7 hours the header says the most it can.
  const uint32_t dataBytes = uint32_t(std::min<uint64_t>(m_dataBytes, 0xFFFFFFFFu - 36));
  uint8_t size[4];
  PutLe32(size, dataBytes + 36);
  std::fseek(m_file, 4, SEEK_SET);
  std::fwrite(size, 1, 4, m_file);
  PutLe32(size, dataBytes);
  std::fseek(m_file, 40, SEEK_SET);
  std::fwrite(size, 1, 4, m_file);
  std::fclose(m_file);
  m_file = nullptr;
}
