#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "game/KVLMapUnit.h"

class TPlayer;
class TTileMap;
struct TReplay;
struct TReplayResult;

// The whole level between two ticks: every cell's character, a copy of
// every object with all its state, the scoreboard's values, the rules'
// random stream and the session's own counts. Restoring it and running the
// same keys gives the same ticks again.
struct TLevelSnapshot {
    int32_t Tiles[MapSize][MapSize] = {};              // [column][row]
    std::vector<std::unique_ptr<TKVLSprite>> Objects;  // each stands at its own Column, Row
    int32_t Score = 0, Time = 0, Lives = 0, Energy = 0, Trigons = 0, Circsaws = 0, Bombs = 0;
    uint32_t RulesSeed = 0;
    int32_t Ticks = 0, BombsUsed = 0;
    int32_t PlayerColumn = -1, PlayerRow = -1;  // the session's player; -1 when it is gone

    // The character, or -1 outside the grid.
    int32_t Tile(int32_t c, int32_t r) const { return TMap::Inside(c, r) ? Tiles[c][r] : -1; }
};

// One level being played, data in and data out: the one place that starts
// a level from its tile map, runs a tick with the given keys and reports
// what the tick did, and takes and restores snapshots of the level. The
// level runner, replays, the tools and the tests all play through it.
//
// The level state lives in the globals Map and Scoreboard (the objects'
// rules read them), so one session runs at a time; the session frees them
// when it ends.
class TLevelSession : public TObject {
public:
    // The figure placed last at the start; cleared when it is destroyed.
    TPlayer* Player = nullptr;
    int32_t Ticks = 0;      // ticks run since the start
    int32_t BombsUsed = 0;  // bombs the player dropped

    TLevelSession() = default;
    ~TLevelSession() override;

    TLevelSession(const TLevelSession&) = delete;
    TLevelSession& operator=(const TLevelSession&) = delete;

    // The time limit of the level's "Time" extra line; false with the
    // message naming the map when the line is missing or not a number (the
    // tile map is then not a level).
    static bool LevelTime(const TTileMap& tileMap, int32_t& time, std::string& error);
    static bool LevelTime(const TTileMap& tileMap, int32_t& time);

    // Starts the level: the rules' random stream seeded with seed, Map made
    // from the tile map (the pictures of the image collection as it is),
    // the object of every object character placed (row outer, column
    // inner), the scoreboard made with the level's time and enemy counts.
    // False with a message when the tile map is not a level.
    bool Start(const TTileMap& tileMap, uint32_t seed, std::string& error);
    // Frees Map and Scoreboard (when this session made them).
    void End();
    bool Running() const { return Started; }

    // One game tick with these keys (rk bits): every object acts once, the
    // time goes down by one. Returns the events of the tick in the order
    // they happened, LevelWon last in the tick that took the last enemy
    // (valid until the next tick).
    const std::vector<TLevelEvent>& Tick(uint8_t keys);
    // No trigon and no circsaw left.
    bool Cleared() const;

    TLevelSnapshot Snapshot() const;
    void Restore(const TLevelSnapshot& snapshot);

    // How the level stands, as a replay's result.
    void FillResult(TReplayResult& result, bool won) const;

private:
    bool Started = false;
    void Watch(TPlayer* player);
};

// Plays the replay on a session (no pictures, no window): its seed starts
// the rules' stream, one tick per recorded key set until the level is won.
// False with a message when the checksum does not match the tile map or it
// is not a level.
bool SimulateReplay(const TReplay& replay, const TTileMap& tileMap, TReplayResult& result, std::string& error);
