#include "starmap/KVLStarMap2Unit.h"

namespace {

constexpr int32_t SolarLevelOffset = 16;
constexpr int32_t LastProgress = 30;
constexpr int32_t LastEntry = 13;

int32_t InRange(int32_t Level) { return (Level >= 17 && Level <= 29 ? Level : 17) - SolarLevelOffset; }

// The level reached may also be 30, every level done: then every star of
// the solar system is visited, up to the last entry.
int32_t ReachedInRange(int32_t Level) { return Level == LastProgress ? LastEntry : InRange(Level); }

const TStarMap::TLayout SolarLayout = {"solmap.isb", 14, 0, 1261, 267, 256 + 16, SolarLevelOffset};

}  // namespace

TStarMap2::TStarMap2(TXMapPack* Pack, int32_t LevelReached, int32_t Current_) {
    Reached = ReachedInRange(LevelReached);
    Current = InRange(Current_);
    Build(Pack, SolarLayout);
}

TStarMap2::~TStarMap2() = default;
