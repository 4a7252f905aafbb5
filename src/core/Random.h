#pragma once

#include <cstdint>

// A seedable pseudo-random stream: a 32-bit linear congruential generator
// (seed * 134775813 + 1) whose draws map onto 0 .. n-1.
class TRandom {
public:
    uint32_t Seed = 0;  // the state; the next draw starts from it

    TRandom() = default;
    explicit TRandom(uint32_t seed) : Seed(seed) {}

    // 0 .. n-1; 0 when n <= 0 (the stream moves on all the same).
    int32_t Next(int32_t n) {
        Seed = Seed * 134775813u + 1u;
        if (n <= 0) return 0;
        return static_cast<int32_t>((static_cast<uint64_t>(Seed) * static_cast<uint32_t>(n)) >> 32);
    }
};

// The program's three streams, kept apart so that one never shifts
// another: the level rules (the conenab's spreading), sprite animation
// (random start frames, the conenab's picture) and the progress coder.
// The level's two streams are one per thread, like the level state, so a
// level played on another thread (the level editor's check) never shifts the
// game's; RandSeed seeds the calling thread's.
extern thread_local TRandom RulesRandom;
extern thread_local TRandom AnimationRandom;
extern TRandom CoderRandom;

// Seeds all three streams (the program seeds them from the tick count at
// start, tests with a fixed number, so that a run repeats exactly).
void RandSeed(uint32_t seed);
