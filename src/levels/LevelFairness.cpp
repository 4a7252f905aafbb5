/*
 * Measures how forgiving a level's solution replay is. TraceLevel plays keys on a fresh level
 * session with the given seed and records, for each tick, the window's scroll and each enemy's
 * cell until that enemy disappears. The other measurements rerun it on edited key lists. Each
 * action is moved a tick later or earlier to measure tolerance. Each action is removed to find
 * which action destroyed which enemy and whether the window showed it then. Each fire action is
 * removed, delayed or cut off to grade missed drops.
 */
#include "levels/LevelFairness.h"

#include <cstdio>
#include <map>

#include "game/KVLCircsawUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "game/KVLTrigonUnit.h"
#include "maps/TileMapUnit.h"
#include "screens/KVLPlay1MapUnit.h"

namespace {

constexpr int32_t SupplyBombs = 8;  // bombs a "b" supply gives the player

bool IsEnemy(const TKVLSprite* o) { return dynamic_cast<const TTrigon*>(o) || dynamic_cast<const TCircsaw*>(o); }

bool Wins(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys) {
    return TraceLevel(map, seed, keys).Won;
}

}  // namespace

std::vector<int32_t> SolutionActions(const std::vector<uint8_t>& keys) {
    std::vector<int32_t> actions;
    uint8_t before = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        // A held key counts once, and a change to another nonzero key counts again: keys
        // 0,3,3,5,0,5 give actions at 1, 3 and 5.
        if (keys[i] != 0 && keys[i] != before) actions.push_back(static_cast<int32_t>(i));
        before = keys[i];
    }
    return actions;
}

std::vector<uint8_t> ShiftedAction(const std::vector<uint8_t>& keys, int32_t tick, bool advance) {
    std::vector<uint8_t> shifted = keys;
    // An out-of-range tick returns an unchanged copy.
    if (tick < 0 || tick >= static_cast<int32_t>(keys.size())) return shifted;
    const auto at = shifted.begin() + tick;
    if (!advance) {
        // Delaying inserts an idle tick before the action, so it and everything after it start one
        // tick later and the list grows by one.
        shifted.insert(at, 0);
    } else if (tick > 0 && keys[static_cast<size_t>(tick) - 1] == 0) {
        // Advancing needs an idle tick just before the action. That tick is removed and an idle
        // tick is put back after the action's run, so only this run moves: keys 0,0,4,4,0 with
        // tick 2 give 0,4,4,0,0. Without the idle tick, the copy is unchanged.
        size_t end = static_cast<size_t>(tick);  // the end of the action's run
        while (end < keys.size() && keys[end] == keys[static_cast<size_t>(tick)]) ++end;
        shifted.erase(at - 1);
        shifted.insert(shifted.begin() + static_cast<std::ptrdiff_t>(end) - 1, 0);
    }
    return shifted;
}

std::vector<uint8_t> WithoutAction(const std::vector<uint8_t>& keys, int32_t tick) {
    std::vector<uint8_t> without = keys;
    if (tick < 0 || tick >= static_cast<int32_t>(keys.size())) return without;
    const uint8_t held = keys[static_cast<size_t>(tick)];
    // Zeros the run of the same key value starting at tick; keys 0,4,4,2 without tick 1 give
    // 0,0,0,2.
    for (size_t i = static_cast<size_t>(tick); i < without.size() && keys[i] == held; ++i) without[i] = 0;
    return without;
}

TLevelTrace TraceLevel(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys) {
    TLevelTrace trace;
    TLevelSession session;
    // A failed start returns with Started false and the reason in Error.
    if (!session.Start(map, seed, trace.Error)) return trace;
    trace.Started = true;
    int32_t time = 0;
    TLevelSession::LevelTime(map, time);

    // The enemies in placing order; objects keep their identity while they
    // move, so their addresses follow them through the run.
    std::vector<const TKVLSprite*> enemies;
    int32_t supplies = 0;
    // Rows are scanned first, so enemies are numbered in row-major order, and that index is shared
    // by enemies and trace.Enemies.
    for (int32_t r = 0; r < MapSize; ++r)
        for (int32_t c = 0; c < MapSize; ++c) {
            const TKVLSprite* o = Map->GetObject(c, r);
            if (IsEnemy(o)) {
                enemies.push_back(o);
                TEnemyTrace enemy;
                enemy.StartColumn = c;
                enemy.StartRow = r;
                trace.Enemies.push_back(enemy);
            }
            supplies += Map->GetTile(c, r) == 'b';
        }
    // Bombs the player starts with, plus SupplyBombs for each supply tile on the map.
    trace.BombsAvailable = Scoreboard->Bombs + SupplyBombs * supplies;

    TLevelWindow window;
    if (session.Player) window.Place(session.Player->X, session.Player->Y);
    // Maps each enemy object still on the map to its cell; an enemy missing from the result is
    // taken as destroyed.
    auto where = [] {
        std::map<const TKVLSprite*, std::pair<int32_t, int32_t>> cells;
        for (int32_t c = 0; c < MapSize; ++c)
            for (int32_t r = 0; r < MapSize; ++r)
                if (const TKVLSprite* o = Map->GetObject(c, r); IsEnemy(o)) cells[o] = {c, r};
        return cells;
    };
    auto cells = where();
    bool cleared = session.Cleared();
    // The view and enemy cells are recorded before the tick's keys are played.
    // AttributeDestructions reads them at an action's tick as the state that action was taken in.
    while (!cleared && session.Ticks < static_cast<int32_t>(keys.size())) {
        const int32_t tick = session.Ticks;
        trace.ViewX.push_back(window.ScrollX);
        trace.ViewY.push_back(window.ScrollY);
        // An enemy's cells stop being recorded after the tick it vanished in, so its entries run
        // up to and including its destruction tick.
        for (size_t e = 0; e < enemies.size(); ++e)
            if (trace.Enemies[e].DestroyedIn < 0) {
                trace.Enemies[e].Columns.push_back(cells[enemies[e]].first);
                trace.Enemies[e].Rows.push_back(cells[enemies[e]].second);
            }
        session.Tick(keys[static_cast<size_t>(tick)]);
        cells = where();
        // DestroyedIn is the tick whose keys were being played when the enemy vanished.
        for (size_t e = 0; e < enemies.size(); ++e)
            if (trace.Enemies[e].DestroyedIn < 0 && !cells.count(enemies[e])) trace.Enemies[e].DestroyedIn = tick;
        // The runner's frames up to the next tick: the window heads for the
        // player and moves one step a frame.
        if (session.Player) window.Follow(session.Player->X, session.Player->Y);
        for (int32_t frame = 0; frame < TickFrames; ++frame) window.Step();
        cleared = session.Cleared();
    }
    TReplayResult result;
    session.FillResult(result, cleared);
    trace.Ticks = result.Ticks;
    trace.BombsUsed = result.BombsUsed;
    // Clearing the level after its time counts as a loss.
    trace.Won = cleared && result.Ticks <= time;
    trace.PlayerAlive = result.PlayerAlive;
    return trace;
}

std::vector<TActionShift> ToleranceShifts(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys) {
    std::vector<TActionShift> shifts;
    for (int32_t tick : SolutionActions(keys))
        for (bool advance : {false, true}) {
            // Delaying is tried for every action, but advancing only where the tick before was
            // idle, as ShiftedAction requires; an action at tick 0 gets one shift.
            if (advance && (tick == 0 || keys[static_cast<size_t>(tick) - 1] != 0)) continue;
            shifts.push_back({tick, advance, Wins(map, seed, ShiftedAction(keys, tick, advance))});
        }
    return shifts;
}

TTolerance MeasureTolerance(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys) {
    TTolerance tolerance;
    for (const TActionShift& shift : ToleranceShifts(map, seed, keys)) {
        ++tolerance.Shifts;
        tolerance.Winning += shift.Wins;
    }
    return tolerance;
}

bool MoreTolerant(const TTolerance& a, const TTolerance& b) {
    // No shifts counts as 1 of 1, as in ToleranceShare. Shares are compared by cross-multiplying
    // in 64 bits, so 3/4 beats 2/3 because 3*3 > 2*4.
    const int64_t shiftsA = a.Shifts ? a.Shifts : 1, winningA = a.Shifts ? a.Winning : 1;
    const int64_t shiftsB = b.Shifts ? b.Shifts : 1, winningB = b.Shifts ? b.Winning : 1;
    return winningA * shiftsB > winningB * shiftsA;
}

std::vector<TDestruction> AttributeDestructions(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys) {
    std::vector<TDestruction> destructions;
    const TLevelTrace run = TraceLevel(map, seed, keys);
    const std::vector<int32_t> actions = SolutionActions(keys);
    // Each action's removal trace is computed at most once and then shared by all enemies.
    std::map<int32_t, TLevelTrace> without;  // by action, made when first asked for
    for (size_t e = 0; e < run.Enemies.size(); ++e) {
        const TEnemyTrace& enemy = run.Enemies[e];
        if (enemy.DestroyedIn < 0) continue;
        TDestruction d;
        d.Enemy = static_cast<int32_t>(e);
        d.Tick = enemy.DestroyedIn;
        d.StartColumn = enemy.StartColumn;
        d.StartRow = enemy.StartRow;
        // Actions are tried latest first, from the destruction tick back. The first action whose
        // removal keeps the enemy alive, or makes it go later, is credited. If none is, Action
        // keeps its starting value, and MeasureTimingAndView counts a negative Action as
        // unattributed.
        for (auto a = actions.rbegin(); a != actions.rend(); ++a) {
            if (*a > d.Tick) continue;
            auto found = without.find(*a);
            if (found == without.end()) found = without.emplace(*a, TraceLevel(map, seed, WithoutAction(keys, *a))).first;
            const int32_t other = found->second.Enemies[e].DestroyedIn;
            if (other >= 0 && other <= d.Tick) continue;  // it goes as soon without this action
            d.Action = *a;
            TLevelWindow window;
            // The action's tick is at most the destruction tick, so it lies within the recorded
            // views and enemy cells.
            window.ScrollX = run.ViewX[static_cast<size_t>(*a)];
            window.ScrollY = run.ViewY[static_cast<size_t>(*a)];
            d.Column = enemy.Columns[static_cast<size_t>(*a)];
            d.Row = enemy.Rows[static_cast<size_t>(*a)];
            // Turns the scroll into the first shown cell, rounded to the nearest cell: for a cell
            // size of 16, scroll 8 gives 0 and scroll 9 gives 1.
            d.ViewColumn = (window.ScrollX + CellSize / 2 - 1) / CellSize;
            d.ViewRow = (window.ScrollY + CellSize / 2 - 1) / CellSize;
            d.InView = window.Shows(d.Column, d.Row);
            break;
        }
        destructions.push_back(d);
    }
    return destructions;
}

TMissedDrops MeasureMissedDrops(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys,
                                const TRecoverSearch& recover) {
    TMissedDrops missed;
    for (int32_t tick : SolutionActions(keys)) {
        // Only actions whose key has the rkFire bit count as drops.
        if (!(keys[static_cast<size_t>(tick)] & rkFire)) continue;
        ++missed.Drops;
        const std::vector<uint8_t> miss = WithoutAction(keys, tick);
        // Each miss is graded by the first case that holds. Either it does no harm, or a retry
        // after up to MissedDropRetry idle ticks wins, or the recover search succeeds.
        if (Wins(map, seed, miss)) {
            ++missed.Harmless;
            continue;
        }
        bool retried = false;
        std::vector<uint8_t> late = keys;
        for (int32_t wait = 1; wait <= MissedDropRetry && !retried; ++wait) {
            // Each pass adds one more idle tick before the original fire action, so the wait grows
            // by one each time.
            late.insert(late.begin() + tick, 0);
            retried = Wins(map, seed, late);
        }
        if (retried) {
            ++missed.Retried;
            continue;
        }
        size_t end = static_cast<size_t>(tick);
        while (end < miss.size() && keys[end] == keys[static_cast<size_t>(tick)]) ++end;
        // The search gets the keys with the drop removed, cut off after the missed run; an empty
        // search counts nothing as recovered.
        if (recover && recover(std::vector<uint8_t>(miss.begin(), miss.begin() + static_cast<std::ptrdiff_t>(end))))
            ++missed.Recovered;
    }
    return missed;
}

TFairness MeasureTimingAndView(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys) {
    TFairness f;
    f.Tolerance = MeasureTolerance(map, seed, keys);
    for (const TDestruction& d : AttributeDestructions(map, seed, keys)) {
        ++f.Destroyed;
        f.InView += d.InView;
        f.Unattributed += d.Action < 0;
        // Only destructions credited to an action taken while the enemy was outside the window are
        // kept for the messages.
        if (d.Action >= 0 && !d.InView) f.OutOfView.push_back(d);
    }
    return f;
}

std::string OutOfViewText(const TDestruction& d) {
    // The shown range spans ViewSize / CellSize cells from the first shown cell in each direction.
    char text[240];
    std::snprintf(text, sizeof text,
                  "the enemy from column %d, row %d goes at tick %d by the action at tick %d, taken while it was at "
                  "column %d, row %d and the window showed columns %d-%d, rows %d-%d",
                  d.StartColumn, d.StartRow, d.Tick, d.Action, d.Column, d.Row, d.ViewColumn,
                  d.ViewColumn + ViewSize / CellSize - 1, d.ViewRow, d.ViewRow + ViewSize / CellSize - 1);
    return text;
}

// No shifts counts as fully tolerant.
double ToleranceShare(const TTolerance& t) { return t.Shifts == 0 ? 1.0 : double(t.Winning) / t.Shifts; }

TFairness MeasureFairness(const TTileMap& map, const TReplay& replay, const TRecoverSearch& recover) {
    TFairness f = MeasureTimingAndView(map, replay.Seed, replay.Keys);
    // A further plain run supplies the bomb counts, which the measurements above do not keep.
    const TLevelTrace run = TraceLevel(map, replay.Seed, replay.Keys);
    f.BombsUsed = run.BombsUsed;
    f.BombsAvailable = run.BombsAvailable;
    f.Missed = MeasureMissedDrops(map, replay.Seed, replay.Keys, recover);
    return f;
}

std::string ToleranceText(const TTolerance& t) {
    char text[64];
    // Rounds to the nearest percent in integers: 2 of 3 gives (400 + 3) / 6 = 67; no shifts prints
    // 100.
    const int percent = t.Shifts ? (200 * t.Winning + t.Shifts) / (2 * t.Shifts) : 100;
    std::snprintf(text, sizeof text, "%d/%d (%d %%)", t.Winning, t.Shifts, percent);
    return text;
}

std::string FairnessText(const TFairness& f) {
    std::string verdict;
    if (f.Missed.Drops == 0)
        verdict = "no drops";
    else if (f.Missed.Unrecovered() == 0)
        verdict = "every miss recoverable";
    else
        verdict = std::to_string(f.Missed.Unrecovered()) + " of " + std::to_string(f.Missed.Drops) + " misses unrecovered";
    std::string view = std::to_string(f.InView) + "/" + std::to_string(f.Destroyed);
    if (f.Unattributed) view += " (" + std::to_string(f.Unattributed) + " without an action)";
    char text[200];
    std::snprintf(text, sizeof text, "tolerance %-13s in view %-5s bombs %2d/%-3d missed drop: %s",
                  ToleranceText(f.Tolerance).c_str(), view.c_str(), f.BombsUsed, f.BombsAvailable, verdict.c_str());
    return text;
}
