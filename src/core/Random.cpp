#include "core/Random.h"

namespace {

uint32_t Seed = 0;

}  // namespace

void RandSeed(uint32_t seed) { Seed = seed; }

uint32_t GetRandSeed() { return Seed; }

int32_t Random(int32_t n) {
    Seed = Seed * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(Seed) * static_cast<uint32_t>(n)) >> 32);
}
