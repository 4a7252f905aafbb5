#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/KVLReplayUnit.h"
#include "screens/ScreenUnit.h"

class TPlay1Map;
class TTileMap;

// A replay shown as it plays: the level runner at the game's own pace with
// the replay's keys in place of the player's, so anyone can watch a
// solution. It ends once the level is won (after its "Level complete"
// panel), or lost: the replay's keys have run out and the level is not won.
// Escape leaves it as in a level; P pauses it.
class TKVLReplayWatch : public TScreen {
public:
    static constexpr int32_t ResultWon = 0;
    static constexpr int32_t ResultLost = 1;
    static constexpr int32_t ResultLeft = -1;

    // The replay must match the map (ReplayMatchesMap); the game data, the
    // game fonts and an open window are needed as for a level.
    TKVLReplayWatch(const TReplay& replay, const TTileMap& tileMap);
    ~TKVLReplayWatch() override;

    int32_t Step() override;

    // The tick the level was won in (0 while it is not won).
    int32_t WonTicks() const { return WonAt; }
    // "Replay NN: won in T ticks", "Replay NN: lost" or "Replay NN: left"
    // for a result of Step (NN the level from 01).
    std::string Verdict(int32_t result) const;

private:
    TReplay Replay;
    std::unique_ptr<TPlay1Map> Level;
    int32_t WonAt = 0;
};
