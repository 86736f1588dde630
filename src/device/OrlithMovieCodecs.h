// The part of movie support that needs the system's video libraries. It lives in a
// module of its own ("libtalmor-movie.so"), loaded the first time a movie is opened or
// written: a run that shows no movie never maps those libraries, which would otherwise
// take most of the player's memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/OrlithMovie.h"
#include "device/OrlithMovieWriter.h"

// One open movie, as TOrlithMovie describes it.
class TOrlithMovieDecoder {
public:
  virtual ~TOrlithMovieDecoder() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool HasSound() const = 0;
  virtual bool AdvanceTo(uint64_t tick, int framesPerSecond, const TMovieSoundSink& sound) = 0;
  virtual const std::vector<uint16_t>& Picture() const = 0;
};

// What the module offers. Its functions throw EOrlithMovieError as TOrlithMovie and
// EncodeOrlithMovie do.
class TOrlithMovieCodecs {
public:
  virtual std::unique_ptr<TOrlithMovieDecoder> Open(
      std::shared_ptr<TOrlithMovieSource> source) const = 0;
  virtual std::vector<uint8_t> Encode(const TMovieClip& clip,
                                      const TMovieEncoding& encoding) const = 0;

protected:
  ~TOrlithMovieCodecs() = default;
};

// The module's one entry point, looked up by this name.
#define TALMOR_MOVIE_ENTRY "TalmorMovieCodecs"
extern "C" const TOrlithMovieCodecs* TalmorMovieCodecs();

// The module's codecs, loading it on the first call; throws EOrlithMovieError naming
// the module and the reason when it cannot be loaded.
const TOrlithMovieCodecs& OrlithMovieCodecs();
