/*
 * Runs one level on screen and, without showing it, replays a recorded one. The constructor reads
 * the level time, loads the pictures, builds the map and its objects, centres the view on the
 * player, draws the side panel and creates the scoreboard. Run repeats Frame, with flips, key
 * polling and pausing, until Escape or until no trigon or circsaw is left. Frame advances the game
 * one tick every TickFrames frames and slides the view 2 pixels a frame toward the player.
 * PlayReplay drives the same Frame and feeds it each tick's recorded keys.
 */
#include "game/KVLPlay1MapUnit.h"

#include <SDL.h>

#include <algorithm>

#include "core/Logger.h"
#include "core/Random.h"
#include "core/SysUtils.h"
#include "game/KVLLevelSetupUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "maps/TileMapUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"

bool PauseEnabled = true;

namespace {

const char* const CreateTag = "KVLPlay1MapUnit, TPlay1Map.Create";
constexpr int32_t ViewCentre = (ViewSize - CellSize) / 2;  // 224: a figure in the middle of the window
constexpr int32_t ScrollLimit = LevelPixels - ViewSize;    // 352

// Top-left view coordinate that centres a position, kept inside the level: position 100 gives 100
// - 224 = -124, clamped to 0; position 700 gives 476, clamped to 352.
int32_t ViewFor(int32_t position) { return std::clamp(position - ViewCentre, 0, ScrollLimit); }

}  // namespace

TPlay1Map::TPlay1Map(const TTileMap& tileMap) {
    int32_t time = 0;
    // On failure Valid stays false, so the destructor frees nothing and Run returns -1 at once.
    if (!ReadLevelTime(tileMap, time)) {
        LogError("Map \"" + tileMap.MapName + "\" is not a level: its \"Time\" line is missing or not a number",
                 CreateTag);
        return;
    }
    Valid = true;
    Background = std::make_unique<TImage>(LevelPixels, LevelPixels);

    Images->Clear();
    Images->LoadFromIniFile("Quillmoor.ini", "GFXList");
    auto blank = std::make_unique<TImage>(CellSize, CellSize);
    blank->SetColorKey(0);
    Images->AddImage(" ", std::move(blank));

    Map = std::make_unique<TMap>(tileMap);
    Player = PlaceLevelObjects(tileMap);
    // Lets the player's destructor clear this pointer when the map frees the figure, so the camera
    // never follows a destroyed player.
    if (Player) Player->Watcher = &Player;

    if (Player) {
        ScrollX = ViewFor(Player->X);
        ScrollY = ViewFor(Player->Y);
    }
    // Target equals the start position, so the view does not slide at the first frame.
    TargetX = ScrollX;
    TargetY = ScrollY;

    DrawPanel();

    Scoreboard = std::make_unique<TScoreboard>();
    Scoreboard->SetTime(time);
    CountLevelEnemies(tileMap);
}

TPlay1Map::~TPlay1Map() {
    if (Valid) {
        Scoreboard.reset();
        Images->Clear();
        Background.reset();
        Map.reset();  // frees the player too, which clears Player
    }
    // Clears the screen even when the level was not valid.
    QV_SDL::ClearScreen(0, 0, 0);
}

void TPlay1Map::DrawPanel() {
    QV_SDL::DrawImageFile(ViewSize, 0, "logosml.tga");
    for (int16_t i = 0; i < 4; ++i) {
        const uint8_t grey = static_cast<uint8_t>(255 - 64 * i);
        // Four vertical lines on each side of the panel, from x 480 inward and from x 639 inward,
        // with greys 255, 191, 127 and 63.
        QV_SDL::VLine(static_cast<int16_t>(480 + i), 0, 479, grey, grey, grey);
        QV_SDL::VLine(static_cast<int16_t>(639 - i), 0, 479, grey, grey, grey);
    }
}

void TPlay1Map::TargetPlayer() {
    if (!Player) return;
    TargetX = ViewFor(Player->X);
    TargetY = ViewFor(Player->Y);
}

void TPlay1Map::Frame() {
    // Counter counts frames down to the next tick. The keys are recorded before Map->Update reads
    // them, then the camera target follows the player's new cell and one unit of time is taken.
    if (--Counter == 0) {
        if (Recording) Recording->push_back(HeldReplayKeys());
        Map->Update();
        TargetPlayer();
        Scoreboard->SetTime(Scoreboard->Time - 1);
        Counter = TickFrames;
    }
    // Scrolls 2 pixels a frame on each axis toward the target, so the view follows the player
    // smoothly rather than jumping.
    if (ScrollX < TargetX) ScrollX += 2;
    if (ScrollX > TargetX) ScrollX -= 2;
    if (ScrollY < TargetY) ScrollY += 2;
    if (ScrollY > TargetY) ScrollY -= 2;

    QV_SDL::DrawImageRect(0, 0, static_cast<int16_t>(ScrollX), static_cast<int16_t>(ScrollY),
                  static_cast<int16_t>(ScrollX + ViewSize - 1), static_cast<int16_t>(ScrollY + ViewSize - 1),
                  Background.get());
    Map->Draw(ScrollX, ScrollY);
    Scoreboard->Draw();
}

void TPlay1Map::SetPaused(bool pause) {
    // Ignored when the level is not valid or already in the requested state, so PausedView is only
    // built or freed on a real change.
    if (!Valid || pause == Paused) return;
    Paused = pause;
    if (!pause) {
        PausedView.reset();  // the next frame draws the whole window again
        return;
    }
    // Copies the current view, darkens it with a shade at alpha 160 and writes "Paused" in the
    // middle. Run then shows this copy instead of calling Frame.
    PausedView = std::make_unique<TImage>(ViewSize, ViewSize);
    if (TImage* screen = QV_SDL::DrawTarget()) PausedView->DrawPart(0, 0, 0, 0, ViewSize, ViewSize, *screen);
    TImage shade(ViewSize, ViewSize);
    shade.SetAlpha(160);
    PausedView->Draw(0, 0, shade);
    if (TFont* font = Fonts[1].get()) font->DrawTextTo(*PausedView, "Paused", ViewSize / 2, ViewSize / 2 - 12, 1);
}

int32_t TPlay1Map::Run() {
    if (!Valid) return -1;
    Counter = TickFrames;
    for (;;) {
        if (Paused) {
            QV_SDL::DrawImage(0, 0, PausedView.get());
            Scoreboard->Draw();
        } else {
            Frame();
        }
        QV_SDL::Flip();
        QV_SDL::PollEvents();
        if (PauseEnabled && KeyDown[PauseKey]) {
            // Cleared at once, so one press toggles the pause once and not on every frame the key
            // is held.
            KeyDown[PauseKey] = false;
            SetPaused(!Paused);
        }
        if (KeyDown[SDLK_ESCAPE] || (Scoreboard->Trigons == 0 && Scoreboard->Circsaws == 0)) break;
    }
    SetPaused(false);
    // -1 for Escape or no lives left, else 0. Escape is cleared so the next screen does not see
    // it.
    const int32_t result = KeyDown[SDLK_ESCAPE] || Scoreboard->Lives == 0 ? -1 : 0;
    KeyDown[SDLK_ESCAPE] = false;
    if (result == 0) PlaySound(sfxLevelWon);
    return result;
}

bool PlayReplay(const TReplay& replay, const TTileMap& tileMap, TReplayResult& result, std::string& error) {
    if (!ReplayMatchesMap(replay, tileMap, error)) return false;
    RandSeed(replay.Seed);
    TPlay1Map level(tileMap);
    if (!level.Valid) {
        error = "map \"" + tileMap.MapName + "\" is not a level: its \"Time\" line is missing or not a number";
        return false;
    }
    TReplayBombCounter bombs;
    bombs.Start();
    // The runner's loop without showing the frames: a tick every tenth
    // frame, the keys of tick t held through the frames that lead to it,
    // the level over once no trigon or circsaw is left.
    int32_t tick = 0;
    // Checked before the first frame, so a level with no enemies counts as won at tick 0.
    bool won = LevelCleared();
    level.Counter = TickFrames;
    while (!won) {
        // At the first frame of a tick the keys of that tick are held. Once every recorded tick
        // has run, the replay stops as lost.
        if (level.Counter == TickFrames) {
            if (tick >= static_cast<int32_t>(replay.Keys.size())) break;
            HoldReplayKeys(replay.Keys[tick]);
        }
        // Read before Frame, because Frame resets Counter from 0 to TickFrames. With Counter at 1,
        // this frame runs the tick and the tick count grows.
        const bool due = level.Counter == 1;
        level.Frame();
        if (due) {
            ++tick;
            bombs.Step();
        }
        if (LevelCleared()) {
            won = true;
            break;
        }
    }
    // Releases the held keys so that none carry over past the replay.
    HoldReplayKeys(0);
    FillReplayResult(result, won, tick, bombs.Used);
    return true;
}
