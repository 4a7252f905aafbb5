#include "game/KVLBombUnit.h"

#include "game/KVLExplosionUnit.h"
#include "game/KVLMapUnit.h"

TBomb::TBomb(int32_t column, int32_t row) : TKVLSprite(column, row, PictureImage(PictureIndex("B"))) {
    if (Map) Map->SetTile(Column, Row, 'B');
}

void TBomb::Update() {
    bool moved = false;
    if (Map->GetTile(Column, Row + 1) == ' ') {
        Map->MoveObject(*this, 0, 1, 'B');
        Falling = true;
        moved = true;
    } else if (!Falling && Map->GetTile(Column, Row + 1) == '@') {
        for (int32_t side : {-1, 1})
            if (Map->GetTile(Column + side, Row) == ' ' && Map->GetTile(Column + side, Row + 1) == ' ') {
                Map->MoveObject(*this, side, 0, 'B');
                Falling = true;
                moved = true;
                break;
            }
    }
    // The explosion takes the bomb's own cell and so destroys the bomb:
    // nothing of it may be touched afterwards.
    if (!moved && Falling) PutExplosion(Column, Row, false, false);
}
