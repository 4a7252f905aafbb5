/*
 * Places level cells in the 480 x 480 window and draws cell sprites through it. ClipCellToView
 * first checks that the cell overlaps the window, then ClipAxis cuts each axis on its own into a
 * screen offset, a source offset and a length. DrawInView hands that cut to the target's DrawPart
 * and shifts the source by the current animation frame. SetPicture recomputes the frame count and
 * width from the new image, so the frame shift stays inside the strip.
 */
#include "game/KVLSpriteUnit.h"

#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"

namespace {

// One axis of the window clip: a cell starting at P in a window starting at V.
void ClipAxis(int32_t p, int32_t v, int32_t& dest, int32_t& src, int32_t& length) {
    // The cell starts before the window, so only its far part shows. For example, p=10 and v=20
    // give dest 0, src 10 and length 22.
    if (p < v) {
        dest = 0;
        src = v - p;
        length = CellSize - (v - p);
    } else if (p <= v + ViewSize - CellSize) {
        dest = p - v;
        src = 0;
        length = CellSize;
    } else {
        // The cell runs past the far edge. For example, p=v+460 gives length 20.
        dest = p - v;
        src = 0;
        length = v + ViewSize - p;
    }
}

}  // namespace

bool ClipCellToView(int32_t x, int32_t y, int32_t vx, int32_t vy, TViewClip& clip) {
    // ClipAxis only gives sensible lengths for a cell that overlaps the window, so the overlap
    // test has to run first.
    if (!(x + CellSize > vx && vx + ViewSize > x && y + CellSize > vy && vy + ViewSize > y)) return false;
    ClipAxis(x, vx, clip.DestX, clip.SrcX, clip.Width);
    ClipAxis(y, vy, clip.DestY, clip.SrcY, clip.Height);
    return true;
}

TKVLSprite::TKVLSprite(int32_t column, int32_t row, TImage* image)
    : TSprite(column * CellSize, row * CellSize, image), Column(column), Row(row) {}

void TKVLSprite::DrawInView(int32_t vx, int32_t vy) {
    if (Hidden || !Alive) return;
    TViewClip clip;
    if (!ClipCellToView(X, Y, vx, vy, clip)) return;
    TImage* target = DrawingTarget();
    // Frame times FrameWidth picks the frame's column in the picture strip. A FrameWidth of 0
    // means a picture with no width, so nothing is drawn.
    if (target && Image && FrameWidth > 0)
        target->DrawPart(clip.DestX, clip.DestY, clip.SrcX + (Animated ? Frame * FrameWidth : 0), clip.SrcY,
                         clip.Width, clip.Height, *Image);
    if (Animated) Animate();
}

void TKVLSprite::SetPicture(TImage* newImage) {
    if (newImage == Image) return;
    Image = newImage;
    const int32_t width = ImageWidth();
    if (Image && Image->Animated && Image->FrameCount > 0) {
        Animated = true;
        FrameCount = Image->FrameCount;
        // This is integer division. A 96-pixel strip with 3 frames gives 32 each, and any leftover
        // columns are never shown.
        FrameWidth = width / FrameCount;
        // The running frame is kept when the new strip is long enough; otherwise it restarts at 0.
        if (Frame >= FrameCount) Frame = 0;
    } else {
        Animated = false;
        FrameCount = 1;
        FrameWidth = width;
        Frame = 0;
    }
}

void TKVLSprite::MoveByCells(int32_t columns, int32_t rows) {
    Column += columns;
    Row += rows;
    X += CellSize * columns;
    Y += CellSize * rows;
}

// The answer is -1 when the thread has no collection.
int32_t PictureIndex(const std::string& name) { return Images ? Images->IndexOf(name) : -1; }

TImage* PictureImage(int32_t index) {
    if (!Images) return nullptr;
    TImageCollectionItem* item = Images->GetItem(index);
    return item ? item->Image.get() : nullptr;
}
