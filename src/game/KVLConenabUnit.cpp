#include "game/KVLConenabUnit.h"

#include <memory>

#include "core/Random.h"
#include "game/KVLMapUnit.h"

TConenab::TConenab(int32_t column, int32_t row) : TKVLSprite(column, row, PictureImage(PictureIndex("3"))) {
    SetFrame(Random(ImageWidth() / CellSize));
    if (Map) Map->SetTile(Column, Row, '3');
}

void TConenab::Update() {
    if (Random(100) != 99) return;
    static const int32_t steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const int32_t d = Random(4);
    const int32_t c = Column + steps[d][0], r = Row + steps[d][1];
    const int32_t there = Map->GetTile(c, r);
    if (there == ' ' || there == '.') Map->SetObject(c, r, std::make_unique<TConenab>(c, r));
}
