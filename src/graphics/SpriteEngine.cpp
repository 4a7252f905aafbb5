/*
 * Keeps the unit's single sprite engine, made at unit start and freed at shut-down; Add and Remove
 * edit its list of sprite pointers in place.
 */
#include "graphics/SpriteEngine.h"

#include <algorithm>

#include "graphics/SpriteUnit.h"

std::unique_ptr<TSpriteEngine> SpriteEngine;

namespace {

void SpriteEngineInit() { SpriteEngine = std::make_unique<TSpriteEngine>(); }
void SpriteEngineDone() { SpriteEngine.reset(); }

}  // namespace

const TUnitInfo SpriteEngineInfo = {"SpriteEngine", "1.08", SpriteEngineInit, SpriteEngineDone};

void TSpriteEngine::Add(TSprite* sprite) {
    // Null is skipped; a sprite added twice is listed twice, and Remove then takes out only its
    // first entry.
    if (sprite) Sprites.push_back(sprite);
}

void TSpriteEngine::Remove(TSprite* sprite) {
    auto it = std::find(Sprites.begin(), Sprites.end(), sprite);
    if (it != Sprites.end()) Sprites.erase(it);
}
