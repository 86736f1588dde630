// The movie reader: an AVI file's first video stream as RGB565 pictures, frame by frame,
// and its sound track as decoded wave sound.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/OrlithAudioWave.h"

// A movie that cannot be played. Code() is the symbolic name of the failure in the form
// the display reports it ("VFW_E_INVALID_FILE_FORMAT"), or the system's text for a file
// that cannot be opened.
class EOrlithAviError : public std::runtime_error {
public:
  explicit EOrlithAviError(const std::string& code) : std::runtime_error(code) {}
  const char* Code() const { return what(); }

  static constexpr const char* kInvalidFileFormat = "VFW_E_INVALID_FILE_FORMAT";
  static constexpr const char* kUnknownFileType = "VFW_E_UNKNOWN_FILE_TYPE";
  // An MPEG file: there is no decoder for it.
  static constexpr const char* kUnsupportedStream = "VFW_E_UNSUPPORTED_STREAM";
  // A video stream in a compression the reader has no decoder for.
  static constexpr const char* kNoDecompressor = "VFW_E_NO_DECOMPRESSOR";
  // A picture beyond kMaxSide pixels a side.
  static constexpr const char* kUnsupportedVideo = "VFW_E_UNSUPPORTED_VIDEO";
};

// Where the movie's bytes come from: reads are positioned and may fail.
class TOrlithAviSource {
public:
  virtual ~TOrlithAviSource() = default;
  virtual uint64_t Size() const = 0;
  // False when the bytes cannot be read whole.
  virtual bool Read(uint64_t offset, void* destination, size_t count) = 0;
};

// Reads the headers and the positions of every frame at construction; the frames are
// read from the source as they are asked for, so a long movie is never in memory whole.
// Plays the uncompressed frame forms (8-bit with its palette and palette changes, 16-bit
// 555, 24-bit, 32-bit, 16- and 32-bit with colour masks) and 8-bit run-length frames;
// sound is whatever the wave reader reads (PCM above all). A file cut short plays the
// frames that are whole; a sound track that cannot be read leaves the movie silent.
class TOrlithAvi {
public:
  static constexpr int kMaxSide = 2048;

  // Throws EOrlithAviError.
  explicit TOrlithAvi(std::unique_ptr<TOrlithAviSource> source);
  static std::unique_ptr<TOrlithAvi> OpenFile(const std::string& path);
  static std::unique_ptr<TOrlithAvi> FromBytes(std::vector<uint8_t> bytes);
  ~TOrlithAvi();
  TOrlithAvi(const TOrlithAvi&) = delete;
  TOrlithAvi& operator=(const TOrlithAvi&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int64_t FrameCount() const { return int64_t(m_frames.size()); }
  // Frame i is shown from i x Scale / Rate seconds on.
  uint32_t Rate() const { return m_rate; }
  uint32_t Scale() const { return m_scale; }
  // Null when the movie has no sound track, or one that cannot be read.
  const std::shared_ptr<const TOrlithWave>& Sound() const { return m_sound; }

  // Frames of a clock of framesPerSecond ticks that the movie lasts: its pictures and
  // its sound, whichever is longer.
  uint64_t DurationInTicks(int framesPerSecond) const;
  // The frame shown at that tick of such a clock (FrameCount() - 1 at most).
  int64_t FrameAtTick(uint64_t tick, int framesPerSecond) const;

  // Brings Picture() to frame `index` (a later one than the last asked for; earlier ones
  // are ignored). A frame whose data is damaged or missing leaves the last picture.
  void SeekFrame(int64_t index);
  // Width() x Height() RGB565 pixels, top row first; black before the first frame.
  const std::vector<uint16_t>& Picture() const { return m_picture; }

private:
  struct TChunk {
    uint64_t Offset = 0;
    uint32_t Size = 0;
  };
  struct TPaletteChange {
    int64_t BeforeFrame = 0;
    TChunk Chunk;
  };
  enum class TForm { Indexed, Rle8, Rgb555, Rgb24, Rgb32, Masked16, Masked32 };

  void ReadHeaders(uint64_t offset, uint64_t end);
  void ReadStreamList(uint64_t offset, uint64_t end, int stream);
  void SetVideoFormat(const std::vector<uint8_t>& format);
  void IndexMovieList(uint64_t offset, uint64_t end, int depth);
  void ReadSound();
  bool ReadChunk(const TChunk& chunk, size_t count);
  void ApplyPaletteChange(const TChunk& chunk);
  size_t RowBytes() const;
  // False when the chunk holds no picture (empty, short or unreadable).
  bool DecodeFrame(const TChunk& chunk);
  void DecodeRle8();
  uint16_t MaskedToRgb565(uint32_t value) const;

  std::unique_ptr<TOrlithAviSource> m_source;
  int m_width = 0, m_height = 0;
  bool m_bottomUp = true;
  TForm m_form = TForm::Indexed;
  int m_videoStream = -1, m_soundStream = -1;
  uint32_t m_rate = 0, m_scale = 0, m_microsecondsPerFrame = 0;
  uint32_t m_masks[3] = {};
  int m_maskShift[3] = {}, m_maskWidth[3] = {};
  std::vector<uint8_t> m_soundFormat;
  std::vector<TChunk> m_soundChunks;
  std::vector<TChunk> m_frames;
  std::vector<TPaletteChange> m_paletteChanges;
  std::shared_ptr<const TOrlithWave> m_sound;

  std::vector<uint16_t> m_palette;   // 256 RGB565 colours.
  std::vector<uint8_t> m_indices;    // The 8-bit forms' picture, top row first.
  std::vector<uint16_t> m_picture;
  std::vector<uint8_t> m_data;       // The chunk being decoded.
  int64_t m_shownFrame = -1;
  size_t m_nextPaletteChange = 0;
};
