// solver DATADIR [LEVEL...] [options]: searches winning key sequences for
// each level (1-based numbers, all 30 when none is given) over the game's
// own rules, keeps the one with the highest timing tolerance (the solution
// already in the output folder among them), checks it by playing it again
// from the start, and writes it as a replay unless the one there is as
// tolerant. Prints one line per level: ticks, bombs used, tolerance,
// destroying actions in view, search time.
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "levels/RobustSolver.h"
#include "levels/LevelSources.h"
#include "ToolUnits.h"
#include "core/SysUtils.h"
#include "screens/KVLPlay1MapUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLReplayUnit.h"

namespace {

// Prints the option list to the given stream; main sends it to stdout for --help and to stderr
// before it exits with 2 on bad usage.
void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: solver DATADIR [LEVEL...] [--out DIR] [--seed N] [--beam N] [--rounds N] [--fresh] [--verbose]\n"
                 "  LEVEL       level number 1..30 (all levels when none is given)\n"
                 "  --out DIR   write each solution as DIR/NN.replay (default: DATADIR/solutions)\n"
                 "  --seed N    random seed at level start (default 1)\n"
                 "  --beam N    states kept per round (default: searches with 24 and with 32)\n"
                 "  --rounds N  moves a solution may have (default 40)\n"
                 "  --fresh     leave DIR/NN.replay out of the choice and always write the new one\n"
                 "  --log FILE  write the engine log there (default: none)\n"
                 "  --verbose   show the search's progress\n");
}

// Accepts only text that TryStrToInt parses and that is not negative, so "--seed -3" is refused
// while "0" passes; value may be overwritten even when the text is refused.
bool Number(const char* text, int32_t& value) { return TryStrToInt(text, value) && value >= 0; }

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, outDir, logFile;
    std::vector<int32_t> levels;
    int32_t seed = 1;
    bool fresh = false;
    TRobustOptions options;
    // The first argument not starting with '-' becomes DATADIR; every later one must be a level
    // number 1..LevelCount and is stored 0-based (e.g. "5" becomes 4). A level named twice is kept
    // twice and solved twice.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int32_t v = 0;
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--verbose" || a == "-v") {
            options.Search.Verbose = true;
        } else if (a == "--fresh") {
            fresh = true;
        } else if ((a == "--out" || a == "--log") && i + 1 < argc) {
            (a == "--out" ? outDir : logFile) = argv[++i];
        } else if ((a == "--seed" || a == "--beam" || a == "--rounds") && i + 1 < argc) {
            if (!Number(argv[++i], v)) {
                std::fprintf(stderr, "solver: %s needs a number\n", a.c_str());
                return 2;
            }
            // --beam replaces the whole list of beam widths with the one given; --seed and
            // --rounds write straight into seed and MaxRounds, and zero is accepted for both.
            if (a == "--beam")
                options.BeamWidths = {v};
            else
                (a == "--seed" ? seed : options.Search.MaxRounds) = v;
        } else if (a[0] != '-' && dataDir.empty()) {
            dataDir = a;
        } else if (a[0] != '-' && Number(a.c_str(), v) && v >= 1 && v <= LevelCount) {
            levels.push_back(v - 1);
        } else {
            std::fprintf(stderr, "solver: unknown argument %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (dataDir.empty()) {
        Usage(stderr);
        return 2;
    }
    // Defaults are filled only after parsing, so --out may come before or after DATADIR.
    if (outDir.empty()) outDir = dataDir + "/solutions";
    if (levels.empty())
        for (int32_t l = 0; l < LevelCount; ++l) levels.push_back(l);

    TToolUnits units(argv[0], logFile);
    TLevelSources sources = LoadLevelSources(dataDir);
    for (const auto& e : sources.Errors) std::fprintf(stderr, "solver: %s\n", e.c_str());
    // Load errors are printed first; the run stops unless there is exactly one map and one star
    // entry per level.
    if (sources.Maps.size() != static_cast<size_t>(LevelCount) || sources.Stars.size() != static_cast<size_t>(LevelCount)) {
        std::fprintf(stderr, "solver: %s does not hold 30 readable levels and stars\n", dataDir.c_str());
        return 2;
    }
    // This std::filesystem overload throws on failure instead of returning an error, which ends
    // the program.
    std::filesystem::create_directories(outDir);
    int failures = 0;
    for (int32_t level : levels) {
        std::unique_ptr<TXMap> map = GameMap(*sources.Maps[level], sources.Stars[level]);
        char name[32];
        // Replay files are named from the 1-based level, two digits wide: index 4 gives
        // "/05.replay".
        std::snprintf(name, sizeof name, "/%02d.replay", level + 1);
        const std::string file = outDir + name;
        // The solution there, when it is one of this map and seed, is one of
        // the lines to choose among.
        TCandidate committed;
        bool haveCommitted = false;
        TRobustOptions levelOptions = options;
        TReplay old;
        std::string error;
        // The stored replay counts only when every check holds in this order: no --fresh, the file
        // exists and loads, its checksum and seed match this map and seed, and MeasureCandidate
        // can measure it. Its keys are then handed to the search as a given line.
        if (!fresh && std::filesystem::exists(file) && TReplay::Load(file, old, error) &&
            old.MapChecksum == LevelChecksum(*map) && old.Seed == static_cast<uint32_t>(seed) &&
            MeasureCandidate(*map, old.Seed, old.Keys, committed)) {
            haveCommitted = true;
            levelOptions.Given.push_back(committed.Keys);
        }
        // The time measured covers only the search, not loading or the replay check below.
        const auto start = std::chrono::steady_clock::now();
        const TRobustSolution solution = SolveRobustly(*map, static_cast<uint32_t>(seed), levelOptions);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!solution.Found) {
            std::printf("level %2d %-10s: NOT SOLVED (%s) %.1f s\n", level + 1, map->MapName.c_str(),
                        solution.Message.c_str(), seconds);
            ++failures;
            continue;
        }
        const TCandidate& best = solution.Best;
        // A tie keeps the stored file: it is replaced only when the new best is strictly more
        // tolerant.
        const bool keep = haveCommitted && !MoreTolerant(best.Tolerance, committed.Tolerance);
        TReplay replay;
        replay.Level = level;
        replay.MapChecksum = LevelChecksum(*map);
        replay.Seed = static_cast<uint32_t>(seed);
        replay.Version = GameVersion;
        replay.Keys = best.Keys;
        TReplayResult result;
        // The best line is replayed from the start even when the stored file is kept; a line that
        // does not win with the player alive counts as a failure and nothing is written.
        if (!SimulateReplay(replay, *map, result, error) || !result.Won || !result.PlayerAlive) {
            std::printf("level %2d %-10s: the solution does not replay (%s)\n", level + 1, map->MapName.c_str(),
                        error.empty() ? ReplayResultText(result).c_str() : error.c_str());
            ++failures;
            continue;
        }
        // Saving happens only after the replay check passed, so a failing line never overwrites
        // the stored file.
        if (!keep && !replay.Save(file, error)) {
            std::fprintf(stderr, "solver: %s\n", error.c_str());
            ++failures;
            continue;
        }
        if (keep) {
            std::printf("level %2d %-10s: kept %s, %4d ticks (best found %s, %d lines), %.1f s\n", level + 1,
                        map->MapName.c_str(), ToleranceText(committed.Tolerance).c_str(), committed.Ticks,
                        ToleranceText(best.Tolerance).c_str(), solution.Candidates, seconds);
            std::fflush(stdout);
            continue;
        }
        // When an older solution was replaced, its tolerance is shown next to the new one.
        const std::string before = haveCommitted ? " (before " + ToleranceText(committed.Tolerance) + ")" : "";
        std::printf("level %2d %-10s: %4d ticks, %2d bombs, tolerance %s%s, in view %d/%d, %d lines, %.1f s "
                    "(%lld ticks searched)\n",
                    level + 1, map->MapName.c_str(), result.Ticks, result.BombsUsed,
                    ToleranceText(best.Tolerance).c_str(), before.c_str(), best.InView, best.Destroyed,
                    solution.Candidates, seconds, static_cast<long long>(solution.TicksSimulated));
        std::fflush(stdout);
    }
    // Exit code 1 when any requested level failed to solve, replay or save, 0 otherwise; setup
    // errors return 2 earlier.
    return failures ? 1 : 0;
}
