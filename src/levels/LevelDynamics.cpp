/*
 * Checks levels by playing them. Each level is first left idle on a level session and watched for
 * losses. Its stored solution replay is then simulated and judged against the level's time. Once
 * every solution passes, solution lengths and fairness measurements are compared across thirds of
 * the game. CheckDataDynamics drives the per-level checks and gathers every message in order. Look
 * reads the shared Map rather than the session it is called beside.
 */
#include "levels/LevelDynamics.h"

#include <cstdio>

#include "game/KVLLevelSessionUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "maps/TileMapUnit.h"

namespace {

// What the idle rule watches: the count of each kept character, where the
// rocks and bombs stand, and whether the player is there.
struct TWatch {
    // Indexed by tile value; tiles outside 0 to 255 are not counted.
    int Counts[256] = {};
    std::vector<int> Falling;  // cells (c * 26 + r) of rocks and bombs
    bool Player = false;
};

// The characters whose count must not drop while the level is idle; the loop over them stops at
// the literal's terminating zero.
const char Kept[] = "b+=Bx@12";

// Scans column by column, so Falling is ordered by column, then row. Two snapshots therefore
// compare equal whenever rocks and bombs fill the same cells, even if a rock and a bomb swap
// places.
TWatch Look() {
    TWatch w;
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            const int32_t t = Map->GetTile(c, r);
            if (t >= 0 && t < 256) ++w.Counts[t];
            if (t == '@' || t == 'B') w.Falling.push_back(c * MapSize + r);
            // Set when any cell holds an object whose dynamic type is TPlayer.
            if (dynamic_cast<TPlayer*>(Map->GetObject(c, r))) w.Player = true;
        }
    return w;
}

std::string Name(char c) {
    switch (c) {
        case 'b': return "a bomb supply \"b\"";
        case '+': return "an extra life \"+\"";
        case '=': return "an energy pickup \"=\"";
        case 'B': return "a bomb \"B\"";
        case 'x': return "a breakable wall \"x\"";
        case '@': return "a rock \"@\"";
        case '1': return "a trigon \"1\"";
        case '2': return "a circsaw \"2\"";
        // Any other character is shown quoted on its own.
        default: return std::string("\"") + c + "\"";
    }
}

}  // namespace

std::vector<std::string> CheckLevelIdle(const TTileMap& map, const std::string& label) {
    std::vector<std::string> errors;
    std::string error;
    TLevelSession session;
    // A level that fails to start yields only this one message.
    if (!session.Start(map, 1, error)) {
        errors.push_back(label + ": " + error);
        return errors;
    }
    const TWatch start = Look();
    // Enemy kill counts at the start; any later change in either one is taken as an enemy
    // destroyed.
    const int32_t trigons = Scoreboard->Trigons, circsaws = Scoreboard->Circsaws;
    bool moved = false;
    for (int tick = 1; tick <= IdleTicks; ++tick) {
        session.Tick(0);
        const TWatch now = Look();
        // Only the first movement is reported, but the other rules are still checked on every
        // tick.
        if (!moved && now.Falling != start.Falling) {
            moved = true;
            errors.push_back(label + ": left alone, a rock or bomb falls or rolls at tick " + std::to_string(tick));
        }
        for (const char* k = Kept; *k; ++k) {
            const unsigned char c = static_cast<unsigned char>(*k);
            // A drop in any kept count ends the whole check at once. For example, if a rock falls
            // at tick 12 and breaks a wall, the movement message is followed by the wall message,
            // and the player and enemy rules are not looked at again.
            if (now.Counts[c] < start.Counts[c]) {
                errors.push_back(label + ": left alone, " + Name(*k) + " is destroyed by tick " + std::to_string(tick) +
                                 " (" + std::to_string(start.Counts[c]) + " at the start, " +
                                 std::to_string(now.Counts[c]) + " left)");
                return errors;
            }
        }
        // Losing the player ends the loop but keeps the messages gathered so far.
        if (!now.Player) {
            errors.push_back(label + ": left alone, the player is destroyed at tick " + std::to_string(tick));
            break;
        }
        // A change either way counts.
        if (Scoreboard->Trigons != trigons || Scoreboard->Circsaws != circsaws) {
            errors.push_back(label + ": left alone, an enemy is destroyed by tick " + std::to_string(tick));
            break;
        }
    }
    return errors;
}

std::string SolutionFileName(int level) {
    char name[32];
    // Numbers are 1-based and zero-padded to two digits, so level 9 gives solutions/10.replay.
    std::snprintf(name, sizeof name, "solutions/%02d.replay", level + 1);
    return name;
}

std::vector<std::string> CheckSolution(const TTileMap& map, int level, const std::string& replayFile,
                                       const std::string& label, int& ticks) {
    std::vector<std::string> errors;
    // Set first so that every early return leaves ticks at 0.
    ticks = 0;
    TReplay replay;
    std::string error;
    if (!TReplay::Load(replayFile, replay, error)) {
        errors.push_back(label + ": no usable solution: " + error);
        return errors;
    }
    // A replay recorded for another level is reported but still simulated on this map.
    if (replay.Level != level)
        errors.push_back(label + ": the solution is for level index " + std::to_string(replay.Level));
    TReplayResult result;
    if (!SimulateReplay(replay, map, result, error)) {
        errors.push_back(label + ": the solution does not play: " + error);
        return errors;
    }
    int32_t time = 0;
    TLevelSession::LevelTime(map, time);
    // The three checks exclude each other, so at most one message comes from this chain, and ticks
    // is set only when the replay wins in time with the player alive.
    if (!result.Won)
        errors.push_back(label + ": the solution does not win: " + ReplayResultText(result));
    else if (result.Ticks > time)
        errors.push_back(label + ": the solution takes " + std::to_string(result.Ticks) + " ticks, the time is " +
                         std::to_string(time));
    else if (!result.PlayerAlive)
        errors.push_back(label + ": the solution loses the player");
    else
        ticks = result.Ticks;
    return errors;
}

std::vector<std::string> CheckSolutionLengths(const std::vector<int>& ticks) {
    std::vector<std::string> errors;
    // Levels past three equal thirds are ignored. With 10 levels, each third holds 3 (levels 1-3,
    // 4-6, 7-9) and level 10 is not counted. Fewer than 3 levels check nothing.
    const size_t third = ticks.size() / 3;
    if (third == 0) return errors;
    double means[3] = {};
    for (int part = 0; part < 3; ++part) {
        double sum = 0;
        for (size_t i = part * third; i < (part + 1) * third; ++i) sum += ticks[i];
        means[part] = sum / static_cast<double>(third);
    }
    // Each third is compared only with the one before, and an equal mean fails: means 400, 400 and
    // 900 report the second third.
    for (int part = 1; part < 3; ++part)
        if (means[part] <= means[part - 1]) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "solution lengths do not rise: levels %zu-%zu take %.0f ticks on average, levels %zu-%zu %.0f",
                          (part - 1) * third + 1, part * third, means[part - 1], part * third + 1, (part + 1) * third,
                          means[part]);
            errors.push_back(text);
        }
    return errors;
}

std::vector<std::string> CheckSolutionFairness(const std::vector<TFairness>& levels) {
    std::vector<std::string> errors;
    TTolerance total;
    for (size_t i = 0; i < levels.size(); ++i) {
        const TFairness& f = levels[i];
        const std::string label = LevelFileName(static_cast<int>(i));
        // The total sums shifts and wins over all levels, so levels with more actions weigh more
        // than in a mean of per-level shares.
        total.Shifts += f.Tolerance.Shifts;
        total.Winning += f.Tolerance.Winning;
        // A level with no shifts has share 1.0 and always passes.
        if (ToleranceShare(f.Tolerance) < MinLevelTolerance)
            errors.push_back(label + ": the solution hangs on exact ticks: " + ToleranceText(f.Tolerance) +
                             " of its actions shifted by a tick still win, fewer than half");
        for (const TDestruction& d : f.OutOfView) errors.push_back(label + ": out of view: " + OutOfViewText(d));
    }
    if (!levels.empty() && ToleranceShare(total) < MinTotalTolerance)
        errors.push_back("the solutions hang on exact ticks: " + ToleranceText(total) +
                         " of all actions shifted by a tick still win, fewer than 80 %");
    const size_t third = levels.size() / 3;
    // For level i, end is the first index past its third. The last level of each third has no
    // later levels and is skipped. With third 4 and i 5, end is 8, and the average covers indices
    // 6 and 7, printed as levels 7-8.
    for (size_t i = 0; third > 0 && i < 3 * third; ++i) {
        const size_t end = (i / third + 1) * third;
        if (i + 1 == end) continue;
        double later = 0;
        for (size_t j = i + 1; j < end; ++j) later += ToleranceShare(levels[j].Tolerance);
        later /= static_cast<double>(end - i - 1);
        // A level fails when its share lies more than MaxToleranceDrop below that average: 0.5
        // against a later average of 0.8 fails, 0.6 passes.
        if (ToleranceShare(levels[i].Tolerance) < later - MaxToleranceDrop) {
            char text[200];
            std::snprintf(text, sizeof text,
                          ": harder than the levels after it: tolerance %s, the later levels %zu-%zu %.0f %% on average",
                          ToleranceText(levels[i].Tolerance).c_str(), i + 2, end, 100 * later);
            errors.push_back(LevelFileName(static_cast<int>(i)) + text);
        }
    }
    return errors;
}

std::vector<std::string> CheckDataDynamics(const std::string& dataDir) {
    std::vector<std::string> errors;
    TLevelSources s = LoadLevelSources(dataDir);
    if (s.Maps.size() != static_cast<size_t>(LevelCount) || s.Stars.size() != static_cast<size_t>(LevelCount))
        return errors;  // the static rules report what is missing
    std::string dir = dataDir;
    // Adds the separator that the relative solution path needs.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::vector<int> lengths;
    std::vector<TFairness> fairness;
    bool all = true;
    for (int level = 0; level < LevelCount; ++level) {
        const std::string label = LevelFileName(level);
        std::unique_ptr<TXMap> map = GameMap(*s.Maps[level], s.Stars[level]);
        auto e = CheckLevelIdle(*map, label);
        errors.insert(errors.end(), e.begin(), e.end());
        int ticks = 0;
        e = CheckSolution(*map, level, dir + SolutionFileName(level), label, ticks);
        errors.insert(errors.end(), e.begin(), e.end());
        // Any message from a solution check clears all. The cross-level rules are then skipped,
        // since lengths would hold zeros for the failed levels.
        all = all && e.empty();
        lengths.push_back(ticks);
        TReplay replay;
        std::string error;
        // The replay is loaded again for its seed and keys. Only levels whose solution passed add
        // an entry, so when all holds there is one entry per level, in level order.
        if (e.empty() && TReplay::Load(dir + SolutionFileName(level), replay, error))
            fairness.push_back(MeasureTimingAndView(*map, replay.Seed, replay.Keys));
    }
    if (all) {
        auto e = CheckSolutionLengths(lengths);
        errors.insert(errors.end(), e.begin(), e.end());
        e = CheckSolutionFairness(fairness);
        errors.insert(errors.end(), e.begin(), e.end());
    }
    return errors;
}
