// libFuzzer entry over sound loading: whatever the sound library makes of the bytes,
// through our reader, with a header's claims never deciding what is allocated.
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/OrlithAudioWave.h"

// The system's Vorbis decoder keeps a few kilobytes when the sound library gives up on a
// damaged Ogg Vorbis header (in their code, not ours; the player reads a broken file
// once, see TOrlithAudio::LoadSound). Other leaks still fail the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TOrlithWave wave = ReadOrlithWave(std::span<const uint8_t>(data, size));
    if (wave.Channels < 1 || wave.Channels > 2 || wave.Frames() > kMaxWaveFrames) __builtin_trap();
  } catch (const EOrlithWaveError&) {}
  return 0;
}
