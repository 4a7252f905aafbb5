#include "screens/KVLStarMap1Unit.h"

#include <algorithm>

namespace {

constexpr int32_t GalaxyLinkEntry = 17;
constexpr int32_t LastProgress = 30;

// Levels outside 0-29 count as 0. A level beyond the galaxy (the player
// went on through the link and came back) stays at the link entry, so that
// every star shows as visited and no path or selection leaves the entries.
int32_t InRange(int32_t level) { return level >= 0 && level <= 29 ? std::min(level, GalaxyLinkEntry) : 0; }

// The level reached may also be 30, every level done: the whole galaxy is
// visited then, as for any level beyond it.
int32_t ReachedInRange(int32_t level) { return level == LastProgress ? GalaxyLinkEntry : InRange(level); }

const TStarMap::TLayout GalaxyLayout = {"starmap.isb", 18, GalaxyLinkEntry, 50, 260, 256 + 17, 0};

}  // namespace

TStarMap1::TStarMap1(TXMapPack* pack, int32_t levelReached, int32_t current) {
    Reached = ReachedInRange(levelReached);
    Current = InRange(current);
    Build(pack, GalaxyLayout);
}

TStarMap1::~TStarMap1() = default;
