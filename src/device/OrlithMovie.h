// The movie reader: any container and codec the system's video libraries decode, as
// RGB565 pictures on a frame clock, with its sound track as 44.1 kHz stereo.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class TOrlithMovieDecoder;

// A movie that cannot be played; the text is the reason (the decoding library's own
// words, or the system's for a file that cannot be opened).
class EOrlithMovieError : public std::runtime_error {
public:
  explicit EOrlithMovieError(const std::string& reason) : std::runtime_error(reason) {}
  static constexpr const char* kNoVideo = "the file has no video stream";
  static constexpr const char* kTooLarge = "picture larger than 2048 pixels a side";
};

// Where the movie's bytes come from: reads are positioned and may come up short.
class TOrlithMovieSource {
public:
  virtual ~TOrlithMovieSource() = default;
  virtual uint64_t Size() const = 0;
  // The number of bytes read, 0 at the end or on failure.
  virtual size_t Read(uint64_t offset, void* destination, size_t count) = 0;
};

// Sound as it is decoded: interleaved 16-bit stereo at kSampleRate.
using TMovieSoundSink = std::function<void(std::span<const int16_t>)>;

// Decodes only as far as the clock has come: the next picture and about half a second
// of sound are ahead of it, never more, so a long movie plays in the memory of a short
// one. Each picture is converted to RGB565 once, when it comes to be shown. A damaged
// frame leaves the last picture; a file cut short ends where its data ends.
class TOrlithMovie {
public:
  static constexpr int kMaxSide = 2048;
  static constexpr int kSampleRate = 44100;

  // Throw EOrlithMovieError.
  explicit TOrlithMovie(std::shared_ptr<TOrlithMovieSource> source);
  static std::unique_ptr<TOrlithMovie> OpenFile(const std::string& path);
  static std::unique_ptr<TOrlithMovie> FromBytes(std::vector<uint8_t> bytes);
  ~TOrlithMovie();
  TOrlithMovie(const TOrlithMovie&) = delete;
  TOrlithMovie& operator=(const TOrlithMovie&) = delete;

  int Width() const;
  int Height() const;
  bool HasSound() const;

  // Brings Picture() to what shows at `tick` of a clock of framesPerSecond ticks (frame
  // f shows from the first tick at or after its time), and hands the sound up to a
  // little past that time to `sound`. Ticks go forward; an earlier one shows what is
  // shown. Returns false once the movie is over at that tick: its last picture's time
  // has passed and its sound has played out.
  bool AdvanceTo(uint64_t tick, int framesPerSecond, const TMovieSoundSink& sound);

  // Width() x Height() pixels, top row first; black before the first picture.
  const std::vector<uint16_t>& Picture() const;

private:
  std::unique_ptr<TOrlithMovieDecoder> m_decoder;
};
