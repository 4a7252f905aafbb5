#include "app/KVLMainUnit.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/GameOptions.h"
#include "app/Program.h"
#include "core/Logger.h"
#include "core/Random.h"
#include "game/KVLPlay1MapUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/KVLVMUUnit.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "starmap/KVLStarMap1Unit.h"
#include "starmap/KVLStarMap2Unit.h"
#include "ui/KVLInstructionsUnit.h"
#include "ui/KVLMenuUnit.h"
#include "core/ParametersUnit.h"
#include "core/SysUtils.h"
#include "platform/QV_SDL.h"
#include "platform/ScreenModeUnit.h"
#include "platform/SoundUnit.h"
#include "storage/MAD4HighLevelUnit.h"

namespace {

// The game data: "Quillmoor.data" beside the executable when it exists,
// else the executable itself, whose appended archive carries the same data.
std::string GameDataVolume() {
    std::string self = Parameters ? Parameters->Get(0) : std::string();
    std::string data = ExtractFilePath(self) + "Quillmoor.data";
    return FileExists(data) ? data : self;
}

}  // namespace

TMain::TMain(const std::string& version, const std::string& date, const std::string& build) : Version(version) {
    if (Parameters) Parameters->GetOptionValue("record", true, RecordName);
    // "yyyy.mm.dd" is shown as "dd.mm.yyyy".
    std::string shown = date.size() >= 10 ? date.substr(8, 2) + "." + date.substr(5, 2) + "." + date.substr(0, 4) : date;
    Logger->Headline("Quillmoor V" + version + " Build " + build, "KVLMainUnit, TMain.Create");
    // Without options: the 640 x 480 window, sound effects at full volume.
    const TGameOptions options = Parameters ? TGameOptions::Read(*Parameters) : TGameOptions();
    QV_SDL::Initialize(options.WindowWidth(), options.WindowHeight(), 32, options.WindowFlags());
    std::string caption = "Quillmoor V" + version + " Build " + build + " (" + shown + ")";
    SDL_WM_SetCaption(caption.c_str(), nullptr);
    SDL_ShowCursor(SDL_DISABLE);
    QV_SDL::SetFrameRate(60);
    QV_SDL::ClearScreen(0, 0, 0);
    if (VolumeManager && !GameDataVolume().empty()) VolumeManager->Mount(GameDataVolume(), 100, true);
    EventFilter = FullScreenShortcut;
    PauseEnabled = options.Pause;
    if (options.Sound) StartSound(options.Volume);
}

TMain::~TMain() {
    StopSound();
    EventFilter = nullptr;
    if (VolumeManager) VolumeManager->Unmount(GameDataVolume());
    QV_SDL::Finalize();
}

void TMain::Run() {
    std::string replay;
    if (Parameters) Parameters->GetOptionValue("replay", true, replay);
    if (!replay.empty()) throw TProgramStop{PlayReplayFile(replay)};
    TVMU progress;
    for (;;) {
        LoadFontsFromFile("Quillmoor.ini", "Menu.Fonts");
        int32_t choice;
        {
            TKVLMenu menu(progress);
            choice = menu.Run();
        }
        if (choice == TKVLMenu::ResultQuit) return;
        if (choice == TKVLMenu::ResultInstructions) {
            TKVLInstructions instructions;
            instructions.Run();
            continue;
        }
        LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
        Play(progress);
    }
}

// Star maps and levels until the player leaves the star map with Escape.
// A star map answers a level (0 .. 29), the other map with a position
// (256 + n) or -1; a won level raises the stored progress, never lowers it.
void TMain::Play(TVMU& progress) {
    auto pack = std::make_unique<TXMapPack>();
    pack->Load("Quillmoor.mpk");
    int32_t current = progress.Level;
    do {
        int32_t target;
        {
            std::unique_ptr<TStarMap> starMap;
            if (current < FirstSolarLevel)
                starMap = std::make_unique<TStarMap1>(pack.get(), progress.Level, current);
            else
                starMap = std::make_unique<TStarMap2>(pack.get(), progress.Level, current);
            target = starMap->Run();
        }
        current = target;
        if (static_cast<uint32_t>(target) < LevelCount) {
            std::unique_ptr<TXMap> map = pack->GetMap(target);
            if (map) {
                int32_t result;
                TReplay replay;
                replay.Level = target;
                replay.MapChecksum = LevelChecksum(*map);
                replay.Version = Version;
                replay.Seed = RulesRandom.Seed;  // the level's rules go on from it
                {
                    TPlay1Map level(*map);
                    if (!RecordName.empty()) level.Recording = &replay.Keys;
                    result = level.Run();
                }
                if (!RecordName.empty()) {
                    std::string error;
                    const std::string name = RecordFileName(target);
                    if (replay.Save(name, error))
                        LogStatus("Replay of level " + std::to_string(target) + " recorded in " + name, "KVLMainUnit, TMain.Play");
                    else
                        LogError(error, "KVLMainUnit, TMain.Play");
                }
                if (result == 0) {
                    if (progress.Level <= target) progress.SetLevel(target + 1);
                    current = target + 1;
                }
            } else {
                LogError("Level " + std::to_string(target) + " is missing from the map pack", "KVLMainUnit, TMain.Run");
            }
        }
        if (current > 255) current &= 255;
    } while (current != -1);
}

std::string TMain::RecordFileName(int32_t level) const {
    char number[16];
    std::snprintf(number, sizeof number, "-%02d", level + 1);
    const std::string ext = ExtractFileExt(RecordName);
    const std::string stem = RecordName.substr(0, RecordName.size() - ext.size());
    return stem + number + ext;
}

int TMain::PlayReplayFile(const std::string& fileName) {
    TReplay replay;
    std::string error;
    if (!TReplay::Load(fileName, replay, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        LogError(error, "KVLMainUnit, TMain.PlayReplayFile");
        return 2;
    }
    if (replay.Version != Version)
        LogWarning("Replay " + fileName + " was recorded by version " + replay.Version + ", this is " + Version,
                   "KVLMainUnit, TMain.PlayReplayFile");
    auto pack = std::make_unique<TXMapPack>();
    pack->Load("Quillmoor.mpk");
    std::unique_ptr<TXMap> map = static_cast<uint32_t>(replay.Level) < LevelCount ? pack->GetMap(replay.Level) : nullptr;
    if (!map) {
        std::fprintf(stderr, "replay: %s: level %d is not in the map pack\n", fileName.c_str(), replay.Level);
        return 2;
    }
    LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    TReplayResult result;
    if (!PlayReplay(replay, *map, result, error)) {
        std::fprintf(stderr, "replay: %s: %s\n", fileName.c_str(), error.c_str());
        LogError(error, "KVLMainUnit, TMain.PlayReplayFile");
        return 2;
    }
    int32_t time = 0;
    TLevelSession::LevelTime(*map, time);
    const bool inTime = result.Won && result.Ticks <= time;
    std::printf("level %d (%s): %s%s\n", replay.Level, map->MapName.c_str(), ReplayResultText(result).c_str(),
                result.Won && !inTime ? " (after the time ran out)" : "");
    std::fflush(stdout);
    return inTime ? 0 : 1;
}
