// Sampled sound files: decoding into 16-bit samples for the mixer (WAVE in its many
// encodings, Ogg Vorbis, Opus, FLAC, MP3), and writing what was mixed as WAVE.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// A file that cannot be read as sound; the text says why.
class EOrlithWaveError : public std::runtime_error {
public:
  explicit EOrlithWaveError(const std::string& reason) : std::runtime_error(reason) {}
  static constexpr const char* kTooLong = "sound longer than the player keeps";
  static constexpr const char* kBadFormat = "unusable sample rate or channel count";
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

// The most decoded frames a sound may have (about 50 minutes at 44.1 kHz): what a
// header claims never decides an allocation, and a small file that decodes to more
// than this is refused rather than filling memory.
inline constexpr int64_t kMaxWaveFrames = int64_t(1) << 27;

// Reads whatever the sound library reads from the bytes: WAVE in PCM 8/16/24/32 bits,
// float, IMA and Microsoft ADPCM, mu-law and A-law, and Ogg Vorbis, Opus, FLAC and
// MP3 among others. Samples are rounded to 16 bits; files with more than two
// channels keep the first two. A header that claims more data than the file holds
// gives what is there. Throws EOrlithWaveError with the library's reason.
TOrlithWave ReadOrlithWave(std::span<const uint8_t> bytes);

// Encodings a sound can be written in, for the tools that make test and demo files.
enum class TSoundEncoding {
  WavePcm8,
  WavePcm16,
  WavePcm24,
  WavePcm32,
  WaveFloat,
  WaveImaAdpcm,
  WaveMsAdpcm,
  WaveMuLaw,
  WaveALaw,
  OggVorbis,
  OggOpus,
  Flac,
  Mp3
};
// The file bytes of `wave` in that encoding; throws EOrlithWaveError when the library
// cannot write it.
std::vector<uint8_t> EncodeOrlithSound(const TOrlithWave& wave, TSoundEncoding encoding);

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
