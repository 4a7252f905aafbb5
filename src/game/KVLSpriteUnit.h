#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/SpriteUnit.h"

class TImage;

// Level geometry shared by the level state, its objects and the runner.
constexpr int32_t CellSize = 32;   // a cell is 32 x 32 level pixels
constexpr int32_t ViewSize = 480;  // the window onto the level is 480 x 480

// The four directions of the level and the step of one cell in each, as
// (columns, rows): 0 up, 1 right, 2 down, 3 left.
constexpr int32_t DirectionSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// Where a 32 x 32 cell at level pixel (x, y) shows in the window whose
// top-left corner is level pixel (vx, vy): the screen position and the part
// of the cell that lies inside the window.
struct TViewClip {
    int32_t DestX = 0, DestY = 0;
    int32_t SrcX = 0, SrcY = 0;
    int32_t Width = 0, Height = 0;
};
// False when the cell lies wholly outside the window.
bool ClipCellToView(int32_t x, int32_t y, int32_t vx, int32_t vy, TViewClip& clip);

// The base of everything that lives in a level cell. Keeps its cell and its
// pixel position (32 x column, 32 x row) in step; the sprite's Manual flag
// is the moved-this-tick mark that the level state reads and clears.
class TKVLSprite : public TSprite {
public:
    int32_t Column = 0, Row = 0;

    TKVLSprite(int32_t column, int32_t row, TImage* image);

    // One game tick of the object's rule.
    void Update() override = 0;
    // A copy of the object with all its state (rule and picture), not yet
    // stored in any cell: level snapshots are made of such copies.
    virtual std::unique_ptr<TKVLSprite> Clone() const = 0;

    // Draws the sprite through the 480 x 480 window at level pixel (vx, vy),
    // shown at the target's (0, 0), and advances its animation.
    void DrawInView(int32_t vx, int32_t vy);

    // Shows another picture of the collection (the frame data follow it).
    void SetPicture(TImage* newImage);

protected:
    TKVLSprite(const TKVLSprite&) = default;

    // Moves the object by whole cells, position included.
    void MoveByCells(int32_t columns, int32_t rows);
};

// The index of the named picture in the game's image collection; -1 when
// it has none.
int32_t PictureIndex(const std::string& name);
// The picture at that index; nullptr for -1 or any index outside.
TImage* PictureImage(int32_t index);
