// The program's one pseudo-random generator, seeded once at start.
#include "base/GameRandom.h"

namespace {

uint64_t state = 0;

// SplitMix64: every 64-bit state is valid and the sequence depends only on the seed,
// so runs with the same seed replay exactly.
uint64_t Next() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void RandomSeed(uint64_t seed) { state = seed; }

int32_t RandomInt(int32_t n) {
  if (n <= 0) return 0;
  // The high half of a 64 x 32-bit product: uniform enough for n far below 2^32.
  return static_cast<int32_t>((static_cast<unsigned __int128>(Next()) * static_cast<uint32_t>(n)) >>
                              64);
}
