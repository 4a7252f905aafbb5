#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Object.h"

class TXMap;

// What a check of a level found.
struct TCheckVerdict {
    enum class TKind {
        Winnable,    // the solver won it
        RuleBroken,  // a level rule fails (Text names the rule and the cell)
        NoSolution,  // the rules hold, the solver found no win within its budget
        Stopped,     // stopped before it had a verdict
    };
    TKind Kind = TKind::Stopped;
    std::string Text;            // the verdict in words
    std::vector<uint8_t> Keys;   // Winnable: the winning keys, one set per tick
    uint32_t Seed = 0;           // the rules' stream the keys win on
    int32_t Ticks = 0, Bombs = 0;
    double Tolerance = 0;        // share of one-tick shifts that still win, 0..1
};

// The seed a check plays its level on (and a found solution is watched with).
constexpr uint32_t CheckSeed = 1;

// The verdict of the level rules and the solver on a level, in words:
// the static rules of levelcheck (the first broken rule with its cell),
// then the idle rule (the level left alone for a while), then the solver
// over the game's rules within a budget for an editor (a few searches);
// "winnable in T ticks with B bombs, tolerance X %" with the line's timing
// tolerance. Round, when given, is called before each round of a search
// with the search's number (from 0) and the round (0 between the measures
// of the lines found); false stops the check.
TCheckVerdict CheckEditedLevel(const TXMap& map, const std::function<bool(int32_t search, int32_t round)>& round = nullptr);

// CheckEditedLevel on a thread of its own, on its own copy of the level: the
// level state and the rules' random stream it plays with are the thread's
// own (Map, Scoreboard and the streams are per thread) and it has no
// pictures (the picture collection is the game thread's), so the game's
// thread goes on editing and playing meanwhile. AskStop asks the thread to
// end before the next state it searches or line it measures and returns at
// once (its verdict then says it was stopped); Stop asks and waits for it,
// as the destructor does. Where there are no threads (the browser build)
// Start runs the whole check before it returns.
class TLevelCheck : public TObject {
public:
    TLevelCheck();
    ~TLevelCheck() override;

    TLevelCheck(const TLevelCheck&) = delete;
    TLevelCheck& operator=(const TLevelCheck&) = delete;

    // Starts checking the level, which the thread takes over (a check
    // still running is stopped first).
    void Start(std::unique_ptr<TXMap> map);
    void AskStop();
    void Stop();
    bool Running() const { return Busy.load(); }
    bool Stopping() const { return Busy.load() && StopAsked.load(); }
    // Rounds searched so far (for a progress indicator).
    int32_t Progress() const { return Rounds.load(); }
    // The verdict, once the thread is done: true once, handing it over.
    bool TakeVerdict(TCheckVerdict& verdict);

private:
    // The check itself, on the worker thread: the verdict stored, Busy cleared.
    void Run(const TXMap& level);

    std::thread Worker;
    std::atomic<bool> Busy{false};
    std::atomic<bool> StopAsked{false};
    std::atomic<int32_t> Rounds{0};
    std::mutex Lock;  // guards Result and HasResult
    TCheckVerdict Result;
    bool HasResult = false;
};
