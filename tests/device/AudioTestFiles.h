// Small MIDI and WAVE files built in memory for the audio tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

namespace audiotest {

// Most significant byte first, as SMF headers and track lengths need.
inline void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
// Least significant byte first, as RIFF fields need.
inline void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}
// Writes a MIDI variable-length quantity: groups of seven bits, most significant first, with the
// high bit set on every group but the last. Example: 200 = 1·128 + 72 gives 0x81 0x48.
inline void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = uint8_t(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n > 1) out.push_back(bytes[--n] | 0x80);
  out.push_back(bytes[0]);
}

// A track's body: (delta, bytes...) appended in turn.
struct TTrack {
  std::vector<uint8_t> Bytes;
  // Returns the track so that calls can be chained.
  TTrack& Event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    PutVarLen(Bytes, delta);
    Bytes.insert(Bytes.end(), bytes);
    return *this;
  }
  // Tempo meta event: FF 51 03 followed by the microseconds per quarter note in 24 bits,
  // big-endian.
  TTrack& Tempo(uint32_t delta, uint32_t microseconds) {
    return Event(delta, {0xFF, 0x51, 0x03, uint8_t(microseconds >> 16), uint8_t(microseconds >> 8),
                         uint8_t(microseconds)});
  }
  // End-of-track meta event.
  TTrack& End(uint32_t delta) { return Event(delta, {0xFF, 0x2F, 0x00}); }
};

inline std::vector<uint8_t> Smf(int format, uint16_t division,
                                std::initializer_list<TTrack> tracks) {
  // MThd chunk of length 6, then format, track count and division, each in 16 bits big-endian.
  // Only the low byte of format and of the track count is written, so both must stay below 256.
  std::vector<uint8_t> out = {'M',
                              'T',
                              'h',
                              'd',
                              0,
                              0,
                              0,
                              6,
                              0,
                              uint8_t(format),
                              0,
                              uint8_t(tracks.size()),
                              uint8_t(division >> 8),
                              uint8_t(division)};
  for (const TTrack& track : tracks) {
    // Each track is an MTrk chunk with a 32-bit big-endian length followed by its body.
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBe32(out, uint32_t(track.Bytes.size()));
    out.insert(out.end(), track.Bytes.begin(), track.Bytes.end());
  }
  return out;
}

// A RIFF WAVE with a 16-byte "fmt " chunk (or the given one) and the data as given.
inline std::vector<uint8_t> Wave(uint16_t tag, int channels, int rate, int bits,
                                 const std::vector<uint8_t>& data, int blockAlign = -1) {
  // The default is channels times bytes per sample, rounded up. For example, 2 channels at 16 bits
  // give 4.
  if (blockAlign < 0) blockAlign = channels * ((bits + 7) / 8);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                              'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutLe32(out, 16);
  PutLe16(out, tag);
  PutLe16(out, uint32_t(channels));
  PutLe32(out, uint32_t(rate));
  // Byte rate: samples per second times block size.
  PutLe32(out, uint32_t(rate * blockAlign));
  PutLe16(out, uint32_t(blockAlign));
  PutLe16(out, uint32_t(bits));
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // RIFF chunks pad to an even length. The pad byte is not counted in the data size written above.
  if (data.size() & 1) out.push_back(0);
  // The RIFF size excludes the "RIFF" tag and the size field itself, so it is patched in after
  // everything is appended.
  const uint32_t riff = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(riff >> (8 * i));
  return out;
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) PutLe16(out, uint16_t(s));
  return out;
}

inline std::vector<uint8_t> Wave16(int channels, int rate, const std::vector<int16_t>& samples) {
  return Wave(1, channels, rate, 16, Pcm16(samples));
}

// The process's own scratch folder, removed when the process ends (kept
// alive on purpose so that the removal can still read it).
inline const std::filesystem::path& TempFolder() {
  // Built once, on first call. The atexit handler calls TempFolder again and gets this same
  // folder, named after the process ID.
  static const std::filesystem::path* dir = [] {
    auto* path = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("talmor_audio_tests_" + std::to_string(getpid())));
    std::filesystem::create_directories(*path);
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(TempFolder(), error);
    });
    return path;
  }();
  return *dir;
}

// Writes the bytes under the shared scratch folder, replacing any file of the same name, and
// returns the full path.
inline std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path& dir = TempFolder();
  const std::filesystem::path path = dir / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path.string();
}

}  // namespace audiotest
