#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/KVLLevelSessionUnit.h"
#include "platform/KeysUnit.h"
#include "screens/ScreenUnit.h"

class TImage;
constexpr int32_t TickFrames = 10;  // a game tick every tenth frame
constexpr int32_t PauseKey = kcP;

// While true, PauseKey pauses a running level and resumes it.
extern bool PauseEnabled;

class TTileMap;

// The game keys (arrows and space) of a tick, as the rk bits: held now in
// the platform's key table, or tapped since the last tick (a press that came
// and went between two ticks counts once).
uint8_t HeldGameKeys();
// Plays the sound of each event of a tick, in order (the win is played by
// the runner when it ends the level).
void PlayLevelEvents(const std::vector<TLevelEvent>& events);

// The 480 x 480 window onto the level as the runner moves it: centred on
// the player at the start, then after every game tick heading for the
// player's new place, two pixels a frame on each axis. The level checker
// follows the same window to tell what the player could see.
struct TLevelWindow {
    static constexpr int32_t StepPixels = 2;  // a frame's scroll toward the target

    int32_t ScrollX = 0, ScrollY = 0;  // the window's level-pixel corner
    int32_t TargetX = 0, TargetY = 0;  // where the window is heading

    // The corner (on one axis) that puts a figure at level pixel position
    // in the middle of the window, held at the level's edges.
    static int32_t ViewFor(int32_t position);
    // The window on the figure at level pixel (x, y) at once.
    void Place(int32_t x, int32_t y);
    // The window heads for the figure at level pixel (x, y).
    void Follow(int32_t x, int32_t y);
    // One frame's scroll toward the target.
    void Step();
    // Whether the window shows the cell: its centre lies inside, so the
    // window always shows 15 x 15 cells.
    bool Shows(int32_t column, int32_t row) const;
};

// What the level shows over its play area.
enum class TLevelPhase {
    Playing,
    Lost,      // the player is gone: "try again" or "star map"
    Stuck,     // more trigons or circsaws counted than left: the same choice
    Complete,  // won: the "Level complete" panel for a moment
};

// Plays one level: builds the level state from a tile map, then one step a
// frame (a game tick every tenth frame, the 480 x 480 window scrolling two
// pixels a frame toward the player, the status panel on the right) until
// the level is won or left.
//
// Around the rules the player is told where he stands: once the player is
// gone (its explosion burned out), or once the level can no longer be won
// (the panel counts more trigons or circsaws than the map holds), a message
// offers Return to try the level again and Escape for the star map; the
// player can still move in the second case. A won level stays on screen
// under a "Level complete" panel (score, time left, dots collected) for
// CompleteFrames frames, the ticks going on without keys, or until a key is
// pressed.
class TPlay1Map : public TScreen {
public:
    static constexpr int32_t ResultWon = 0;
    static constexpr int32_t ResultLeft = -1;
    static constexpr int32_t ResultRetry = 1;   // the same level again at once
    static constexpr int32_t CompleteFrames = 90;

    TLevelSession Session;               // the level played; its Player is the camera's figure
    std::unique_ptr<TImage> Background;  // 832 x 832, blank
    TLevelWindow Window;                 // the view onto the level
    int32_t Counter = TickFrames;        // frames to the next game tick
    // Paused: no game ticks, the time stands, the window shows PausedView
    // (the level as it was, dimmed, with "Paused" and the keys on it).
    bool Paused = false;
    std::unique_ptr<TImage> PausedView;
    // False when the tile map was refused (no usable "Time" line): nothing
    // was built and the first step answers -1 without showing a frame.
    bool Valid = false;
    // When set, the game keys held at every game tick are appended to it
    // (a replay of the level is being recorded).
    std::vector<uint8_t>* Recording = nullptr;
    // When set, gives the keys of each game tick in place of the keys held
    // in the platform's key table (a replay plays).
    std::function<uint8_t()> KeySource;
    // Called once, the frame the level is won (before its panel shows).
    std::function<void()> OnWon;
    TLevelPhase Phase = TLevelPhase::Playing;
    int32_t PhaseFrames = 0;    // frames shown since the phase began
    int32_t DotsCollected = 0;  // "." pickups taken

    // The level's rules start from the rules' random stream as it stands,
    // or from seed.
    explicit TPlay1Map(const TTileMap& tileMap);
    TPlay1Map(const TTileMap& tileMap, uint32_t seed);
    ~TPlay1Map() override;

    TPlay1Map(const TPlay1Map&) = delete;
    TPlay1Map& operator=(const TPlay1Map&) = delete;

    // One frame: the level's frame (or the paused view) with the message of
    // the phase, the frame shown, the events read, then P pauses or resumes
    // and the phase moves on. Running until the level is over: ResultWon
    // once it was won (no trigons and no circsaws left) and its panel has
    // shown, ResultLeft when it was left with Escape (or refused, or lives
    // are 0), ResultRetry for Return after a loss.
    int32_t Step() override;
    // One frame without showing it: the game tick when it is due (with the
    // keys read then) and its sounds, the window's scroll step, the
    // background, the level and the panel drawn.
    void Frame();

    // Pauses (the current window becomes PausedView) or resumes.
    void SetPaused(bool pause);
    // The level's number shown on the panel beside "Level" (from 1).
    void SetLevelNumber(int32_t number);

private:
    void TargetPlayer();
    void DrawPanel();
    // The play area: the background and the level through the window.
    void DrawView();
    // After a tick: the lost and stuck phases begin when their time comes.
    void UpdatePhase();
    void BeginPhase(TLevelPhase phase);
    // The phase's message over the play area.
    void DrawMessage();
    // Whether the panel counts more trigons or circsaws than the map holds.
    bool CountersAboveMap() const;

    int32_t PlayerColumn = -1, PlayerRow = -1;  // the player's cell at the last tick it stood
    std::unique_ptr<TImage> MessageShade;
};

struct TReplay;
struct TReplayResult;

// Plays the replay through the level runner (frame by frame,
// drawing on the open window, never waiting): needs the platform, the game
// data and the game fonts. False with a message when the checksum does not
// match or the level is refused.
bool PlayReplay(const TReplay& replay, const TTileMap& tileMap, TReplayResult& result, std::string& error);

