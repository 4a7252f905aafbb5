#include "core/Random.h"

TRandom RulesRandom;
TRandom AnimationRandom;
TRandom CoderRandom;

void RandSeed(uint32_t seed) {
    RulesRandom.Seed = seed;
    AnimationRandom.Seed = seed;
    CoderRandom.Seed = seed;
}
