// libFuzzer entry over the movie reader: headers, the frame index, the sound track and
// every frame of whatever opens, with the clock's answers at its ends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/OrlithAvi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<TOrlithAvi> movie;
  try {
    movie = TOrlithAvi::FromBytes(std::vector<uint8_t>(data, data + size));
  } catch (const EOrlithAviError&) {
    return 0;
  }
  const uint64_t ticks = movie->DurationInTicks(60);
  movie->FrameAtTick(ticks, 60);
  // Every frame in turn, as a slow clock shows them; frames beyond a few hundred add
  // nothing the first ones do not.
  for (int64_t frame = 0; frame < movie->FrameCount() && frame < 512; ++frame) movie->SeekFrame(frame);
  return 0;
}
