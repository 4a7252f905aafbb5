/*
 * Defines the three streams; RandSeed gives them one seed, on the calling thread.
 */
#include "core/Random.h"

thread_local TRandom RulesRandom;
thread_local TRandom AnimationRandom;
TRandom CoderRandom;

void RandSeed(uint32_t seed) {
    RulesRandom.Seed = seed;
    AnimationRandom.Seed = seed;
    CoderRandom.Seed = seed;
}
