#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Object.h"
#include "game/KVLSpriteUnit.h"

class TImage;
class TTileMap;

constexpr int32_t MapSize = 26;            // a level is 26 x 26 cells
constexpr int32_t LevelPixels = MapSize * CellSize;  // 832
// A cell a circsaw left during the current tick; " " again from the next.
constexpr int32_t TileVacated = 31;

// The keys of one game tick as bits (replays record them as they are).
enum : uint8_t {
    rkUp = 1,
    rkDown = 2,
    rkLeft = 4,
    rkRight = 8,
    rkFire = 16,
    rkAll = 31,
};

// What happened in a game tick that the player is told of (the level runner
// plays a sound for each), in the order it happened.
enum class TLevelEvent : uint8_t {
    BombDropped,
    Explosion,
    RockLanded,
    EnemyDestroyed,
    PickupEnergy,
    PickupBombs,
    PickupLife,
    PickupDot,
    PlayerLost,
    LevelWon,
};

// The state of one level: the tile character of every cell (the whole
// collision model) and the game object standing in it, advanced one game
// tick at a time and drawn through the 480 x 480 window.
class TMap : public TObject {
public:
    int32_t Tiles[MapSize][MapSize] = {};                    // [column][row], character codes
    std::unique_ptr<TKVLSprite> Objects[MapSize][MapSize];  // [column][row], owned
    TImage* TileImages[256] = {};                            // by character code, not owned
    uint8_t Keys = 0;                  // the keys of the tick being run (rk bits)
    std::vector<TLevelEvent> Events;   // what the tick being run did so far

    // Takes the characters of the tile map's top-left 26 x 26 cells and the
    // one-character pictures of the image collection. Cells the tile map
    // does not have become "X" walls (a warning names the map).
    explicit TMap(const TTileMap& tileMap);
    ~TMap() override;

    TMap(const TMap&) = delete;
    TMap& operator=(const TMap&) = delete;

    static bool Inside(int32_t c, int32_t r) { return c >= 0 && c < MapSize && r >= 0 && r < MapSize; }

    // The character, or -1 outside the grid.
    int32_t GetTile(int32_t c, int32_t r) const;
    // Ignored outside the grid.
    void SetTile(int32_t c, int32_t r, int32_t character);
    // The cell's object, or nullptr (also outside the grid).
    TKVLSprite* GetObject(int32_t c, int32_t r) const;
    // Destroys the object the cell holds, then stores object there. Outside
    // the grid the given object is destroyed instead of stored.
    void SetObject(int32_t c, int32_t r, std::unique_ptr<TKVLSprite> object);
    // Takes the cell's object out without destroying it.
    std::unique_ptr<TKVLSprite> ClearObject(int32_t c, int32_t r);

    // Moves object (which stands in its own cell) one step of (dc, dr): the
    // old cell's tile becomes left, the object's cell and position follow,
    // the new cell's tile becomes character and the object is stored there
    // (destroying what stood there), with its moved-this-tick mark set.
    void MoveObject(TKVLSprite& object, int32_t dc, int32_t dr, int32_t character, int32_t left = ' ');

    // Adds an event of the tick being run.
    void Record(TLevelEvent event) { Events.push_back(event); }

    // One game tick: every unmarked object acts once (columns outer, rows
    // inner), then hidden objects are removed, the marks cleared and
    // vacated cells emptied.
    void Update();
    // Draws the cells through the window at level pixel (vx, vy).
    void Draw(int32_t vx, int32_t vy);
};

// The running level's state (exists only while a level runs). One per
// thread: the level editor checks a level on a thread of its own while the
// game's thread may play another.
extern thread_local std::unique_ptr<TMap> Map;
