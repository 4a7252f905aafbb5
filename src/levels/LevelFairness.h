#pragma once

// Measures of how fair a level's solution is to a player who sees the
// window and thinks, rather than one who hits frame-exact ticks. Every
// measure plays key sequences on a level session of the game (the level
// runner's tick is the session's tick) and follows the runner's window.
//
// An action is a tick whose keys are not empty and differ from the keys of
// the tick before (the first tick is compared with no keys): pressing a key
// set, which lasts while the same keys are held (the action's run).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TTileMap;
struct TReplay;

// The ticks (0-based) at which the actions of a key sequence begin.
std::vector<int32_t> SolutionActions(const std::vector<uint8_t>& keys);

// The keys with the action at tick shifted by one tick: delayed (an idle
// tick inserted before it, so everything after it comes a tick later), or
// advanced (the idle tick before it moved to after its run, so only the
// action comes earlier; the tick before must be idle).
std::vector<uint8_t> ShiftedAction(const std::vector<uint8_t>& keys, int32_t tick, bool advance);
// The keys with the action at tick left out: its run made idle.
std::vector<uint8_t> WithoutAction(const std::vector<uint8_t>& keys, int32_t tick);

// One trigon or circsaw through a run, numbered in the order the level
// places them (row by row).
struct TEnemyTrace {
    int32_t StartColumn = 0, StartRow = 0;
    int32_t DestroyedIn = -1;                          // the tick (0-based) it went in; -1 while it stands
    std::vector<int32_t> Columns, Rows;                // its cell before each tick up to its destruction
};

// A key sequence played from the level's start until it is won or its keys
// run out, with what the player saw before each tick.
struct TLevelTrace {
    bool Started = false;
    std::string Error;                  // why the level did not start
    // Cleared within the level's time: the runner's verdict, which counts a
    // level cleared as won even when the player is lost on the way.
    bool Won = false;
    bool PlayerAlive = false;           // the player stands at the end
    int32_t Ticks = 0;                  // ticks run (the winning tick when won)
    int32_t BombsUsed = 0;
    int32_t BombsAvailable = 0;         // the player's bombs at the start and in every bomb supply
    std::vector<int32_t> ViewX, ViewY;  // the window's corner when each tick's keys were read
    std::vector<TEnemyTrace> Enemies;
};

// Plays keys on the level (the rules' stream seeded with seed), following
// the runner's window: placed on the player at the start, a tick every
// TickFrames frames, after each tick heading for the player one step a
// frame. The window of a tick is the one shown when its keys are read.
TLevelTrace TraceLevel(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys);

// Timing tolerance: every action delayed by a tick, and advanced by a tick
// where an idle tick comes before it; Winning counts the shifted sequences
// that still win.
struct TTolerance {
    int32_t Shifts = 0, Winning = 0;
};
TTolerance MeasureTolerance(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys);
// The shifts the tolerance counts, in order, each with its verdict.
struct TActionShift {
    int32_t Tick = 0;  // the action's first tick
    bool Advance = false;
    bool Wins = false;
};
std::vector<TActionShift> ToleranceShifts(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys);
// Whether a has the higher tolerance (the larger share of winning shifts;
// no shifts at all count as every shift winning).
bool MoreTolerant(const TTolerance& a, const TTolerance& b);

// An enemy's destruction and the action that led to it: the latest action
// at or before the destroying tick without which (its run made idle, the
// rest of the keys as they are) the enemy still stands after that tick.
// InView tells whether the window showed the enemy when that action was
// taken. Action is -1 when no single action is needed for it.
struct TDestruction {
    int32_t Enemy = 0;  // index into TLevelTrace::Enemies
    int32_t Tick = 0;   // the tick it went in
    int32_t Action = -1;
    bool InView = false;
    int32_t StartColumn = 0, StartRow = 0;  // where the level places the enemy
    int32_t Column = 0, Row = 0;            // its cell when the action was taken
    int32_t ViewColumn = 0, ViewRow = 0;    // the first cell the window showed then
};
// "the enemy from column c, row r ..." of a destruction whose action was
// taken out of view, for the level maker.
std::string OutOfViewText(const TDestruction& destruction);
std::vector<TDestruction> AttributeDestructions(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys);

// A player who misses one drop (a fire action made idle): the level is
// still won when the rest of the keys win as they are (Harmless), when
// pressing fire again up to MissedDropRetry ticks later with the rest
// following as late wins (Retried), or when Recover (given the keys up to
// and including the missed tick) finds a win from there (Recovered). The
// rest are drops whose miss no check could recover from: not a proof that
// the level is lost, only that these checks found no win.
constexpr int32_t MissedDropRetry = 10;
using TRecoverSearch = std::function<bool(const std::vector<uint8_t>& start)>;
struct TMissedDrops {
    int32_t Drops = 0, Harmless = 0, Retried = 0, Recovered = 0;
    int32_t Unrecovered() const { return Drops - Harmless - Retried - Recovered; }
};
TMissedDrops MeasureMissedDrops(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys,
                                const TRecoverSearch& recover = nullptr);

// All measures of one solution.
struct TFairness {
    TTolerance Tolerance;
    int32_t Destroyed = 0, InView = 0, Unattributed = 0;  // destructions, those with their action in view, those without an action
    std::vector<TDestruction> OutOfView;                   // the destructions whose action was taken out of view
    int32_t BombsUsed = 0, BombsAvailable = 0;
    TMissedDrops Missed;
};
TFairness MeasureFairness(const TTileMap& map, const TReplay& replay, const TRecoverSearch& recover = nullptr);
// The quick part of the measures: the tolerance and the destructions (in
// view or not), without bombs and missed drops.
TFairness MeasureTimingAndView(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys);
// The share of a tolerance's shifts that win (1 when there are none).
double ToleranceShare(const TTolerance& tolerance);

// "k/n (p %)" of a tolerance.
std::string ToleranceText(const TTolerance& tolerance);
// The measures as columns: tolerance, in view, bombs, missed-drop verdict.
std::string FairnessText(const TFairness& fairness);
