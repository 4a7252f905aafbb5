/*
 * Plays a replay on screen through TPlay1Map, seeded from the replay and fed its keys by tick.
 * Step passes the level's answers on, adds a loss once every key is used without a win, and
 * Verdict words the result.
 */
#include "screens/KVLReplayWatchUnit.h"

#include <cstdio>

#include "screens/KVLPlay1MapUnit.h"

TKVLReplayWatch::TKVLReplayWatch(const TReplay& replay, const TTileMap& tileMap)
    : Replay(replay), Level(std::make_unique<TPlay1Map>(tileMap, replay.Seed)) {
    Level->SetLevelNumber(replay.Level + 1);
    TLevelSession& session = Level->Session;
    // After its last tick the replay holds no key.
    Level->KeySource = [this, &session] {
        const auto tick = static_cast<size_t>(session.Ticks);
        // Past the last key the level gets no keys, so its final frames run with nothing held.
        return tick < Replay.Keys.size() ? Replay.Keys[tick] : uint8_t{0};
    };
    Level->OnWon = [this, &session] { WonAt = session.Ticks; };
}

TKVLReplayWatch::~TKVLReplayWatch() = default;

int32_t TKVLReplayWatch::Step() {
    const int32_t answer = Level->Step();
    if (answer == TPlay1Map::ResultWon) return ResultWon;
    // A refused level counts as lost, not left.
    if (answer != Running) return answer == TPlay1Map::ResultLeft && !Level->Valid ? ResultLost : ResultLeft;
    // Lost once every key was played at a tick that did not win.
    if (WonAt == 0 && Level->Phase != TLevelPhase::Complete && Level->Counter == TickFrames &&
        Level->Session.Ticks >= static_cast<int32_t>(Replay.Keys.size()))
        return ResultLost;
    return Running;
}

std::string TKVLReplayWatch::Verdict(int32_t result) const {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", Replay.Level + 1);
    const std::string head = std::string("Replay ") + number + ": ";
    if (result == ResultWon) return head + "won in " + std::to_string(WonAt) + " ticks";
    return head + (result == ResultLost ? "lost" : "left");
}
