#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Object.h"
#include "core/Units.h"

class TSprite;

// A plain list of sprites (not owned). The game keeps its objects in the
// level grid and leaves the engine's list empty.
class TSpriteEngine : public TObject {
public:
    std::vector<TSprite*> Sprites;

    void Add(TSprite* sprite);
    // Takes the sprite out of the list (not freed); unknown sprites are ignored.
    void Remove(TSprite* sprite);
    void Clear() { Sprites.clear(); }
    int32_t Count() const { return static_cast<int32_t>(Sprites.size()); }
};

// The unit's engine, created at unit start and freed at shut-down.
extern std::unique_ptr<TSpriteEngine> SpriteEngine;

extern const TUnitInfo SpriteEngineInfo;
