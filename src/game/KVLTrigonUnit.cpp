/*
 * Moves a trigon one cell per tick on the level map, turning left while the cell ahead is not
 * enterable. The map holds the object. Update takes it out of its old cell before moving and
 * stores it again only when the new cell was empty. Any other enterable cell ends the trigon and
 * adds its score.
 */
#include "game/KVLTrigonUnit.h"

#include <memory>

#include "game/KVLExplosionUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLScoreboardUnit.h"

TTrigon::TTrigon(int32_t column, int32_t row) : TKVLSprite(column, row, PictureImage(PictureIndex("1"))) {
    Pictures[0] = PictureIndex("13");
    Pictures[1] = PictureIndex("14");
    Pictures[2] = PictureIndex("1");
    Pictures[3] = PictureIndex("12");
}

void TTrigon::Update() {
    const int32_t c = Column + DirectionSteps[Direction][0], r = Row + DirectionSteps[Direction][1];
    const int32_t ahead = Map->GetTile(c, r);
    if (ahead != ' ' && ahead != '%' && ahead != '&' && ahead != 'S') {
        // Adding 3 modulo 4 turns counter-clockwise. For example, right (1) becomes up (0).
        Direction = (Direction + 3) % 4;
        SetPicture(PictureImage(Pictures[Direction]));
        Manual = true;
        return;
    }
    // The object is taken out of the map first, so it stays alive while its old cell is cleared
    // and the position is moved.
    std::unique_ptr<TKVLSprite> self = Map->ClearObject(Column, Row);
    Map->SetTile(Column, Row, ' ');
    MoveByCells(DirectionSteps[Direction][0], DirectionSteps[Direction][1]);
    Manual = true;
    if (ahead == ' ') {
        Map->SetTile(c, r, '1');
        Map->SetObject(c, r, std::move(self));
        return;
    }
    if (ahead == 'S') PutExplosion(c, r, false, false);  // replaces the player
    // This point is reached for every enterable cell except ' '.
    Scoreboard->DecTrigons();
    Scoreboard->SetScore(Scoreboard->Score + TrigonScore);
    Map->Record(TLevelEvent::EnemyDestroyed);
    // self goes out of scope here: the trigon is destroyed (an explosion it
    // walked into stays).
}
