/*
 * Drives one level through the global Map and Scoreboard. Start builds both from a tile map,
 * places objects and counts enemies; Tick runs one TMap::Update with the keys and collects the
 * events; Snapshot and Restore copy the whole state, random seed included, out and back in; End or
 * the destructor frees both. Watch links the session's Player field to the player so that the
 * player's destruction clears it. SimulateReplay chains Start and Tick over a replay's recorded
 * keys.
 */
#include "game/KVLLevelSessionUnit.h"

#include "core/Random.h"
#include "core/SysUtils.h"
#include "game/KVLBombUnit.h"
#include "game/KVLCircsawUnit.h"
#include "game/KVLConenabUnit.h"
#include "game/KVLExplosionUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLReplayUnit.h"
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

// Creates the game object of every object character of the tile map in Map;
// returns the last player placed.
TPlayer* PlaceObjects(const TTileMap& tileMap) {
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
                // With several "S" cells, the last one in row-outer order becomes the session's
                // player.
                player = figure.get();
                object = std::move(figure);
                break;
            }
            // Characters without an object, such as " " and "X", get none; the cell keeps just its
            // tile.
            default: return;
        }
        Map->SetObject(c, r, std::move(object));
    });
    return player;
}

// The scoreboard's trigon and circsaw counts from the tile map.
void CountEnemies(const TTileMap& tileMap) {
    Scoreboard->SetTrigons(0);
    Scoreboard->SetCircsaws(0);
    ForEachCell(tileMap, [](int32_t, int32_t, int32_t tile) {
        if (tile == '1') Scoreboard->SetTrigons(Scoreboard->Trigons + 1);
        if (tile == '2') Scoreboard->SetCircsaws(Scoreboard->Circsaws + 1);
    });
}

}  // namespace

TLevelSession::~TLevelSession() { End(); }

bool TLevelSession::LevelTime(const TTileMap& tileMap, int32_t& time, std::string& error) {
    // A tile map without extra lines counts as missing the line.
    const int32_t i = tileMap.ExtraLines ? tileMap.ExtraLines->IndexOfName("Time") : -1;
    if (i >= 0 && TryStrToInt(tileMap.ExtraLines->ValueFromIndex(i), time)) return true;
    error = "Map \"" + tileMap.MapName + "\" is not a level: its \"Time\" line is missing or not a number";
    return false;
}

bool TLevelSession::LevelTime(const TTileMap& tileMap, int32_t& time) {
    std::string error;
    return LevelTime(tileMap, time, error);
}

bool TLevelSession::Start(const TTileMap& tileMap, uint32_t seed, std::string& error) {
    int32_t time = 0;
    // The time is checked before End, so a tile map that is not a level leaves a running level
    // untouched.
    if (!LevelTime(tileMap, time, error)) return false;
    End();
    Started = true;
    RulesRandom.Seed = seed;
    Ticks = 0;
    BombsUsed = 0;
    // Map must exist before PlaceObjects, which stores into it, and Scoreboard must exist before
    // CountEnemies.
    Map = std::make_unique<TMap>(tileMap);
    Watch(PlaceObjects(tileMap));
    Scoreboard = std::make_unique<TScoreboard>();
    Scoreboard->SetTime(time);
    CountEnemies(tileMap);
    return true;
}

void TLevelSession::End() {
    if (!Started) return;
    Started = false;
    Scoreboard.reset();
    Map.reset();  // frees the player too, which clears Player
    Player = nullptr;
}

void TLevelSession::Watch(TPlayer* player) {
    Player = player;
    // The player keeps the address of this session's Player field, and that is how its destruction
    // clears the field.
    if (Player) Player->Watcher = &Player;
}

const std::vector<TLevelEvent>& TLevelSession::Tick(uint8_t keys) {
    // Taken before the update, so LevelWon is recorded only in the tick that takes the last enemy,
    // after all of that tick's other events.
    const bool wasCleared = Cleared();
    Map->Keys = keys;
    Map->Events.clear();
    Map->Update();
    Map->Keys = 0;
    // The time drops by one every tick; nothing here stops the level when it runs out.
    Scoreboard->SetTime(Scoreboard->Time - 1);
    ++Ticks;
    for (TLevelEvent event : Map->Events)
        if (event == TLevelEvent::BombDropped) ++BombsUsed;
    if (!wasCleared && Cleared()) Map->Record(TLevelEvent::LevelWon);
    return Map->Events;
}

bool TLevelSession::Cleared() const { return Scoreboard->Trigons == 0 && Scoreboard->Circsaws == 0; }

TLevelSnapshot TLevelSession::Snapshot() const {
    TLevelSnapshot s;
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            s.Tiles[c][r] = Map->Tiles[c][r];
            // Each object is cloned, so the snapshot owns copies that the running level cannot
            // change.
            if (const TKVLSprite* object = Map->Objects[c][r].get()) s.Objects.push_back(object->Clone());
        }
    s.Score = Scoreboard->Score;
    s.Time = Scoreboard->Time;
    s.Lives = Scoreboard->Lives;
    s.Energy = Scoreboard->Energy;
    s.Trigons = Scoreboard->Trigons;
    s.Circsaws = Scoreboard->Circsaws;
    s.Bombs = Scoreboard->Bombs;
    s.RulesSeed = RulesRandom.Seed;
    s.Ticks = Ticks;
    s.BombsUsed = BombsUsed;
    if (Player) {
        s.PlayerColumn = Player->Column;
        s.PlayerRow = Player->Row;
    }
    return s;
}

void TLevelSession::Restore(const TLevelSnapshot& s) {
    for (auto& column : Map->Objects)
        for (auto& object : column) object.reset();  // the player among them clears Player
    // The objects are cloned again, so one snapshot can be restored any number of times.
    for (const auto& object : s.Objects) Map->Objects[object->Column][object->Row] = object->Clone();
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) Map->Tiles[c][r] = s.Tiles[c][r];
    // Watch re-attaches the restored player; with no player in that cell the cast gives nullptr.
    if (s.PlayerColumn >= 0) Watch(dynamic_cast<TPlayer*>(Map->GetObject(s.PlayerColumn, s.PlayerRow)));
    Scoreboard->SetScore(s.Score);
    Scoreboard->SetTime(s.Time);
    Scoreboard->SetLives(s.Lives);
    Scoreboard->SetEnergy(s.Energy);
    Scoreboard->SetTrigons(s.Trigons);
    Scoreboard->SetCircsaws(s.Circsaws);
    Scoreboard->SetBombs(s.Bombs);
    // Restoring the seed makes the same keys reproduce the same ticks.
    RulesRandom.Seed = s.RulesSeed;
    Ticks = s.Ticks;
    BombsUsed = s.BombsUsed;
}

void TLevelSession::FillResult(TReplayResult& result, bool won) const {
    result.Won = won;
    result.Ticks = Ticks;
    result.Score = Scoreboard->Score;
    result.TimeLeft = Scoreboard->Time;
    result.Bombs = Scoreboard->Bombs;
    result.BombsUsed = BombsUsed;
    result.Trigons = Scoreboard->Trigons;
    result.Circsaws = Scoreboard->Circsaws;
    result.PlayerAlive = false;
    // Alive means a player object stands anywhere on the map, whatever the session's Player
    // pointer holds; the outer loop stops after the first column holding one.
    for (int32_t c = 0; c < MapSize && !result.PlayerAlive; ++c)
        for (int32_t r = 0; r < MapSize; ++r)
            if (dynamic_cast<TPlayer*>(Map->GetObject(c, r))) result.PlayerAlive = true;
}

bool SimulateReplay(const TReplay& replay, const TTileMap& tileMap, TReplayResult& result, std::string& error) {
    if (!ReplayMatchesMap(replay, tileMap, error)) return false;
    TLevelSession session;
    if (!session.Start(tileMap, replay.Seed, error)) return false;
    // Checked before the first tick, so a level without trigons and circsaws is won at zero ticks.
    // For example, with five key sets and the last enemy gone in tick 3, the loop stops with Ticks
    // 3 and won true.
    bool won = session.Cleared();
    while (!won && session.Ticks < static_cast<int32_t>(replay.Keys.size())) {
        // Ticks counts the ticks run so far, so it is also the index of the next key set.
        session.Tick(replay.Keys[static_cast<size_t>(session.Ticks)]);
        won = session.Cleared();
    }
    session.FillResult(result, won);
    return true;
}
