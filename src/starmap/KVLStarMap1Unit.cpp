#include "starmap/KVLStarMap1Unit.h"

#include <algorithm>

namespace {

constexpr int32_t GalaxyLinkEntry = 17;
constexpr int32_t LastProgress = 30;

// Levels outside 0-29 count as 0. A level beyond the galaxy (the player
// went on through the link and came back) stays at the link entry, so that
// every star shows as visited and no path or selection leaves the entries.
int32_t InRange(int32_t Level) { return Level >= 0 && Level <= 29 ? std::min(Level, GalaxyLinkEntry) : 0; }

// The level reached may also be 30, every level done: the whole galaxy is
// visited then, as for any level beyond it.
int32_t ReachedInRange(int32_t Level) { return Level == LastProgress ? GalaxyLinkEntry : InRange(Level); }

const TStarMap::TLayout GalaxyLayout = {"starmap.isb", 18, GalaxyLinkEntry, 50, 260, 256 + 17, 0};

}  // namespace

TStarMap1::TStarMap1(TXMapPack* Pack, int32_t LevelReached, int32_t Current_) {
    Reached = ReachedInRange(LevelReached);
    Current = InRange(Current_);
    Build(Pack, GalaxyLayout);
}

TStarMap1::~TStarMap1() = default;
