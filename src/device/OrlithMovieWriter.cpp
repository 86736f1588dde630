// Writing small movies, through the movie module (see OrlithMovieCodecs.h).
#include "device/OrlithMovieWriter.h"

#include "device/OrlithMovieCodecs.h"

std::vector<uint8_t> EncodeOrlithMovie(const TMovieClip& clip, const TMovieEncoding& encoding) {
  return OrlithMovieCodecs().Encode(clip, encoding);
}
