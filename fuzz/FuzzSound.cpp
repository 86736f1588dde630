// libFuzzer entry over sound loading: whatever the sound library makes of the bytes,
// through our reader, with a header's claims never deciding what is allocated.
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/OrlithAudioWave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TOrlithWave wave = ReadOrlithWave(std::span<const uint8_t>(data, size));
    if (wave.Channels < 1 || wave.Channels > 2 || wave.Frames() > kMaxWaveFrames) __builtin_trap();
  } catch (const EOrlithWaveError&) {
  }
  return 0;
}
