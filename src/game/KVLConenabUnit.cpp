/*
 * Grows conenabs: a tick spreads one only when the rules' stream draws 99 out of 100, into one of
 * four random neighbours holding " " or ".".
 */
#include "game/KVLConenabUnit.h"

#include <memory>

#include "core/Random.h"
#include "game/KVLMapUnit.h"

TConenab::TConenab(int32_t column, int32_t row) : TKVLSprite(column, row, PictureImage(PictureIndex("3"))) {
    // The frame comes from AnimationRandom, leaving the seeded RulesRandom untouched.
    SetFrame(AnimationRandom.Next(ImageWidth() / CellSize));
    if (Map) Map->SetTile(Column, Row, '3');
}

void TConenab::Update() {
    if (RulesRandom.Next(100) != 99) return;
    const int32_t d = RulesRandom.Next(4);
    const int32_t c = Column + DirectionSteps[d][0], r = Row + DirectionSteps[d][1];
    const int32_t there = Map->GetTile(c, r);
    if (there == ' ' || there == '.') Map->SetObject(c, r, std::make_unique<TConenab>(c, r));
}
