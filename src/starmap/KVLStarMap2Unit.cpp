#include "starmap/KVLStarMap2Unit.h"

namespace {

constexpr int32_t SolarLevelOffset = 16;

int32_t InRange(int32_t Level) { return (Level >= 17 && Level <= 29 ? Level : 17) - SolarLevelOffset; }

const TStarMap::TLayout SolarLayout = {"solmap.isb", 14, 0, 1261, 267, 256 + 16, SolarLevelOffset};

}  // namespace

TStarMap2::TStarMap2(TXMapPack* Pack, int32_t LevelReached, int32_t Current_) {
    Reached = InRange(LevelReached);
    Current = InRange(Current_);
    Build(Pack, SolarLayout);
}

TStarMap2::~TStarMap2() = default;
