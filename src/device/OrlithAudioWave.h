// WAVE files: decoding into 16-bit samples for the mixer, and writing what was mixed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// A file that cannot be read as WAVE sound.
class EOrlithWaveError : public std::runtime_error {
public:
  EOrlithWaveError() : std::runtime_error(kMessage) {}
  static constexpr const char* kMessage = "Invalid WAVE file";
};

// Decoded sound: interleaved signed 16-bit samples, one or two channels, at
// the file's own rate (the mixer resamples).
struct TOrlithWave {
  int SampleRate = 0;
  int Channels = 0;
  std::vector<int16_t> Samples;
  int64_t Frames() const { return Channels ? int64_t(Samples.size()) / Channels : 0; }
};

// True when the bytes start like a WAVE file (RIFF "WAVE").
bool LooksLikeWave(std::span<const uint8_t> bytes);

// Reads uncompressed PCM (8, 16, 24, 32 bits), 32- and 64-bit float and their
// extensible forms ourselves; other encodings (ADPCM, A-law, mu-law) go
// through SDL's loader. Files with more than two channels keep the first two.
// A data chunk that claims more than the file holds is cut to what is there.
// Throws EOrlithWaveError for anything else.
TOrlithWave ReadOrlithWave(std::span<const uint8_t> bytes);

// Writes 44.1 kHz 16-bit stereo to a WAVE file as it comes; the header's
// sizes are completed when the writer is closed or destroyed.
class TOrlithWaveWriter {
public:
  // Throws std::runtime_error with kOpenFailed when the file cannot be created.
  TOrlithWaveWriter(const std::string& path, int sampleRate);
  ~TOrlithWaveWriter();
  TOrlithWaveWriter(const TOrlithWaveWriter&) = delete;
  TOrlithWaveWriter& operator=(const TOrlithWaveWriter&) = delete;

  void Write(std::span<const int16_t> interleaved);
  void Close();

  static constexpr const char* kOpenFailed = "Cannot create the audio output file";

private:
  std::FILE* m_file = nullptr;
  uint64_t m_dataBytes = 0;
};
