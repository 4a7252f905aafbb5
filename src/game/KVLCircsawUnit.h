#pragma once

#include <memory>

#include <cstdint>

#include "game/KVLSpriteUnit.h"

// The circsaw: follows walls by the left-hand rule, turning toward an
// opening on its left and stepping into it the next tick. It attacks the
// player, bombs, conenabs and pickups it meets by setting off an explosion
// in their cell. The cell it leaves reads as code 31 for the rest of the
// tick.
class TCircsaw : public TKVLSprite {
public:
    int32_t Direction = 2;  // 1 up, 2 right, 3 down, 4 left
    bool JustTurned = false;
    int32_t Pictures[5] = {-1, -1, -1, -1, -1};  // by direction: "23", "24", "2", "22"

    TCircsaw(int32_t column, int32_t row);

    void Update() override;
    std::unique_ptr<TKVLSprite> Clone() const override { return std::make_unique<TCircsaw>(*this); }

    // "+", "3", "=", "B", "S", "b".
    static bool Attackable(int32_t character);
    // The attackable characters and " ".
    static bool Passable(int32_t character);

private:
    int32_t TileIn(int32_t d) const;
    // Steps forward into " " or attacks what is ahead; false for anything else.
    bool Advance();
};
