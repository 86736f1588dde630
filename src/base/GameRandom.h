// The program's one pseudo-random generator, seeded once at start.
#pragma once

#include <cstdint>

void RandomSeed(uint64_t seed);
// A uniform random integer in 0..n-1; 0 when n is 0 or less.
int32_t RandomInt(int32_t n);
