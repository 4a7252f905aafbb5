#pragma once

// Replays: the keys held at every game tick of one level, with what is
// needed to play them again exactly (the level, a checksum of its map, the
// random seed the level started with and the program version).
//
// Text form (lines end with LF; "#" lines and blank lines are skipped when
// reading):
//
//   QUILLMOOR REPLAY 1
//   Level 0              level index, 0-based (0 = the first star)
//   Map 3f2a91c0         CRC-32 (8 hex digits) of the 26 x 26 tile
//                        characters as the level plays them, row by row
//   Seed 12345           the random generator's seed at level start
//   Version 0.00         the program version that recorded it
//   Ticks 57             number of game ticks that follow
//   Keys
//   9 R                  run-length coded: COUNT KEYS, KEYS made of
//   1 RF                 U D L R F (F = fire, the space bar) in this
//   47 -                 order, or "-" for no key
//   End
//
// The header lines come in this order; the counts of the Keys lines add up
// to Ticks; "End" closes the file (a file without it is truncated).

#include <cstdint>
#include <string>
#include <vector>

#include "game/KVLMapUnit.h"  // the key bits of a tick

class TTileMap;

// The program version replays record.
inline constexpr char GameVersion[] = "0.00";

// The most ticks a replay may hold (far beyond any level's time).
constexpr int32_t MaxReplayTicks = 1000000;

struct TReplay {
    int32_t Level = 0;
    uint32_t MapChecksum = 0;
    uint32_t Seed = 0;
    std::string Version;
    std::vector<uint8_t> Keys;  // one entry per game tick (rk bits)

    bool operator==(const TReplay&) const = default;

    // The text form (runs of equal keys merged).
    std::string ToText() const;
    // Reads the text form; false with a message naming the line when it is
    // malformed or truncated.
    static bool FromText(const std::string& text, TReplay& replay, std::string& error);

    bool Save(const std::string& fileName, std::string& error) const;
    static bool Load(const std::string& fileName, TReplay& replay, std::string& error);
};

// "UDLRF" letters of a key set, "-" for none.
std::string ReplayKeysText(uint8_t keys);

// The checksum a replay records: CRC-32 of the 26 x 26 tile characters the
// level is played with (cells the map lacks count as "X"), row by row.
uint32_t LevelChecksum(const TTileMap& tileMap);

// How a replay ended.
struct TReplayResult {
    bool Won = false;
    int32_t Ticks = 0;       // ticks run: the tick the level was won in, else all of them
    int32_t Score = 0;
    int32_t TimeLeft = 0;    // the time counter at the end
    int32_t Bombs = 0;       // bombs left
    int32_t BombsUsed = 0;   // bombs dropped by the player
    int32_t Trigons = 0, Circsaws = 0;  // enemies left
    bool PlayerAlive = false;
};

// False with a message when the replay was recorded on another map.
bool ReplayMatchesMap(const TReplay& replay, const TTileMap& tileMap, std::string& error);

// One line describing the result: "won at tick 57, score 000412, time left 1743".
std::string ReplayResultText(const TReplayResult& result);
