/*
 * Runs one level frame by frame. The constructor builds a TLevelSession from the tile map, and
 * each Step calls Frame, which runs a game tick every TickFrames frames with keys from KeySource
 * or the key table, records them and plays their sounds, points TLevelWindow at the player and
 * draws the play area. Step then shows the frame, reads events and handles, in order, the complete
 * panel, pause, Escape, the win, a retry, and the phase change after a tick. PlayReplay drives
 * Frame alone until the replay's keys run out or the level is cleared.
 */
#include "screens/KVLPlay1MapUnit.h"

#include <algorithm>

#include "core/Logger.h"
#include "core/Random.h"
#include "core/SysUtils.h"
#include "game/KVLMapUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "maps/TileMapUnit.h"
#include "platform/KeyBindingsUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "screens/MessageBoxUnit.h"

bool PauseEnabled = true;

namespace {

const char* const CreateTag = "KVLPlay1MapUnit, TPlay1Map.Create";
constexpr int32_t ViewCentre = (ViewSize - CellSize) / 2;  // 224: a figure in the middle of the window
constexpr int32_t ScrollLimit = LevelPixels - ViewSize;    // 352

}  // namespace

// Example: a figure at 100 gives -124, held at 0; at 400 gives 176; at 700 gives 476, held at 352.
int32_t TLevelWindow::ViewFor(int32_t position) { return std::clamp(position - ViewCentre, 0, ScrollLimit); }

void TLevelWindow::Place(int32_t x, int32_t y) {
    ScrollX = TargetX = ViewFor(x);
    ScrollY = TargetY = ViewFor(y);
}

void TLevelWindow::Follow(int32_t x, int32_t y) {
    TargetX = ViewFor(x);
    TargetY = ViewFor(y);
}

// Each axis moves StepPixels toward its target once a frame, so a jump of 176 pixels takes 88
// frames.
void TLevelWindow::Step() {
    if (ScrollX < TargetX) ScrollX += StepPixels;
    if (ScrollX > TargetX) ScrollX -= StepPixels;
    if (ScrollY < TargetY) ScrollY += StepPixels;
    if (ScrollY > TargetY) ScrollY -= StepPixels;
}

bool TLevelWindow::Shows(int32_t column, int32_t row) const {
    // The cell's centre is tested, so a cell half inside the window counts only if its middle is
    // inside.
    const int32_t x = column * CellSize + CellSize / 2, y = row * CellSize + CellSize / 2;
    return x >= ScrollX && x < ScrollX + ViewSize && y >= ScrollY && y < ScrollY + ViewSize;
}

// TakeKey consumes each key, so one press is not counted at two ticks.
uint8_t HeldGameKeys() {
    uint8_t keys = 0;
    if (QV_SDL::TakeKey(kcUp)) keys |= rkUp;
    if (QV_SDL::TakeKey(kcDown)) keys |= rkDown;
    if (QV_SDL::TakeKey(kcLeft)) keys |= rkLeft;
    if (QV_SDL::TakeKey(kcRight)) keys |= rkRight;
    if (QV_SDL::TakeKey(kcSpace)) keys |= rkFire;
    return keys;
}

void PlayLevelEvents(const std::vector<TLevelEvent>& events) {
    for (TLevelEvent event : events) {
        switch (event) {
            case TLevelEvent::BombDropped: PlaySound(sfxBombDropped); break;
            case TLevelEvent::Explosion: PlaySound(sfxExplosion); break;
            case TLevelEvent::RockLanded: PlaySound(sfxRockLands); break;
            case TLevelEvent::EnemyDestroyed: PlaySound(sfxEnemyDestroyed); break;
            case TLevelEvent::PickupEnergy: PlaySound(sfxPickupEnergy); break;
            case TLevelEvent::PickupBombs: PlaySound(sfxPickupBombs); break;
            case TLevelEvent::PickupLife: PlaySound(sfxPickupLife); break;
            case TLevelEvent::PickupDot: PlaySound(sfxPickupDot); break;
            case TLevelEvent::PlayerLost: PlaySound(sfxPlayerDestroyed); break;
            case TLevelEvent::LevelWon: break;  // the step plays it once the level ends, after the frame is shown
        }
    }
}

// The seed is read from the rules' random stream as it stands, so two levels made in a row without
// reseeding start alike.
TPlay1Map::TPlay1Map(const TTileMap& tileMap) : TPlay1Map(tileMap, RulesRandom.Seed) {}

TPlay1Map::TPlay1Map(const TTileMap& tileMap, uint32_t seed) {
    int32_t time = 0;
    std::string error;
    // A map without a usable time is refused before anything is built: Valid stays false and the
    // destructor only clears the screen.
    if (!TLevelSession::LevelTime(tileMap, time, error)) {
        LogError(error, CreateTag);
        return;
    }
    Valid = true;
    Background = std::make_unique<TImage>(LevelPixels, LevelPixels);

    // The shared collection is emptied first, so images from a previous level or screen do not
    // stay under the same names.
    Images->Clear();
    Images->LoadFromIniFile("Quillmoor.ini", "GFXList");
    // A blank cell image whose colour 0 is transparent, under the name " ".
    auto blank = std::make_unique<TImage>(CellSize, CellSize);
    blank->SetColorKey(0);
    Images->AddImage(" ", std::move(blank));

    // Its error is ignored: LevelTime already accepted the map.
    Session.Start(tileMap, seed, error);  // a level (checked above): it starts

    // Place, not Follow, so the first frame is already on the player without scrolling in.
    if (TPlayer* player = Session.Player) {
        Window.Place(player->X, player->Y);
        PlayerColumn = player->Column;
        PlayerRow = player->Row;
    }

    DrawPanel();
}

TPlay1Map::~TPlay1Map() {
    if (Valid) {
        Session.End();
        Images->Clear();
        Background.reset();
    }
    QV_SDL::ClearScreen(0, 0, 0);
}

void TPlay1Map::DrawPanel() {
    // Four vertical lines at each side of the panel, from 255 down to 63 grey in steps of 64: x
    // 480 to 483 and 639 down to 636.
    QV_SDL::DrawImageFile(ViewSize, 0, "logosml.tga");
    for (int16_t i = 0; i < 4; ++i) {
        const uint8_t grey = static_cast<uint8_t>(255 - 64 * i);
        QV_SDL::VLine(static_cast<int16_t>(480 + i), 0, 479, grey, grey, grey);
        QV_SDL::VLine(static_cast<int16_t>(639 - i), 0, 479, grey, grey, grey);
    }
}

void TPlay1Map::TargetPlayer() {
    TPlayer* player = Session.Player;
    if (!player) return;
    Window.Follow(player->X, player->Y);
    PlayerColumn = player->Column;
    PlayerRow = player->Row;
}

void TPlay1Map::SetLevelNumber(int32_t number) {
    if (Valid && Scoreboard) Scoreboard->SetLevelNumber(number);
}

void TPlay1Map::Frame() {
    // Counter runs down from TickFrames, so a tick comes on every tenth call and Counter equals
    // TickFrames again right after it.
    if (--Counter == 0) {
        // Once the level is won its ticks go on without keys (the last
        // explosions burn out); the replay ends at the winning tick.
        const bool playing = Phase != TLevelPhase::Complete;
        const uint8_t keys = !playing ? 0 : KeySource ? KeySource() : HeldGameKeys();
        // Keys are recorded only while playing, so a recording ends at the winning tick.
        if (Recording && playing) Recording->push_back(keys);
        const std::vector<TLevelEvent>& events = Session.Tick(keys);
        DotsCollected += static_cast<int32_t>(std::count(events.begin(), events.end(), TLevelEvent::PickupDot));
        PlayLevelEvents(events);
        TargetPlayer();
        Counter = TickFrames;
    }
    // The scroll moves on every frame, also between ticks, so the window glides after the player.
    Window.Step();

    DrawView();
    Scoreboard->Draw();
}

void TPlay1Map::DrawView() {
    // The source rectangle is the window's 480 x 480 part of the background, from the scroll
    // corner to the corner plus 479.
    QV_SDL::DrawImageRect(0, 0, static_cast<int16_t>(Window.ScrollX), static_cast<int16_t>(Window.ScrollY),
                  static_cast<int16_t>(Window.ScrollX + ViewSize - 1), static_cast<int16_t>(Window.ScrollY + ViewSize - 1),
                  Background.get());
    Map->Draw(Window.ScrollX, Window.ScrollY);
}

void TPlay1Map::SetPaused(bool pause) {
    // Pausing an invalid level, or asking for the state it is already in, does nothing.
    if (!Valid || pause == Paused) return;
    Paused = pause;
    if (!pause) {
        PausedView.reset();  // the next frame draws the whole window again
        // Keys pressed while the level stood do not act once it goes on.
        QV_SDL::ReleaseKeys();
        return;
    }
    // The view is drawn on the target and copied from it, then dimmed with a shade of alpha 160
    // before the box is drawn on it.
    PausedView = std::make_unique<TImage>(ViewSize, ViewSize);
    DrawView();  // the level as it stands, without a message over it
    if (TImage* screen = QV_SDL::DrawTarget()) PausedView->DrawPart(0, 0, 0, 0, ViewSize, ViewSize, *screen);
    TImage shade(ViewSize, ViewSize);
    shade.SetAlpha(160);
    PausedView->Draw(0, 0, shade);
    std::unique_ptr<TImage> box;
    DrawMessageBox(*PausedView, ViewSize / 2, ViewSize / 2, "Paused",
                   {ActionKeyLabel(TAction::Pause) + ": play on", ActionKeyLabel(TAction::Leave) + ": star map"}, box);
}

int32_t TPlay1Map::Step() {
    // A refused level answers at once, before any drawing or event reading.
    if (!Valid) return ResultLeft;
    if (Paused) {
        // While paused no tick runs and the time stands; only the stored view and the panel are
        // drawn.
        QV_SDL::DrawImage(0, 0, PausedView.get());
        Scoreboard->Draw();
    } else {
        Frame();
        DrawMessage();
    }
    QV_SDL::Flip();
    QV_SDL::PollEvents();
    ++PhaseFrames;
    // Once complete, no pause, Escape or retry is looked at; with 90 CompleteFrames the panel
    // lasts three seconds at 30 frames a second unless a key ends it.
    if (Phase == TLevelPhase::Complete) {
        // The panel ends after its time or at a key pressed since it showed.
        if (PhaseFrames < CompleteFrames && !QV_SDL::AnyKeyDown())
            return Running;
        // The ending key is released, so the next screen does not act on it.
        QV_SDL::ReleaseKeys();
        return ResultWon;
    }
    if (PauseEnabled && KeyDown[PauseKey]) {
        KeyDown[PauseKey] = false;
        SetPaused(!Paused);
    }
    if (KeyDown[kcEscape]) {
        // Resuming first frees PausedView and releases the keys before the level is left.
        SetPaused(false);
        KeyDown[kcEscape] = false;
        return ResultLeft;
    }
    if (Session.Cleared()) {
        SetPaused(false);
        // A level cleared with no lives left is left, not won.
        if (Scoreboard->Lives == 0) return ResultLeft;
        BeginPhase(TLevelPhase::Complete);
        PlaySound(sfxLevelWon);
        if (OnWon) OnWon();
        return Running;
    }
    // While the player goes on in a level that can no longer be won, the
    // bomb of a controller's first button (which confirms too) is no retry.
    const bool bombing = Phase == TLevelPhase::Stuck && KeyDown[kcSpace];
    // Return retries only in the Lost or Stuck phase and not while paused.
    if (Phase != TLevelPhase::Playing && !Paused && KeyDown[kcReturn] && !bombing) {
        QV_SDL::ReleaseKeys();
        return ResultRetry;
    }
    // Counter equals TickFrames right after a tick (and before the first), so the phase is checked
    // once per tick.
    if (Counter == TickFrames) UpdatePhase();
    return Running;
}

void TPlay1Map::UpdatePhase() {
    // Lost and Complete are final; only Playing and Stuck move on.
    if (Phase == TLevelPhase::Lost || Phase == TLevelPhase::Complete) return;
    // The player's explosion burns out where it stood.
    if (!Session.Player) {
        // The player's last cell is read until its explosion tiles, '&' or '%', are gone from it.
        const int32_t there = Map->GetTile(PlayerColumn, PlayerRow);
        if (there != '&' && there != '%') BeginPhase(TLevelPhase::Lost);
        return;
    }
    // Stuck begins only from Playing, so it is not begun again on later ticks.
    if (Phase == TLevelPhase::Playing && CountersAboveMap()) BeginPhase(TLevelPhase::Stuck);
}

void TPlay1Map::BeginPhase(TLevelPhase phase) {
    Phase = phase;
    // Step uses PhaseFrames to time the complete panel from the phase's first frame.
    PhaseFrames = 0;
    const char* const tag = "KVLPlay1MapUnit, TPlay1Map.Step";
    switch (phase) {
        case TLevelPhase::Playing: break;
        case TLevelPhase::Lost: LogStatus("The player is lost: Return tries the level again, Escape leaves it", tag); break;
        case TLevelPhase::Stuck:
            LogStatus("The level can no longer be won: the panel counts more trigons or circsaws than are left", tag);
            break;
        case TLevelPhase::Complete: LogStatus("Level complete", tag); break;
    }
    if (phase == TLevelPhase::Stuck) {
        // The player goes on moving; only a Return held from before waits
        // for its release.
        KeyDown[kcReturn] = KeyTapped[kcReturn] = false;
    } else {
        QV_SDL::ReleaseKeys();
    }
}

bool TPlay1Map::CountersAboveMap() const {
    int32_t trigons = 0, circsaws = 0;
    // Tiles '1' are counted as trigons and '2' as circsaws over the whole MapSize x MapSize map.
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r) {
            const int32_t tile = Map->GetTile(c, r);
            if (tile == '1') ++trigons;
            if (tile == '2') ++circsaws;
        }
    return Scoreboard->Trigons > trigons || Scoreboard->Circsaws > circsaws;
}

void TPlay1Map::DrawMessage() {
    std::vector<std::string> lines;
    std::string title;
    switch (Phase) {
        case TLevelPhase::Playing: return;
        case TLevelPhase::Lost:
            title = "You are lost";
            lines = {"Return: try again", ActionKeyLabel(TAction::Leave) + ": star map"};
            break;
        case TLevelPhase::Stuck:
            title = "This level can no longer be won";
            lines = {"Return: try again", ActionKeyLabel(TAction::Leave) + ": star map"};
            break;
        case TLevelPhase::Complete:
            title = "Level complete";
            // A negative time is shown as 0.
            lines = {"Score " + PanelDigits(Scoreboard->Score, 6), "Time left " + PanelDigits(std::max(Scoreboard->Time, 0), 6),
                     "Dots collected " + std::to_string(DotsCollected)};
            break;
    }
    if (TImage* screen = QV_SDL::DrawTarget()) DrawMessageBox(*screen, ViewSize / 2, ViewSize / 2, title, lines, MessageShade);
}

bool PlayReplay(const TReplay& replay, const TTileMap& tileMap, TReplayResult& result, std::string& error) {
    // The map and its time are checked before the level is built, so a refused map returns false
    // with the message instead of a level that answers nothing.
    if (!ReplayMatchesMap(replay, tileMap, error)) return false;
    int32_t time = 0;
    if (!TLevelSession::LevelTime(tileMap, time, error)) return false;
    TPlay1Map level(tileMap, replay.Seed);
    TLevelSession& session = level.Session;
    // The runner's loop without showing the frames: a tick every tenth
    // frame with the keys the replay holds for it, the level over once no
    // trigon or circsaw is left.
    level.KeySource = [&] { return replay.Keys[static_cast<size_t>(session.Ticks)]; };
    // A map already cleared at the start is won in 0 ticks without a frame.
    bool won = session.Cleared();
    level.Counter = TickFrames;
    while (!won) {
        // The stop is tested only at a tick boundary, so KeySource never reads past the last key;
        // an empty replay stops before the first frame.
        if (level.Counter == TickFrames && session.Ticks >= static_cast<int32_t>(replay.Keys.size())) break;
        level.Frame();
        won = session.Cleared();
    }
    session.FillResult(result, won);
    return true;
}
