// levelcheck DATADIR [--log FILE]: checks the level maps, their solution
// replays and the star table of a data directory against the game's rules.
// Prints every broken rule and exits with 1 when there is one. Writes no
// log unless --log names a file.
#include <cstdio>
#include <cstring>
#include <string>

#include "levels/LevelDynamics.h"
#include "levels/LevelFairness.h"
#include "levels/LevelSolver.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLReplayUnit.h"
#include "levels/LevelSources.h"
#include "ToolUnits.h"

namespace {

// The search after a missed drop: a smaller beam and fewer moves than the
// solver's own, so that the list stays quick.
constexpr int32_t RecoverBeam = 8;
constexpr int32_t RecoverRounds = 20;

}  // namespace

// Exit codes: 0 when every rule holds or help was printed, 1 when a rule is broken, and 2 for bad
// arguments.
int main(int argc, char** argv) {
    // Help is given only when it is the sole argument; among other arguments, --help falls through
    // to the usage error.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: levelcheck DATADIR [--log FILE] [--list]\n"
                    "Checks DATADIR/levels/01.mapt ... 30.mapt, their solutions\n"
                    "DATADIR/solutions/01.replay ... 30.replay and DATADIR/stars.txt against the\n"
                    "level and star-map rules, playing every level with the game's own rules\n"
                    "(200 ticks left alone, then its solution), and the solutions' timing\n"
                    "tolerance (at least 50 %% in every level, 80 %% over all, and no level\n"
                    "25 points below the later levels of its third on average), and that every\n"
                    "enemy is destroyed by an action taken while the window shows it. Prints\n"
                    "every broken rule and exits with 1 when one is. --log FILE writes the engine log there;\n"
                    "--list prints each level's solution (length, score, time left) and how fair\n"
                    "it is: timing tolerance (shifts of one action by one tick that still win),\n"
                    "destructions whose action was taken with the enemy in view, bombs used of\n"
                    "those available, and whether a single missed drop can be recovered from.\n");
        return 0;
    }
    std::string dataDir, logFile;
    bool list = false;
    // Arguments may come in any order. A second non-option argument, an unknown option, or --log
    // with no file after it all end in the usage error.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc)
            logFile = argv[++i];
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (dataDir.empty() && argv[i][0] != '-')
            dataDir = argv[i];
        else {
            std::fprintf(stderr, "usage: levelcheck DATADIR [--log FILE] [--list]\n");
            return 2;
        }
    }
    if (dataDir.empty()) {
        std::fprintf(stderr, "usage: levelcheck DATADIR [--log FILE] [--list]\n");
        return 2;
    }
    // The units must be running before any check and stay alive until main returns; with no --log,
    // logFile is empty and the units run without a log.
    TToolUnits units(argv[0], logFile);
    auto errors = CheckDataDirectory(dataDir);
    auto dynamics = CheckDataDynamics(dataDir);
    // Both checks' errors are collected first and printed only after the optional list.
    errors.insert(errors.end(), dynamics.begin(), dynamics.end());
    if (list) {
        TLevelSources sources = LoadLevelSources(dataDir);
        TTolerance total;
        int32_t destroyed = 0, inView = 0, used = 0, available = 0, drops = 0, unrecovered = 0;
        // The loop stops at the shorter of the map and star lists.
        for (size_t level = 0; level < sources.Maps.size() && level < sources.Stars.size(); ++level) {
            std::unique_ptr<TXMap> map = GameMap(*sources.Maps[level], sources.Stars[level]);
            TReplay replay;
            TReplayResult result;
            std::string error;
            // A solution that fails to load or to play prints its error in place of the row, and
            // that level adds nothing to the totals.
            if (!TReplay::Load(dataDir + "/" + SolutionFileName(static_cast<int>(level)), replay, error) ||
                !SimulateReplay(replay, *map, result, error)) {
                std::printf("%2zu %-10s %s\n", level + 1, map->MapName.c_str(), error.c_str());
                continue;
            }
            // A missed drop the plain checks cannot recover from is searched
            // on from the state after the miss, with a small beam.
            const TRecoverSearch recover = [&](const std::vector<uint8_t>& start) {
                TSolverOptions options;
                options.Start = start;
                options.BeamWidth = RecoverBeam;
                options.MaxRounds = RecoverRounds;
                // The search captures map and replay by reference and runs with the replay's own
                // seed; it reports only whether a line was found.
                return SolveLevel(*map, replay.Seed, options).Found;
            };
            const TFairness f = MeasureFairness(*map, replay, recover);
            std::printf("%2zu %-10s %-50s %s\n", level + 1, map->MapName.c_str(), ReplayResultText(result).c_str(),
                        FairnessText(f).c_str());
            // The totals sum raw counts rather than per-level percentages, so a level with more
            // shifts weighs more in the overall tolerance.
            total.Shifts += f.Tolerance.Shifts;
            total.Winning += f.Tolerance.Winning;
            destroyed += f.Destroyed;
            inView += f.InView;
            used += f.BombsUsed;
            available += f.BombsAvailable;
            drops += f.Missed.Drops;
            unrecovered += f.Missed.Unrecovered();
        }
        // In-view destructions are printed out of all destructions, and bombs used out of those
        // available.
        std::printf("   all        tolerance %s, in view %d/%d, bombs %d/%d, %d of %d missed drops unrecovered\n",
                    ToleranceText(total).c_str(), inView, destroyed, used, available, unrecovered, drops);
    }
    for (const auto& e : errors) std::printf("%s\n", e.c_str());
    // Any broken rule, from either check, makes the exit code 1.
    if (!errors.empty()) {
        std::printf("%zu rule(s) broken.\n", errors.size());
        return 1;
    }
    std::printf("30 levels, their solutions and both star maps follow the rules.\n");
    return 0;
}
