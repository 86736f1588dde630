// WAVE files: decoding into 16-bit samples for the mixer, and writing what was mixed.
#include "device/OrlithAudioWave.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr int kMaxSampleRate = 384000;

enum class TSampleKind { U8, S16, S24, S32, F32, F64 };

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool HasTag(std::span<const uint8_t> bytes, size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

int BytesOf(TSampleKind kind) {
  switch (kind) {
  case TSampleKind::U8: return 1;
  case TSampleKind::S16: return 2;
  case TSampleKind::S24: return 3;
  case TSampleKind::S32: return 4;
  case TSampleKind::F32: return 4;
  case TSampleKind::F64: return 8;
  }
  return 1;
}

int16_t FromFloat(double value) {
  if (!(value == value)) return 0;  // NaN.
  return static_cast<int16_t>(std::clamp(std::lrint(value * 32768.0), -32768L, 32767L));
}

int16_t DecodeSample(const uint8_t* p, TSampleKind kind) {
  switch (kind) {
  case TSampleKind::U8: return static_cast<int16_t>((int(p[0]) - 128) * 256);
  case TSampleKind::S16: return static_cast<int16_t>(Le16(p));
  case TSampleKind::S24: return static_cast<int16_t>(Le16(p + 1));  // Top 16 of 24 bits.
  case TSampleKind::S32: return static_cast<int16_t>(Le16(p + 2));
  case TSampleKind::F32: {
    const uint32_t bits = Le32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return FromFloat(value);
  }
  case TSampleKind::F64: {
    const uint64_t bits = Le32(p) | (uint64_t(Le32(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return FromFloat(value);
  }
  }
  return 0;
}

// Frames of frameBytes each; the first one or two channels are kept.
TOrlithWave Convert(std::span<const uint8_t> data, int rate, int channels, size_t frameBytes,
                    TSampleKind kind) {
  if (channels < 1 || rate < 1 || rate > kMaxSampleRate) throw EOrlithWaveError();
  const size_t sampleBytes = BytesOf(kind);
  if (frameBytes < sampleBytes * channels) throw EOrlithWaveError();
  TOrlithWave wave;
  wave.SampleRate = rate;
  wave.Channels = std::min(channels, 2);
  const size_t frames = data.size() / frameBytes;
  wave.Samples.resize(frames * wave.Channels);
  int16_t* out = wave.Samples.data();
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* frame = data.data() + f * frameBytes;
    for (int c = 0; c < wave.Channels; ++c) *out++ = DecodeSample(frame + c * sampleBytes, kind);
  }
  return wave;
}

std::optional<TSampleKind> KindOf(uint16_t tag, int bits) {
  if (tag == kTagPcm) {
    switch (bits) {
    case 8: return TSampleKind::U8;
    case 16: return TSampleKind::S16;
    case 24: return TSampleKind::S24;
    case 32: return TSampleKind::S32;
    }
  } else if (tag == kTagFloat) {
    if (bits == 32) return TSampleKind::F32;
    if (bits == 64) return TSampleKind::F64;
  }
  return std::nullopt;
}

// Compressed encodings: SDL decodes them to one of its plain sample formats.
TOrlithWave ReadWithSdl(std::span<const uint8_t> bytes) {
  if (bytes.size() > size_t(std::numeric_limits<int>::max())) throw EOrlithWaveError();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) throw EOrlithWaveError();
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) throw EOrlithWaveError();
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owner(buffer, &SDL_FreeWAV);
  TSampleKind kind;
  switch (spec.format) {
  case AUDIO_U8: kind = TSampleKind::U8; break;
  case AUDIO_S16LSB: kind = TSampleKind::S16; break;
  case AUDIO_S32LSB: kind = TSampleKind::S32; break;
  case AUDIO_F32LSB: kind = TSampleKind::F32; break;
  default: throw EOrlithWaveError();
  }
  return Convert({buffer, length}, spec.freq, spec.channels, size_t(BytesOf(kind)) * spec.channels, kind);
}

}  // namespace

bool LooksLikeWave(std::span<const uint8_t> bytes) {
  return HasTag(bytes, 0, "RIFF") && HasTag(bytes, 8, "WAVE");
}

TOrlithWave ReadOrlithWave(std::span<const uint8_t> bytes) {
  if (!LooksLikeWave(bytes)) throw EOrlithWaveError();
  std::span<const uint8_t> format, data;
  bool haveFormat = false, haveData = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const size_t size = Le32(bytes.data() + pos + 4);
    const size_t start = pos + 8;
    const size_t available = std::min(size, bytes.size() - start);
    if (HasTag(bytes, pos, "fmt ") && !haveFormat) {
      format = bytes.subspan(start, available);
      haveFormat = true;
    } else if (HasTag(bytes, pos, "data") && !haveData) {
      data = bytes.subspan(start, available);
      haveData = true;
    }
    pos = start + available + (available & 1);  // Chunks are padded to even sizes.
  }
  if (!haveFormat || !haveData || format.size() < 16) throw EOrlithWaveError();
  uint16_t tag = Le16(format.data());
  const int channels = Le16(format.data() + 2);
  const uint32_t rate = Le32(format.data() + 4);
  const size_t blockAlign = Le16(format.data() + 12);
  const int bits = Le16(format.data() + 14);
  if (tag == kTagExtensible) {
    if (format.size() < 26) throw EOrlithWaveError();
    tag = Le16(format.data() + 24);  // First bytes of the sub-format identifier.
  }
  if (rate > uint32_t(kMaxSampleRate)) throw EOrlithWaveError();
  if (tag != kTagPcm && tag != kTagFloat) return ReadWithSdl(bytes);
  const std::optional<TSampleKind> kind = KindOf(tag, bits);
  if (!kind) throw EOrlithWaveError();
  return Convert(data, static_cast<int>(rate), channels, blockAlign, *kind);
}

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

TOrlithWaveWriter::TOrlithWaveWriter(const std::string& path, int sampleRate) {
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) throw std::runtime_error(kOpenFailed);
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                        16, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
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
