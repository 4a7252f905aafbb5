// The level editor's check (levelcheck's rules, the idle rule, then the
// solver's search and the timing tolerance of the line found) on levels of
// the game's map pack, as the check's thread runs it: how long a player
// waits for the verdict. The first level is the gentlest, the fifteenth
// one from the middle of the game.
//
// Needs the game data Quillmoor.data in the build directory (gamedata target).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/ParametersUnit.h"
#include "editor/LevelCheckUnit.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "units/UnitTable.h"

namespace {

void BM_EditorCheck(benchmark::State& state) {
    TXMapPack pack;
    pack.Load("Quillmoor.mpk");
    std::unique_ptr<TXMap> level = pack.GetMap(static_cast<int32_t>(state.range(0)));
    if (!level) {
        state.SkipWithError("the level is not in the map pack");
        return;
    }
    TCheckVerdict verdict;
    for (auto _ : state) verdict = CheckEditedLevel(*level);
    state.SetLabel("level " + std::to_string(state.range(0) + 1) + ": " + verdict.Text);
}
BENCHMARK(BM_EditorCheck)->Arg(0)->Arg(14)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The program's own units, with the log off.
    std::string self = argc > 0 ? argv[0] : "bench_editor";
    SetCommandLine(self, {"-nolog"});
    StartUnits(ProgramUnits());
    std::string data = std::string(QM_BINARY_DIR) + "/Quillmoor.data";
    VolumeManager->Mount(data, 100, true);
    if (!VolumeManager->GetVolume(data)) {
        std::fprintf(stderr, "bench_editor: cannot mount %s (build the gamedata target)\n", data.c_str());
        StopUnits();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    VolumeManager->Unmount(data);
    StopUnits();
    return 0;
}
