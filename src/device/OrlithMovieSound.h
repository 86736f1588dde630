// Where the display device sends a movie's sound track: the audio module plays it beside
// the game's own sounds.
#pragma once

#include <cstdint>
#include <span>

class TOrlithMovieSound {
public:
  virtual ~TOrlithMovieSound() = default;
  // A new track begins: what follows is queued behind nothing.
  virtual void StartMovieSound() = 0;
  // More of the track, interleaved 16-bit stereo at 44.1 kHz, played after what was
  // queued before; the movie queues ahead of its clock as it decodes.
  virtual void QueueMovieSound(std::span<const int16_t> stereo) = 0;
  // While the game is in the background the movie waits, and its sound with it.
  virtual void PauseMovieSound(bool paused) = 0;
  virtual void StopMovieSound() = 0;
};
