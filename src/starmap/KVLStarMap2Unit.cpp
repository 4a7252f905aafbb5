#include "starmap/KVLStarMap2Unit.h"

namespace {

constexpr int32_t SolarLevelOffset = 16;

int32_t InRange(int32_t Level) { return (Level >= 17 && Level <= 29 ? Level : 17) - SolarLevelOffset; }

}  // namespace

TStarMap2::TStarMap2(TXMapPack* Pack, int32_t LevelReached, int32_t Current_) {
    Reached = InRange(LevelReached);
    Current = InRange(Current_);
    TLayout layout;
    layout.ProgramName = "solmap.isb";
    layout.EntryCount = 14;
    layout.LinkEntry = 0;
    layout.LinkX = 1261;
    layout.LinkY = 267;
    layout.LinkResult = 256 + 16;
    layout.LevelOffset = SolarLevelOffset;
    Build(Pack, layout);
}

TStarMap2::~TStarMap2() = default;
