/*
 * Builds a level's starting state from a tile map in three separate steps. ReadLevelTime reads the
 * "Time" extra line, PlaceLevelObjects creates the objects in the global Map, and
 * CountLevelEnemies sets the global Scoreboard's enemy counts. Map has to exist before the second
 * step and Scoreboard before the third; these functions do not create them.
 */
#include "game/KVLLevelSetupUnit.h"

#include <memory>

#include "core/SysUtils.h"
#include "game/KVLBombUnit.h"
#include "game/KVLCircsawUnit.h"
#include "game/KVLConenabUnit.h"
#include "game/KVLExplosionUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLRockUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "game/KVLTrigonUnit.h"
#include "maps/TileMapUnit.h"

namespace {

// The characters of the tile map's 26 x 26 cells, row outer.
template <typename F>
void ForEachCell(const TTileMap& tileMap, F&& visit) {
    // Clipped to both the 26 x 26 grid and the tile map, so a smaller map visits only its own
    // cells.
    for (int32_t r = 0; r < MapSize && r < tileMap.Height; ++r)
        for (int32_t c = 0; c < MapSize && c < tileMap.Width; ++c) visit(c, r, tileMap.GetTile(c, r));
}

}  // namespace

bool ReadLevelTime(const TTileMap& tileMap, int32_t& time) {
    const int32_t i = tileMap.ExtraLines ? tileMap.ExtraLines->IndexOfName("Time") : -1;
    // Missing extra lines, a missing "Time" line and a value that is not an integer all give
    // false.
    return i >= 0 && TryStrToInt(tileMap.ExtraLines->ValueFromIndex(i), time);
}

TPlayer* PlaceLevelObjects(const TTileMap& tileMap) {
    TPlayer* player = nullptr;
    ForEachCell(tileMap, [&](int32_t c, int32_t r, int32_t tile) {
        std::unique_ptr<TKVLSprite> object;
        switch (tile) {
            case '%': object = std::make_unique<TExplosion>(c, r, false); break;
            case '1': object = std::make_unique<TTrigon>(c, r); break;
            case '2': object = std::make_unique<TCircsaw>(c, r); break;
            case '3': object = std::make_unique<TConenab>(c, r); break;
            case '@': object = std::make_unique<TRock>(c, r); break;
            case 'B': object = std::make_unique<TBomb>(c, r); break;
            case 'S': {
                auto figure = std::make_unique<TPlayer>(c, r);
                // With several "S" cells, the last one in row-outer order is returned.
                player = figure.get();
                object = std::move(figure);
                break;
            }
            // Other characters get no object; the cell keeps just its tile.
            default: return;
        }
        Map->SetObject(c, r, std::move(object));
    });
    return player;
}

void CountLevelEnemies(const TTileMap& tileMap) {
    // The counts start from zero, so calling this again does not add to old counts.
    Scoreboard->SetTrigons(0);
    Scoreboard->SetCircsaws(0);
    ForEachCell(tileMap, [](int32_t, int32_t, int32_t tile) {
        if (tile == '1') Scoreboard->SetTrigons(Scoreboard->Trigons + 1);
        if (tile == '2') Scoreboard->SetCircsaws(Scoreboard->Circsaws + 1);
    });
}
