// Sampled sound files: decoding into 16-bit samples for the mixer (WAVE in its many
// encodings, Ogg Vorbis, Opus, FLAC, MP3), and writing what was mixed as WAVE.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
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

// Where a sound's bytes are read from while it is decoded: its file, kept open, or
// memory. Read from the mixer's thread too.
class TOrlithSoundBytes {
public:
  virtual ~TOrlithSoundBytes() = default;
  virtual uint64_t Size() const = 0;
  // Up to `count` bytes from `offset` on, fewer at the end; 0 when they cannot be read.
  virtual size_t ReadAt(uint64_t offset, void* to, size_t count) const = 0;
};
std::shared_ptr<const TOrlithSoundBytes> SoundBytesInMemory(std::vector<uint8_t> bytes);
// The file stays open as long as the bytes are used. Throws EOrlithFileError (the file
// reader's reasons: not found, not a regular file, larger than `cap`).
std::shared_ptr<const TOrlithSoundBytes> SoundBytesInFile(const std::string& path, uint64_t cap);

// Decoded sound: interleaved signed 16-bit samples, one or two channels, at
// the file's own rate (the mixer resamples). A long sound is a stream instead: its
// samples are decoded as it plays (TOrlithWaveReader) and only its length and first
// frame are known ahead.
struct TOrlithWave {
  int SampleRate = 0;
  int Channels = 0;
  std::vector<int16_t> Samples;  // Empty for a stream.
  std::shared_ptr<const TOrlithSoundBytes> Stream;
  int64_t StreamFrames = 0;             // The frames a stream plays.
  std::array<int16_t, 2> FirstFrame{};  // A stream's first frame, where a loop goes back to.
  int64_t Frames() const {
    if (Stream) return StreamFrames;
    return Channels ? int64_t(Samples.size()) / Channels : 0;
  }
  // The decoded samples held in memory.
  size_t DecodedBytes() const { return Samples.size() * sizeof(int16_t); }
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

// How much of a sound is held decoded, and how much of it plays at all, in bytes of
// decoded samples (two for each sample of each channel kept).
struct TOrlithWaveLimits {
  uint64_t WholeBytes = 0;  // A sound up to this size is decoded whole; a longer one streams.
  uint64_t MaxBytes = 0;    // Only this much of a longer sound plays.
};
// The sound in `bytes`, decoded whole when it is short, else a stream, which is read
// through once here for its length (up to the cap). `cut` tells whether the sound goes
// on past limits.MaxBytes. The samples are those ReadOrlithWave gives, to the bit.
// Throws EOrlithWaveError as ReadOrlithWave does.
TOrlithWave OpenOrlithWave(std::shared_ptr<const TOrlithSoundBytes> bytes,
                           const TOrlithWaveLimits& limits, bool& cut);

// Decodes a stream as it plays, a block at a time (one reader for each voice).
class TOrlithWaveReader {
public:
  explicit TOrlithWaveReader(const TOrlithWave& stream);
  ~TOrlithWaveReader();
  TOrlithWaveReader(const TOrlithWaveReader&) = delete;
  TOrlithWaveReader& operator=(const TOrlithWaveReader&) = delete;

  // The frame at `index` (the wave's Channels samples), below the stream's Frames().
  // Frames are asked for in rising order; an earlier one starts decoding over from the
  // start (a loop). Silence where the bytes no longer decode.
  const int16_t* Frame(uint64_t index);

  class TDecoder;  // The sound library's reader, shared with the whole-file reads.

private:
  std::shared_ptr<const TOrlithSoundBytes> m_bytes;
  int m_channels;
  std::unique_ptr<TDecoder> m_decoder;
  std::vector<int16_t> m_block;
  uint64_t m_blockStart = 0;
  uint64_t m_blockFrames = 0;
};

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
// The file bytes of `wave` in that encoding, played `repeats` times over (a long
// sound made from a short one); throws EOrlithWaveError when the library cannot write it.
std::vector<uint8_t> EncodeOrlithSound(const TOrlithWave& wave, TSoundEncoding encoding,
                                       int64_t repeats = 1);

// Writes 44.1 kHz 16-bit stereo to a WAVE file as it comes; the header's
// sizes are completed when the writer is closed or destroyed. A file that cannot take
// what is written (a full disk) keeps the reason: Error() is then not empty, nothing
// more is written, and the header counts only what reached the file.
class TOrlithWaveWriter {
public:
  // Throws std::runtime_error (kOpenFailed, the path and the reason) when the file
  // cannot be created.
  TOrlithWaveWriter(const std::string& path, int sampleRate);
  ~TOrlithWaveWriter();
  TOrlithWaveWriter(const TOrlithWaveWriter&) = delete;
  TOrlithWaveWriter& operator=(const TOrlithWaveWriter&) = delete;

  void Write(std::span<const int16_t> interleaved);
  void Close();
  // Why the file is not whole ("Cannot write the audio output file PATH: reason"), or empty.
  const std::string& Error() const { return m_error; }

  static constexpr const char* kOpenFailed = "Cannot create the audio output file";
  static constexpr const char* kWriteFailed = "Cannot write the audio output file";

private:
  void Fail();

  std::string m_path;
  std::FILE* m_file = nullptr;
  uint64_t m_dataBytes = 0;
  std::string m_error;
};
