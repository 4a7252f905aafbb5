/*
 * Moves a circsaw one cell per tick along walls, keeping an opening on its left. Update picks a
 * new direction or advances, and Advance either steps into an empty cell or sets off an explosion
 * in an attackable one. JustTurned links two ticks, so a turn in one tick is followed by a step
 * the next.
 */
#include "game/KVLCircsawUnit.h"

#include "game/KVLExplosionUnit.h"
#include "game/KVLMapUnit.h"

namespace {

// The step (columns, rows) of direction 1..4.
const int32_t* Step(int32_t d) { return DirectionSteps[d - 1]; }

// Direction D turned by Quarter quarter turns clockwise, in 1..4.
int32_t Turned(int32_t d, int32_t quarter) { return (d - 1 + quarter + 4) % 4 + 1; }

}  // namespace

TCircsaw::TCircsaw(int32_t column, int32_t row) : TKVLSprite(column, row, PictureImage(PictureIndex("2"))) {
    Pictures[1] = PictureIndex("23");
    Pictures[2] = PictureIndex("24");
    Pictures[3] = PictureIndex("2");
    Pictures[4] = PictureIndex("22");
}

bool TCircsaw::Attackable(int32_t character) {
    switch (character) {
        case '+':
        case '3':
        case '=':
        case 'B':
        case 'S':
        case 'b':
            return true;
        default:
            return false;
    }
}

bool TCircsaw::Passable(int32_t character) { return character == ' ' || Attackable(character); }

int32_t TCircsaw::TileIn(int32_t d) const { return Map->GetTile(Column + Step(d)[0], Row + Step(d)[1]); }

bool TCircsaw::Advance() {
    const int32_t ahead = TileIn(Direction);
    if (ahead == ' ') {
        // The old cell reads TileVacated until the tick ends, so objects that look for " " later
        // in this tick do not enter it.
        Map->MoveObject(*this, Step(Direction)[0], Step(Direction)[1], '2', TileVacated);
        JustTurned = false;
        return true;
    }
    if (Attackable(ahead)) {
        // The explosion is unmarked, so if its cell comes later in TMap::Update's column-then-row
        // order it advances a stage in this same tick; the circsaw stays put and JustTurned keeps
        // its value.
        PutExplosion(Column + Step(Direction)[0], Row + Step(Direction)[1], false, false);
        return true;
    }
    return false;
}

void TCircsaw::Update() {
    if (Direction < 1 || Direction > 4) Direction = 2;
    if (JustTurned && Advance()) return;

    const int32_t left = Turned(Direction, -1), right = Turned(Direction, 1), behind = Turned(Direction, 2);
    bool advance = false;
    if (Passable(TileIn(left))) {
        Direction = left;
        JustTurned = true;
    } else if (Passable(TileIn(Direction))) {
        advance = true;
    } else if (Passable(TileIn(right))) {
        Direction = right;
        JustTurned = true;
    } else if (Passable(TileIn(behind))) {
        // With only the cell behind open it turns a quarter right without moving: facing up, it
        // turns right, then next tick finds down on its right, turns there and steps the tick
        // after.
        Direction = right;
    } else {
        Direction = left;
    }
    SetPicture(PictureImage(Pictures[Direction]));
    Manual = true;
    if (advance) Advance();
}
