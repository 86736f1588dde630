// libFuzzer entry over the movie reader: opening, every picture and the sound of
// whatever opens, on a 60 Hz clock, with the memory of one picture and a little sound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "device/OrlithMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<TOrlithMovie> movie;
  try {
    movie = TOrlithMovie::FromBytes(std::vector<uint8_t>(data, data + size));
  } catch (const EOrlithMovieError&) {
    return 0;
  }
  size_t sound = 0;
  const TMovieSoundSink sink = [&](std::span<const int16_t> stereo) { sound += stereo.size(); };
  // A few seconds of ticks, then one long jump: time stamps far apart must not make the
  // reader hold what lies between them.
  uint64_t tick = 0;
  for (; tick < 600 && movie->AdvanceTo(tick, 60, sink); ++tick) {}
  movie->AdvanceTo(tick + 1000000, 60, sink);
  if (movie->Picture().size() != size_t(movie->Width()) * size_t(movie->Height())) __builtin_trap();
  return 0;
}
