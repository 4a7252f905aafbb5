#pragma once

#include <memory>

#include "game/KVLSpriteUnit.h"

// The conenab: never moves; each tick, with one chance in a hundred, it
// spreads a new conenab into a random neighbouring " " or "." cell.
class TConenab : public TKVLSprite {
public:
    // Writes "3" into the cell and starts the picture at a random frame.
    TConenab(int32_t column, int32_t row);

    void Update() override;
    std::unique_ptr<TKVLSprite> Clone() const override { return std::make_unique<TConenab>(*this); }
};
