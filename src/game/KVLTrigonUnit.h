#pragma once

#include <memory>

#include <cstdint>

#include "game/KVLSpriteUnit.h"

// The trigon: runs straight ahead and turns left (counter-clockwise) once
// per tick while blocked. Walking into an explosion or into the player
// destroys it, and it counts as destroyed in both cases.
class TTrigon : public TKVLSprite {
public:
    int32_t Direction = 1;  // 0 up, 1 right, 2 down, 3 left
    int32_t Pictures[4] = {-1, -1, -1, -1};  // "13", "14", "1", "12" (up, right, down, left)

    TTrigon(int32_t column, int32_t row);

    void Update() override;
    std::unique_ptr<TKVLSprite> Clone() const override { return std::make_unique<TTrigon>(*this); }
};
