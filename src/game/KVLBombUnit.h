#pragma once

#include <memory>

#include "game/KVLSpriteUnit.h"

// A bomb: falls like a boulder, rolls off a rock before it has started
// falling, and explodes in the tick after it comes to rest from a fall or
// a roll. A bomb resting on solid ground waits for an explosion.
class TBomb : public TKVLSprite {
public:
    bool Falling = false;  // it has moved by falling or rolling

    // Writes "B" into the cell; the caller stores the bomb there.
    TBomb(int32_t column, int32_t row);

    void Update() override;
    std::unique_ptr<TKVLSprite> Clone() const override { return std::make_unique<TBomb>(*this); }
    // Moves by whole cells (the player's push).
    void MoveBy(int32_t columns, int32_t rows) override { MoveByCells(columns, rows); }
};
