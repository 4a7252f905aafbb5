#pragma once

#include <cstdint>
#include <memory>

#include "game/KVLSpriteUnit.h"

// The player's figure: moves one cell per tick under the arrow keys
// (checked in a fixed order: up, down, left, right, then space), pushes
// rocks and bombs sideways, drops bombs and collects pickups. Reads the
// tick's keys from the level state and changes the scoreboard directly.
class TPlayer : public TKVLSprite {
public:
    int32_t PictureUp = -1;     // "S3"
    int32_t PictureRight = -1;  // "S4"
    int32_t PictureDown = -1;   // "S"
    int32_t PictureLeft = -1;   // "S2"
    int32_t Facing = 2;         // 0 up, 1 right, 2 down, 3 left
    // When set, cleared by the destructor (the level runner's camera holds
    // a reference that must not outlive the figure).
    TPlayer** Watcher = nullptr;

    // Writes "S" into the cell; the caller stores the player there.
    TPlayer(int32_t column, int32_t row);
    ~TPlayer() override;

    void Update() override;
    // The copy watches nothing.
    std::unique_ptr<TKVLSprite> Clone() const override;

    // True for the characters that stop the player: "3", "@", "B", "X",
    // "x" and -1 (outside the grid).
    static bool Stops(int32_t character);

private:
    // A plain move; returns the character found in the new cell.
    int32_t Step(int32_t direction);
    // Pushes the rock or bomb beside the player one cell further, when the
    // cell beyond is " " and the cell below it is not " ".
    bool Push(int32_t dc);
    void Collect(int32_t character);
};
