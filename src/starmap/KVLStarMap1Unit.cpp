#include "starmap/KVLStarMap1Unit.h"

#include <algorithm>

namespace {

constexpr int32_t GalaxyLinkEntry = 17;

int32_t InRange(int32_t Level) { return Level >= 0 && Level <= 29 ? std::min(Level, GalaxyLinkEntry) : 0; }

}  // namespace

TStarMap1::TStarMap1(TXMapPack* Pack, int32_t LevelReached, int32_t Current_) {
    Reached = InRange(LevelReached);
    Current = InRange(Current_);
    TLayout layout;
    layout.ProgramName = "starmap.isb";
    layout.EntryCount = 18;
    layout.LinkEntry = GalaxyLinkEntry;
    layout.LinkX = 50;
    layout.LinkY = 260;
    layout.LinkResult = 256 + 17;
    layout.LevelOffset = 0;
    Build(Pack, layout);
}

TStarMap1::~TStarMap1() = default;
