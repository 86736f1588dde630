// Where the display device sends a movie's sound track: the audio module plays it beside
// the game's own sounds.
#pragma once

#include <memory>

struct TOrlithWave;

class TOrlithMovieSound {
public:
  virtual ~TOrlithMovieSound() = default;
  // From the start, once; it plays until it ends or StopMovieSound.
  virtual void PlayMovieSound(std::shared_ptr<const TOrlithWave> sound) = 0;
  // While the game is in the background the movie waits, and its sound with it.
  virtual void PauseMovieSound(bool paused) = 0;
  virtual void StopMovieSound() = 0;
};
