#pragma once

#include <memory>

#include "game/KVLSpriteUnit.h"

// The rock: falls into " " below it, crushes an enemy, a bomb or the player
// it lands on (the tick after the fall), and rolls off rocks and "X" walls.
// It never explodes itself.
class TRock : public TKVLSprite {
public:
    bool Falling = false;  // it fell in the previous tick

    TRock(int32_t column, int32_t row);

    void Update() override;
    std::unique_ptr<TKVLSprite> Clone() const override { return std::make_unique<TRock>(*this); }
    // Moves by whole cells (the player's push).
    void MoveBy(int32_t columns, int32_t rows) override { MoveByCells(columns, rows); }
};
