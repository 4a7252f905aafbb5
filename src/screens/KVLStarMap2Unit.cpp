#include "screens/KVLStarMap2Unit.h"

namespace {

constexpr int32_t SolarLevelOffset = 16;
constexpr int32_t LastProgress = 30;
constexpr int32_t LastEntry = 13;

int32_t InRange(int32_t level) { return (level >= 17 && level <= 29 ? level : 17) - SolarLevelOffset; }

// The level reached may also be 30, every level done: then every star of
// the solar system is visited, up to the last entry.
int32_t ReachedInRange(int32_t level) { return level == LastProgress ? LastEntry : InRange(level); }

const TStarMap::TLayout SolarLayout = {"solmap.isb", 14, 0, 1261, 267, 256 + 16, SolarLevelOffset};

}  // namespace

TStarMap2::TStarMap2(TXMapPack* pack, int32_t levelReached, int32_t current) {
    Reached = ReachedInRange(levelReached);
    Current = InRange(current);
    Build(pack, SolarLayout);
}

TStarMap2::~TStarMap2() = default;
