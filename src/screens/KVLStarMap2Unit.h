#pragma once

#include <cstdint>

#include "screens/KVLStarMapUnit.h"

// The solar system: entry 0, "WARP", the link back to the galaxy (result
// 272: the other screen on level 16), and levels 17-29 on entries 1-13.
class TStarMap2 : public TStarMap {
public:
    // levelReached and current are level numbers; outside 17-29 they count
    // as 17, except a level reached of 30 (every level done), which makes
    // every star visited.
    TStarMap2(TXMapPack* pack, int32_t levelReached, int32_t current);
    ~TStarMap2() override;
};
