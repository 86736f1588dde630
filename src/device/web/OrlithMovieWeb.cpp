// The page has no video decoders: every movie is refused with the reason, so the display
// skips it with a warning that names the file, as it does any movie it cannot play.
#include "device/OrlithMovie.h"

#include "device/OrlithMovieCodecs.h"

namespace {
constexpr const char* kNoDecoders = "movies are not played in the browser";
}

TOrlithMovie::TOrlithMovie(std::shared_ptr<TOrlithMovieSource>) { throw EOrlithMovieError(kNoDecoders); }

std::unique_ptr<TOrlithMovie> TOrlithMovie::OpenFile(const std::string&) { throw EOrlithMovieError(kNoDecoders); }

std::unique_ptr<TOrlithMovie> TOrlithMovie::FromBytes(std::vector<uint8_t>) { throw EOrlithMovieError(kNoDecoders); }

TOrlithMovie::~TOrlithMovie() = default;

int TOrlithMovie::Width() const { return 0; }
int TOrlithMovie::Height() const { return 0; }
bool TOrlithMovie::HasSound() const { return false; }
bool TOrlithMovie::AdvanceTo(uint64_t, int, const TMovieSoundSink&) { return false; }
const std::vector<uint16_t>& TOrlithMovie::Picture() const {
  static const std::vector<uint16_t> none;
  return none;
}
