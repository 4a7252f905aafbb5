#pragma once

#include <memory>

#include <cstdint>

#include "game/KVLSpriteUnit.h"

// Points for each trigon and each circsaw destroyed.
constexpr int32_t TrigonScore = 100;
constexpr int32_t CircsawScore = 100;

// An explosion: a primary one shows "&" for one tick, then "%" for two and
// spreads once into its eight neighbours at the first of them; a secondary
// one shows "%" from the start, does not spread and is gone after its
// second tick. The picture frame follows the stage.
class TExplosion : public TKVLSprite {
public:
    int32_t Stage = 0;  // 0..3
    bool Secondary = false;

    // Writes "&" (primary) or "%" (secondary) into the cell.
    TExplosion(int32_t column, int32_t row, bool secondary);

    void Update() override;
    std::unique_ptr<TKVLSprite> Clone() const override { return std::make_unique<TExplosion>(*this); }

private:
    void Spread();
};

// Stores a new explosion in the cell (destroying what stood there); marked
// sets its moved-this-tick mark so that this tick does not update it.
void PutExplosion(int32_t column, int32_t row, bool secondary, bool marked);
