// One frame of the level runner on the busiest level of the game's map pack
// (the most objects): the game tick amortised over its ten frames, the
// background blit, the level and the panel drawn; nothing waits. The frame
// period at 60 frames per second is 16 ms; the goal is at most 5 % of it.
//
// Needs the game data Quillmoor.data in the build directory (gamedata target).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "units/UnitTable.h"
#include "core/ParametersUnit.h"
#include "core/Random.h"
#include "game/KVLMapUnit.h"
#include "screens/KVLPlay1MapUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "platform/QV_SDL.h"
#include "storage/MAD4HighLevelUnit.h"

namespace {

int ObjectCount(const TTileMap& map) {
    int n = 0;
    for (int32_t r = 0; r < map.Height; ++r)
        for (int32_t c = 0; c < map.Width; ++c) {
            const int32_t t = map.GetTile(c, r);
            n += t == '%' || t == '1' || t == '2' || t == '3' || t == '@' || t == 'B' || t == 'S';
        }
    return n;
}

std::unique_ptr<TXMap> BusiestLevel;
std::unique_ptr<TPlay1Map> BusiestPlay;

// The runner of the busiest level, made once.
TPlay1Map& Busiest(std::string& label) {
    std::unique_ptr<TXMap>& level = BusiestLevel;
    std::unique_ptr<TPlay1Map>& play = BusiestPlay;
    static std::string name;
    if (!play) {
        TXMapPack pack;
        pack.Load("Quillmoor.mpk");
        int busiest = 0, most = -1;
        for (int32_t i = 0; i < static_cast<int32_t>(pack.Entries.size()); ++i) {
            std::unique_ptr<TXMap> map = pack.GetMap(i);
            if (map && ObjectCount(*map) > most) most = ObjectCount(*map), busiest = i;
        }
        level = pack.GetMap(busiest);
        RandSeed(1);
        play = std::make_unique<TPlay1Map>(*level);
        name = "level " + std::to_string(busiest) + ", " + std::to_string(most) + " objects";
    }
    label = name;
    return *play;
}

// A whole frame as the runner makes it (without showing it).
void BM_LevelFrame(benchmark::State& state) {
    std::string label;
    TPlay1Map& play = Busiest(label);
    for (auto _ : state) play.Frame();
    state.SetLabel(label);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// Its parts: the game tick, the background blit, the level, the panel.
void BM_LevelTick(benchmark::State& state) {
    std::string label;
    Busiest(label);
    for (auto _ : state) Map->Update();
}
BENCHMARK(BM_LevelTick)->Unit(benchmark::kMicrosecond);

void BM_LevelBackground(benchmark::State& state) {
    std::string label;
    TPlay1Map& play = Busiest(label);
    for (auto _ : state) QV_SDL::DrawImageRect(0, 0, 0, 0, 479, 479, play.Background.get());
}
BENCHMARK(BM_LevelBackground)->Unit(benchmark::kMicrosecond);

void BM_LevelMapDraw(benchmark::State& state) {
    std::string label;
    TPlay1Map& play = Busiest(label);
    for (auto _ : state) Map->Draw(play.Window.ScrollX, play.Window.ScrollY);
}
BENCHMARK(BM_LevelMapDraw)->Unit(benchmark::kMicrosecond);

void BM_LevelPanel(benchmark::State& state) {
    std::string label;
    Busiest(label);
    for (auto _ : state) {
        Scoreboard->SetTime(Scoreboard->Time - 1);  // one number changes each tick
        Scoreboard->Draw();
    }
}
BENCHMARK(BM_LevelPanel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The program's own units, with the log off.
    std::string self = argc > 0 ? argv[0] : "bench_game";
    SetCommandLine(self, {"-nolog"});
    StartUnits(ProgramUnits());
    std::string data = std::string(QM_BINARY_DIR) + "/Quillmoor.data";
    VolumeManager->Mount(data, 100, true);
    if (!VolumeManager->GetVolume(data)) {
        std::fprintf(stderr, "bench_game: cannot mount %s (build the gamedata target)\n", data.c_str());
        StopUnits();
        return 1;
    }
    QV_SDL::Initialize(640, 480, 32, 0);
    QV_SDL::SetFrameRate(60);
    LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    benchmark::RunSpecifiedBenchmarks();
    BusiestPlay.reset();
    FreeAllFonts();
    QV_SDL::Finalize();
    VolumeManager->Unmount(data);
    StopUnits();
    return 0;
}
