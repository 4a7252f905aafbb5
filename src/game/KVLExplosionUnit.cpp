/*
 * Runs an explosion through stages, one per tick. The constructor writes its first character,
 * Update advances the stage and frame, a primary spreads at stage 1, and at stage 3 the cell
 * empties and the hidden explosion is removed by TMap::Update. PutExplosion is how the rules
 * create explosions: it records the tick's events and stores the new object, destroying what stood
 * there.
 */
#include "game/KVLExplosionUnit.h"

#include <memory>

#include "game/KVLMapUnit.h"
#include "game/KVLScoreboardUnit.h"

TExplosion::TExplosion(int32_t column, int32_t row, bool secondary)
    : TKVLSprite(column, row, PictureImage(PictureIndex("Explosion"))), Secondary(secondary) {
    FrameDelay = 100;  // the picture does not animate by itself
    Stage = Secondary ? 1 : 0;
    if (Map) Map->SetTile(Column, Row, Secondary ? '%' : '&');
    SetFrame(Stage);
}

void TExplosion::Update() {
    ++Stage;
    SetFrame(Stage);
    if (Stage == 1) {
        Map->SetTile(Column, Row, '%');
        if (!Secondary) Spread();
    }
    if (Stage == 3) {
        Map->SetTile(Column, Row, ' ');
        Hide();
    }
}

void TExplosion::Spread() {
    static const int32_t steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (const auto& step : steps) {
        const int32_t c = Column + step[0], r = Row + step[1];
        if (!TMap::Inside(c, r)) continue;
        // Bombs and the player set off primary explosions that spread in turn; "&" cells and "X"
        // walls are left alone; enemies score before being replaced; everything else, empty cells
        // included, gets a secondary explosion.
        switch (Map->GetTile(c, r)) {
            case 'B':
            case 'S':
                PutExplosion(c, r, false, true);
                break;
            case '&':
            case 'X':
                break;
            case '1':
                Scoreboard->DecTrigons();
                Scoreboard->SetScore(Scoreboard->Score + TrigonScore);
                PutExplosion(c, r, true, true);
                break;
            case '2':
                Scoreboard->DecCircsaws();
                Scoreboard->SetScore(Scoreboard->Score + CircsawScore);
                PutExplosion(c, r, true, true);
                break;
            default:
                PutExplosion(c, r, true, true);
                break;
        }
    }
}

void PutExplosion(int32_t column, int32_t row, bool secondary, bool marked) {
    if (!Map || !TMap::Inside(column, row)) return;
    // The events of the explosion and of what it hits.
    const int32_t hit = Map->GetTile(column, row);
    if (hit == 'S') Map->Record(TLevelEvent::PlayerLost);
    if (hit == '1' || hit == '2') Map->Record(TLevelEvent::EnemyDestroyed);
    // Only a primary explosion counts as an Explosion event, so a chain of secondaries adds none.
    if (!secondary) Map->Record(TLevelEvent::Explosion);
    auto explosion = std::make_unique<TExplosion>(column, row, secondary);
    explosion->Manual = marked;
    Map->SetObject(column, row, std::move(explosion));
}
