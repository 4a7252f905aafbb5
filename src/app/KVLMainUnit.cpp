/*
 * Sets the program up, picks one of three modes and runs it frame by frame, then tears everything
 * down. The constructor opens the window, mounts the game data and stops without it, then loads
 * key bindings and starts sound. Start reads -replay and -watch and builds nothing, a
 * TKVLReplayWatch or a TGameFlow. Frame serves whichever was chosen: a -replay file is played to
 * its end within the first frame, a watched replay or the game flow is stepped once per frame, and
 * ExitCode is set as each mode ends.
 */
#include "app/KVLMainUnit.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/GameFlowUnit.h"
#include "app/GameOptions.h"
#include "app/Program.h"
#include "core/Exceptions.h"
#include "core/Logger.h"
#include "screens/KVLPlay1MapUnit.h"
#include "screens/KVLReplayWatchUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLReplayUnit.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "core/ParametersUnit.h"
#include "core/SysUtils.h"
#include "platform/KeyBindingsUnit.h"
#include "platform/PlatformUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/QVStream.h"

namespace {

// The game data: "Quillmoor.data" beside the executable when it exists,
// else the executable itself, whose appended archive carries the same data.
std::string ExecutableName() { return Parameters ? Parameters->Get(0) : std::string(); }
std::string GameDataFile() { return ExtractFilePath(ExecutableName()) + "Quillmoor.data"; }
// The loose file wins when present; otherwise the executable's own name is used, which is empty
// without Parameters.
std::string GameDataVolume() { return FileExists(GameDataFile()) ? GameDataFile() : ExecutableName(); }

// The map of a replay's level from the game's map pack (a loose
// "Quillmoor.mpk" first); null with the reason when the pack has none.
std::unique_ptr<TXMap> ReplayLevelMap(const TReplay& replay, std::string& error) {
    TXMapPack pack;
    pack.Load("Quillmoor.mpk");
    // The unsigned cast makes one test reject negative levels as well: -1 becomes 4294967295, far
    // above LevelCount (30).
    std::unique_ptr<TXMap> map =
        static_cast<uint32_t>(replay.Level) < TGameFlow::LevelCount ? pack.GetMap(replay.Level) : nullptr;
    if (!map) error = "level " + std::to_string(replay.Level) + " is not in the map pack";
    return map;
}

// Without its game data the game would open on a black screen: the start
// fails instead, saying where the data was looked for. The data is there
// when the game's INI file can be opened as a resource.
void CheckGameData() {
    try {
        // Only a failure to open is caught; any other exception passes to the caller.
        OpenResource("Quillmoor.ini");
        return;
    } catch (const EOpenStreamError&) {
    }
    const std::string data = GameDataFile();
    // The message tells a data file that exists but does not open apart from having no data at
    // all.
    const std::string reason = FileExists(data)
                                   ? "The game data " + data + " cannot be used: it is not a valid data archive"
                                   : "The game data is missing: there is no " + data +
                                         " and no data archive appended to " + ExecutableName();
    LogError(reason, "KVLMainUnit, TMain.Create");
    throw EFatalError(reason);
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
    Platform().SetCaption(caption);
    Platform().ShowPointer(false);
    QV_SDL::SetFrameRate(60);
    QV_SDL::ClearScreen(0, 0, 0);
    // Mounting comes before CheckGameData, whose test opens the INI file as a resource.
    if (VolumeManager && !GameDataVolume().empty()) VolumeManager->Mount(GameDataVolume(), 100, true);
    CheckGameData();
    LoadKeyBindings();
    AltEnterSwitches = true;
    PauseEnabled = options.Pause;
    // Kept 1-based here; Start passes it minus one to TGameFlow.
    EditorLevel = options.EditorLevel;
    if (options.Sound) StartSound(options.Volume);
}

TMain::~TMain() {
    // The watch and the flow go before sound stops and the platform is finalized.
    Watch.reset();
    Flow.reset();  // the screen still open (the window was closed) ends first
    StopSound();
    AltEnterSwitches = false;
    if (VolumeManager) VolumeManager->Unmount(GameDataVolume());
    QV_SDL::Finalize();
}

void TMain::Start() {
    if (Parameters) Parameters->GetOptionValue("replay", true, ReplayName);
    std::string watchName;
    // -watch is read only without -replay, so -replay wins when both are given.
    if (Parameters && ReplayName.empty()) Parameters->GetOptionValue("watch", true, watchName);
    if (!watchName.empty()) {
        // A watch file that cannot be used leaves neither Watch nor Flow and ExitCode at 2, so the
        // next Frame ends the program with that code.
        OpenWatch(watchName);
        return;
    }
    // With -replay nothing is built here: the first Frame plays the file.
    if (ReplayName.empty()) Flow = std::make_unique<TGameFlow>(Version, RecordName, EditorLevel - 1);
}

bool TMain::OpenWatch(const std::string& fileName) {
    TReplay replay;
    std::string error;
    if (TReplay::Load(fileName, replay, error)) {
        WatchMap = ReplayLevelMap(replay, error);
        // The map must be the replay's and a level (a usable "Time" line).
        int32_t time = 0;
        // The outcome rests on error being empty rather than on return values: a failing step
        // counts only through the reason it leaves in error, and each later step runs only after
        // the earlier ones succeeded.
        if (WatchMap && ReplayMatchesMap(replay, *WatchMap, error)) TLevelSession::LevelTime(*WatchMap, time, error);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "replay: %s: %s\n", fileName.c_str(), error.c_str());
        LogError(fileName + ": " + error, "KVLMainUnit, TMain.OpenWatch");
        WatchMap.reset();
        ExitCode = 2;
        return false;
    }
    LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    QV_SDL::ReleaseKeys();
    Watch = std::make_unique<TKVLReplayWatch>(replay, *WatchMap);
    return true;
}

bool TMain::Frame() {
    if (!ReplayName.empty()) {
        ExitCode = PlayReplayFile(ReplayName);
        return false;
    }
    if (Watch) {
        const int32_t answer = Watch->Step();
        // A window closed while the replay still runs has no verdict and ends with 2.
        if (answer == TScreen::Running && !QuitRequested) return true;
        if (answer == TScreen::Running) {
            ExitCode = 2;  // the window was closed
            return false;
        }
        const std::string verdict = Watch->Verdict(answer);
        LogStatus(verdict, "KVLMainUnit, TMain.Frame");
        std::printf("%s\n", verdict.c_str());
        std::fflush(stdout);
        // Any answer other than ResultWon exits with 1.
        ExitCode = answer == TKVLReplayWatch::ResultWon ? 0 : 1;
        return false;
    }
    // Flow->Step runs before the quit test, so the frame in which the window closes is still
    // stepped; a quit from the title leaves ExitCode at 0.
    if (!Flow || !Flow->Step()) return false;
    if (QuitRequested) {
        // The window was closed.
        ExitCode = 2;
        return false;
    }
    return true;
}

int TMain::PlayReplayFile(const std::string& fileName) {
    TReplay replay;
    std::string error;
    if (!TReplay::Load(fileName, replay, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        LogError(error, "KVLMainUnit, TMain.PlayReplayFile");
        return 2;
    }
    // A replay from another version is still played; the mismatch is only logged.
    if (replay.Version != Version)
        LogWarning("Replay " + fileName + " was recorded by version " + replay.Version + ", this is " + Version,
                   "KVLMainUnit, TMain.PlayReplayFile");
    std::unique_ptr<TXMap> map = ReplayLevelMap(replay, error);
    if (!map) {
        std::fprintf(stderr, "replay: %s: %s\n", fileName.c_str(), error.c_str());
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
    // A win counts only within the level's time: with a time of 3600 ticks, a win at 3700 prints
    // "(after the time ran out)" and returns 1.
    const bool inTime = result.Won && result.Ticks <= time;
    std::printf("level %d (%s): %s%s\n", replay.Level, map->MapName.c_str(), ReplayResultText(result).c_str(),
                result.Won && !inTime ? " (after the time ran out)" : "");
    std::fflush(stdout);
    return inTime ? 0 : 1;
}
