/*
 * Checks an edited level for the editor and runs that check off the game thread. CheckEditedLevel
 * applies the static rules, then the idle rule, then a small robust-solver search, and turns the
 * outcome into a TCheckVerdict with a sentence of text. TLevelCheck owns one worker thread at a
 * time. Start stops any earlier worker, resets the shared flags and counters, and hands the map to
 * Run. Run stores its verdict under Lock for TakeVerdict to collect once. StopAsked and Rounds are
 * atomics that carry the stop request and the progress between the two threads.
 */
#include "editor/LevelCheckUnit.h"

#include <cmath>
#include <utility>

#include "levels/LevelDynamics.h"
#include "levels/LevelRules.h"
#include "levels/LevelSources.h"
#include "levels/RobustSolver.h"
#include "maps/XMapUnit.h"

namespace {

// The rule's words without levelcheck's label in front.
std::string RuleText(const std::string& message, const std::string& label) {
    // A message such as "the level: …" loses its first 11 characters ("the level: "); a message
    // without that prefix is returned whole.
    const std::string prefix = label + ": ";
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

TCheckVerdict Broken(const std::string& text) {
    TCheckVerdict v;
    v.Kind = TCheckVerdict::TKind::RuleBroken;
    v.Text = "Rule broken: " + text;
    return v;
}

}  // namespace

TCheckVerdict CheckEditedLevel(const TXMap& map, const std::function<bool(int32_t search, int32_t round)>& round) {
    const std::string label = "the level";
    // The idle rule runs only when every static rule holds, and only the first broken message of
    // either is reported.
    std::vector<std::string> broken = CheckLevel(GridOfMap(map), label);
    if (broken.empty()) broken = CheckLevelIdle(map, label);
    if (!broken.empty()) return Broken(RuleText(broken.front(), label));

    // An editor's budget: one search at the solver's first beam width and
    // a short polish of its most tolerant line, a fraction of what the
    // solver tool spends (which searches more widths and tie orders).
    TRobustOptions options;
    options.BeamWidths = {24};
    options.TieSeeds = {0};
    options.MaxSolutions = 3;
    options.ExtraRounds = 0;
    options.Polished = 1;
    options.PolishMeasures = 8;
    int32_t search = -1;
    if (round) {
        // The search number starts at -1 and goes up at each search's round 1, so the first search
        // reports as 0.
        options.Search.OnRound = [&](int32_t r) {
            if (r == 1) ++search;
            return round(search, r);
        };
        // Between the measures of the lines found, the callback gets round 0, which Run does not
        // count as progress.
        options.Search.KeepGoing = [&] { return round(search, 0); };
    }
    const TRobustSolution found = SolveRobustly(map, CheckSeed, options);
    TCheckVerdict v;
    v.Seed = CheckSeed;
    if (found.Stopped) {
        v.Kind = TCheckVerdict::TKind::Stopped;
        v.Text = "Check stopped";
        return v;
    }
    if (!found.Found) {
        v.Kind = TCheckVerdict::TKind::NoSolution;
        v.Text = "no solution found within the search budget";
        return v;
    }
    v.Kind = TCheckVerdict::TKind::Winnable;
    v.Keys = found.Best.Keys;
    v.Ticks = found.Best.Ticks;
    v.Bombs = found.Best.BombsUsed;
    // The tolerance is a share from 0 to 1 and is shown rounded to whole percent; 0.875 prints as
    // "88 %".
    v.Tolerance = ToleranceShare(found.Best.Tolerance);
    v.Text = "winnable in " + std::to_string(v.Ticks) + " ticks with " + std::to_string(v.Bombs) +
             (v.Bombs == 1 ? " bomb" : " bombs") + ", tolerance " +
             std::to_string(static_cast<int32_t>(std::lround(v.Tolerance * 100))) + " %";
    return v;
}

TLevelCheck::TLevelCheck() = default;

TLevelCheck::~TLevelCheck() { Stop(); }

void TLevelCheck::Start(std::unique_ptr<TXMap> map) {
    // Joining any earlier worker first means only one thread ever writes Result.
    Stop();
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Clearing the flag under the lock keeps a verdict of an earlier check from being taken
        // for this one.
        HasResult = false;
    }
    StopAsked = false;
    Rounds = 0;
    Busy = true;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The browser build has no threads: the check runs at once, and the
    // page waits for its verdict.
    Run(*map);
#else
    // The closure owns the map, so the level lives exactly as long as the thread needs it.
    Worker = std::thread([this, level = std::move(map)] { Run(*level); });
#endif
}

void TLevelCheck::Run(const TXMap& level) {
    TCheckVerdict verdict;
    try {
        verdict = CheckEditedLevel(level, [this](int32_t, int32_t round) {
            // Only positive rounds count, so Progress counts search rounds, not polish measures.
            if (round > 0) ++Rounds;
            return !StopAsked.load();
        });
    } catch (const std::exception& e) {
        // A thrown check still ends with a verdict and clears Busy, so the screen never waits on
        // it forever.
        verdict = TCheckVerdict{};
        verdict.Kind = TCheckVerdict::TKind::RuleBroken;
        verdict.Text = std::string("The check failed: ") + e.what();
    }
    {
        std::lock_guard<std::mutex> guard(Lock);
        Result = std::move(verdict);
        HasResult = true;
    }
    Busy = false;
}

void TLevelCheck::AskStop() { StopAsked = true; }

void TLevelCheck::Stop() {
    StopAsked = true;
    // StopAsked stays set after the join until the next Start resets it.
    if (Worker.joinable()) Worker.join();
    Busy = false;
}

bool TLevelCheck::TakeVerdict(TCheckVerdict& verdict) {
    std::lock_guard<std::mutex> guard(Lock);
    if (!HasResult) return false;
    // The moved-from Result is left behind, and HasResult going false makes a second call return
    // false.
    verdict = std::move(Result);
    HasResult = false;
    return true;
}
