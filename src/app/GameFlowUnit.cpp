/*
 * Drives the game from screen to screen: the constructor opens the title or the editor, and each
 * Step runs one frame of the current screen and, once it answers anything but Running, frees it
 * and passes the answer to the handler for the state it was in. The handlers pick the next screen,
 * and Open is the only place a screen is stored. Current, Target, Pack, LevelMap and Recording are
 * shared between them: a star map's answer sets Current, StartLevel fixes Target and fills
 * Recording, and LevelAnswered reads both afterwards.
 */
#include "app/GameFlowUnit.h"

#include <cstdio>

#include "core/Logger.h"
#include "core/Random.h"
#include "core/SysUtils.h"
#include "editor/KVLEditorUnit.h"
#include "game/KVLReplayUnit.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "platform/QV_SDL.h"
#include "screens/KVLControlsUnit.h"
#include "screens/KVLEndingUnit.h"
#include "screens/KVLInstructionsUnit.h"
#include "screens/KVLMenuUnit.h"
#include "screens/KVLPlay1MapUnit.h"
#include "screens/KVLStarMap1Unit.h"
#include "screens/KVLStarMap2Unit.h"

TGameFlow::TGameFlow(const std::string& version, const std::string& recordName, int32_t editorLevel)
    : Version(version), RecordName(recordName) {
    // editorLevel arrives 0-based: TMain passes its 1-based option minus one, so no -editor (0)
    // becomes -1 and opens the title.
    if (editorLevel >= 0) OpenEditor(editorLevel);
    else OpenTitle();
}

TGameFlow::~TGameFlow() = default;

bool TGameFlow::Step() {
    if (State == TState::Over || !Screen) return false;
    const int32_t answer = Screen->Step();
    if (answer == TScreen::Running) return true;
    // The screen's own end (its destructor may clear the drawing target)
    // comes before the next screen starts.
    Screen.reset();
    switch (State) {
        case TState::Title: TitleAnswered(answer); break;
        case TState::Instructions:
        case TState::Controls:
        case TState::Editor: OpenTitle(); break;
        case TState::StarMap: StarMapAnswered(answer); break;
        case TState::Level: LevelAnswered(answer); break;
        // The ending returns to the solar map on the last level, since 29 is at least
        // FirstSolarLevel (17).
        case TState::Ending:
            Current = static_cast<int32_t>(LevelCount) - 1;
            OpenStarMap();
            break;
        case TState::Over: break;
    }
    return State != TState::Over;
}

void TGameFlow::Open(std::unique_ptr<TScreen> screen, TState state) {
    QV_SDL::ReleaseKeys();
    Screen = std::move(screen);
    State = state;
}

void TGameFlow::OpenTitle() {
    Pack.reset();
    LoadFontsFromFile("Quillmoor.ini", "Menu.Fonts");
    Open(std::make_unique<TKVLMenu>(Progress), TState::Title);
}

void TGameFlow::TitleAnswered(int32_t choice) {
    if (choice == TKVLMenu::ResultQuit) {
        State = TState::Over;
        return;
    }
    if (choice == TKVLMenu::ResultInstructions) {
        Open(std::make_unique<TKVLInstructions>(), TState::Instructions);
        return;
    }
    if (choice == TKVLMenu::ResultControls) {
        Open(std::make_unique<TKVLControls>(), TState::Controls);
        return;
    }
    if (choice == TKVLMenu::ResultEditor) {
        OpenEditor(0);
        return;
    }
    LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    Pack = std::make_unique<TXMapPack>();
    Pack->Load("Quillmoor.mpk");
    Current = Progress.Level;
    OpenStarMap();
}

void TGameFlow::OpenEditor(int32_t level) {
    // The editor's runner plays with the game fonts.
    LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    Open(std::make_unique<TKVLEditor>(level), TState::Editor);
}

void TGameFlow::OpenStarMap() {
    // The map is chosen by Current alone: 16 opens the galaxy map, 17 the solar one.
    std::unique_ptr<TStarMap> map;
    if (Current < FirstSolarLevel)
        map = std::make_unique<TStarMap1>(Pack.get(), Progress.Level, Current);
    else
        map = std::make_unique<TStarMap2>(Pack.get(), Progress.Level, Current);
    map->SaveFailed = Progress.LastSaveFailed;
    Open(std::move(map), TState::StarMap);
}

void TGameFlow::StarMapAnswered(int32_t target) {
    Current = target;
    // A target outside 0..29 fails the unsigned test (-1 turns into 4294967295, 273 stays 273) and
    // goes to Continue; a level missing from the pack goes there too, reopening the star map on
    // it.
    if (static_cast<uint32_t>(target) < LevelCount && StartLevel(target)) return;
    Continue();
}

bool TGameFlow::StartLevel(int32_t target) {
    LevelMap = Pack->GetMap(target);
    if (!LevelMap) {
        LogError("Level " + std::to_string(target) + " is missing from the map pack", "KVLMainUnit, TMain.Run");
        return false;
    }
    // Recording is rebuilt on every start, retries included, so it holds the keys of the latest
    // attempt only.
    Target = target;
    Recording = TReplay{};
    Recording.Level = target;
    Recording.MapChecksum = LevelChecksum(*LevelMap);
    Recording.Version = Version;
    Recording.Seed = RulesRandom.Seed;  // the level's rules go on from it
    auto level = std::make_unique<TPlay1Map>(*LevelMap);
    if (!RecordName.empty()) level->Recording = &Recording.Keys;
    level->SetLevelNumber(target + 1);
    // The progress is stored the moment the level is won, before its panel.
    level->OnWon = [this] {
        // The test keeps the progress from going down: with progress 10, winning level 4 leaves it
        // at 10, winning level 10 raises it to 11.
        if (Progress.Level <= Target) Progress.SetLevel(Target + 1);
    };
    Open(std::move(level), TState::Level);
    return true;
}

void TGameFlow::LevelAnswered(int32_t result) {
    // Step has already freed the level screen, so the map it was built on can go now.
    LevelMap.reset();
    // The replay is saved before a retry, because StartLevel clears Recording for the new attempt;
    // every attempt at a level writes the same file name.
    if (!RecordName.empty()) {
        std::string error;
        const std::string name = RecordFileName(RecordName, Target);
        if (Recording.Save(name, error))
            LogStatus("Replay of level " + std::to_string(Target) + " recorded in " + name, "KVLMainUnit, TMain.Play");
        else
            LogError(error, "KVLMainUnit, TMain.Play");
    }
    if (result == TPlay1Map::ResultRetry && StartLevel(Target)) return;
    if (result == TPlay1Map::ResultWon) {
        Current = Target + 1;
        // Winning level 29 leaves Current at 30; the ending's answer sets it back to 29.
        if (Target == static_cast<int32_t>(LevelCount) - 1) {
            Open(std::make_unique<TKVLEnding>(Pack.get()), TState::Ending);
            return;
        }
    }
    Continue();
}

void TGameFlow::Continue() {
    // A star map's 256 + n answer keeps its low byte: 273 becomes 17, and OpenStarMap then picks
    // the solar map; -1 is untouched and means the title.
    if (Current > 255) Current &= 255;
    if (Current == -1) OpenTitle();
    else OpenStarMap();
}

std::string TGameFlow::RecordFileName(const std::string& recordName, int32_t level) {
    char number[16];
    // Example: name "run.rpl" and level 4 give "-05" and, when ExtractFileExt yields ".rpl",
    // "run-05.rpl"; a name without an extension gets the number at its end.
    std::snprintf(number, sizeof number, "-%02d", level + 1);
    const std::string ext = ExtractFileExt(recordName);
    const std::string stem = recordName.substr(0, recordName.size() - ext.size());
    return stem + number + ext;
}
