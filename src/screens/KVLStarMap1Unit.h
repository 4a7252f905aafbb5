#pragma once

#include <cstdint>

#include "screens/KVLStarMapUnit.h"

// The galaxy: levels 0-16 on entries 0-16 and entry 17, "WARP", the link to
// the solar system (result 273: the other screen on level 17).
class TStarMap1 : public TStarMap {
public:
    // levelReached and current are level numbers; outside 0-29 they count as
    // 0, and both are kept within the screen's 18 entries (a level reached
    // beyond the galaxy, 30 included, makes every star visited and the link
    // the next target).
    TStarMap1(TXMapPack* pack, int32_t levelReached, int32_t current);
    ~TStarMap1() override;
};
