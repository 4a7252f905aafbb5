#pragma once

#include <cstdint>

class TPlayer;
class TTileMap;

// A level's start from its tile map, shared by the level runner, replays, the
// level checker and the solver.

// The time limit of the level's "Time" extra line; false when the line is
// missing or not a number.
bool ReadLevelTime(const TTileMap& tileMap, int32_t& time);
// Creates the game object of every object character of the tile map in Map
// (row outer, column inner); returns the last player placed.
TPlayer* PlaceLevelObjects(const TTileMap& tileMap);
// Sets the scoreboard's trigon and circsaw counts from the tile map.
void CountLevelEnemies(const TTileMap& tileMap);
