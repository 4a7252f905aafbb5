/*
 * Moves the rock once per tick. It crushes what it lands on after a fall, then falls into a free
 * cell below, or rolls sideways off rocks and walls.
 */
#include "game/KVLRockUnit.h"

#include "game/KVLExplosionUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLScoreboardUnit.h"

TRock::TRock(int32_t column, int32_t row) : TKVLSprite(column, row, PictureImage(PictureIndex("@"))) {}

void TRock::Update() {
    const int32_t below = Map->GetTile(Column, Row + 1);
    const bool wasFalling = Falling;
    // Crushes only when it fell in the previous tick. Crushing a trigon or circsaw lowers its
    // count and adds its score.
    const bool crushes = Falling && (below == '1' || below == '2' || below == 'B' || below == 'S');
    if (crushes) {
        if (below == '1') {
            Scoreboard->DecTrigons();
            Scoreboard->SetScore(Scoreboard->Score + TrigonScore);
        } else if (below == '2') {
            Scoreboard->DecCircsaws();
            Scoreboard->SetScore(Scoreboard->Score + CircsawScore);
        }
        PutExplosion(Column, Row + 1, false, false);
    }
    Falling = false;
    // Read again after a possible explosion, so the move sees the cell as it now is.
    const int32_t under = Map->GetTile(Column, Row + 1);
    if (under == ' ') {
        Map->MoveObject(*this, 0, 1, '@');
        Falling = true;
    } else if (under == '@' || under == 'X') {
        // Left is tried first. The rock rolls only when the side cell and the cell below it are
        // both " ".
        for (int32_t side : {-1, 1})
            if (Map->GetTile(Column + side, Row) == ' ' && Map->GetTile(Column + side, Row + 1) == ' ') {
                Map->MoveObject(*this, side, 0, '@');
                break;
            }
    }
    // A fall that ends on something the rock does not crush.
    if (wasFalling && !Falling && !crushes) Map->Record(TLevelEvent::RockLanded);
}
