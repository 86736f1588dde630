// The sound card: an SDL audio device that pulls 16-bit stereo from a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// No device could be opened; the message is the platform's reason.
class EOrlithAudioOutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TOrlithAudioOutput {
public:
  // Fills `frames` interleaved stereo frames; runs on the device's own thread.
  using TPull = std::function<void(int16_t* out, int frames)>;

  // Opens the default device at sampleRate and starts pulling at once.
  TOrlithAudioOutput(int sampleRate, TPull pull);
  // Stops the device; returns only when no pull is running any more.
  ~TOrlithAudioOutput();
  TOrlithAudioOutput(const TOrlithAudioOutput&) = delete;
  TOrlithAudioOutput& operator=(const TOrlithAudioOutput&) = delete;

private:
  static void Callback(void* self, uint8_t* stream, int bytes);

  std::shared_ptr<void> m_quietLibraries;  // First: it outlives the device.
  TPull m_pull;
  uint32_t m_device = 0;
};
