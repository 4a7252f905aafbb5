#pragma once

#include <cstdint>

// The program's one pseudo-random generator: a 32-bit linear congruential
// generator (seed * 134775813 + 1). Seeded from the tick count at start and
// explicitly by tests and replays, so a run repeats exactly.
void RandSeed(uint32_t seed);
uint32_t GetRandSeed();
// 0 .. n-1; 0 when n <= 0.
int32_t Random(int32_t n);
