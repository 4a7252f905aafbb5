// solver DATADIR [LEVEL...] [options]: searches a winning key sequence for
// each level (1-based numbers, all 30 when none is given) over the game's
// own rules, checks it by playing it again from the start, and writes it as
// a replay. Prints one line per level: ticks, bombs used, search time.
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LevelSolver.h"
#include "LevelSources.h"
#include "ToolUnits.h"
#include "core/SysUtils.h"
#include "screens/KVLPlay1MapUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLReplayUnit.h"

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: solver DATADIR [LEVEL...] [--out DIR] [--seed N] [--beam N] [--rounds N] [--verbose]\n"
                 "  LEVEL       level number 1..30 (all levels when none is given)\n"
                 "  --out DIR   write each solution as DIR/NN.replay (default: DATADIR/solutions)\n"
                 "  --seed N    random seed at level start (default 1)\n"
                 "  --beam N    states kept per round (default 24)\n"
                 "  --rounds N  moves a solution may have (default 40)\n"
                 "  --log FILE  write the engine log there (default: none)\n"
                 "  --verbose   show the search's progress\n");
}

bool Number(const char* text, int32_t& value) { return TryStrToInt(text, value) && value >= 0; }

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, outDir, logFile;
    std::vector<int32_t> levels;
    int32_t seed = 1;
    TSolverOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int32_t v = 0;
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--verbose" || a == "-v") {
            options.Verbose = true;
        } else if ((a == "--out" || a == "--log") && i + 1 < argc) {
            (a == "--out" ? outDir : logFile) = argv[++i];
        } else if ((a == "--seed" || a == "--beam" || a == "--rounds") && i + 1 < argc) {
            if (!Number(argv[++i], v)) {
                std::fprintf(stderr, "solver: %s needs a number\n", a.c_str());
                return 2;
            }
            (a == "--seed" ? seed : a == "--beam" ? options.BeamWidth : options.MaxRounds) = v;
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
    if (outDir.empty()) outDir = dataDir + "/solutions";
    if (levels.empty())
        for (int32_t l = 0; l < LevelCount; ++l) levels.push_back(l);

    TToolUnits units(argv[0], logFile);
    TLevelSources sources = LoadLevelSources(dataDir);
    for (const auto& e : sources.Errors) std::fprintf(stderr, "solver: %s\n", e.c_str());
    if (sources.Maps.size() != static_cast<size_t>(LevelCount) || sources.Stars.size() != static_cast<size_t>(LevelCount)) {
        std::fprintf(stderr, "solver: %s does not hold 30 readable levels and stars\n", dataDir.c_str());
        return 2;
    }
    std::filesystem::create_directories(outDir);
    int failures = 0;
    for (int32_t level : levels) {
        std::unique_ptr<TXMap> map = GameMap(*sources.Maps[level], sources.Stars[level]);
        const auto start = std::chrono::steady_clock::now();
        TSolution solution = SolveLevel(*map, static_cast<uint32_t>(seed), options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!solution.Found) {
            std::printf("level %2d %-10s: NOT SOLVED (%s) %.1f s\n", level + 1, map->MapName.c_str(),
                        solution.Message.c_str(), seconds);
            ++failures;
            continue;
        }
        TReplay replay;
        replay.Level = level;
        replay.MapChecksum = LevelChecksum(*map);
        replay.Seed = static_cast<uint32_t>(seed);
        replay.Version = GameVersion;
        replay.Keys = solution.Keys;
        TReplayResult result;
        std::string error;
        if (!SimulateReplay(replay, *map, result, error) || !result.Won || !result.PlayerAlive) {
            std::printf("level %2d %-10s: the solution does not replay (%s)\n", level + 1, map->MapName.c_str(),
                        error.empty() ? ReplayResultText(result).c_str() : error.c_str());
            ++failures;
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/%02d.replay", level + 1);
        if (!replay.Save(outDir + name, error)) {
            std::fprintf(stderr, "solver: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("level %2d %-10s: solved in %4d ticks, %2d bombs used, %2d moves, %.1f s (%lld ticks simulated)\n",
                    level + 1, map->MapName.c_str(), result.Ticks, result.BombsUsed, solution.Rounds, seconds,
                    static_cast<long long>(solution.TicksSimulated));
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}
