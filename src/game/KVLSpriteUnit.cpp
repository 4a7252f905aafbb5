#include "game/KVLSpriteUnit.h"

#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"

namespace {

// One axis of the window clip: a cell starting at P in a window starting at V.
void ClipAxis(int32_t P, int32_t V, int32_t& Dest, int32_t& Src, int32_t& Length) {
    if (P < V) {
        Dest = 0;
        Src = V - P;
        Length = CellSize - (V - P);
    } else if (P <= V + ViewSize - CellSize) {
        Dest = P - V;
        Src = 0;
        Length = CellSize;
    } else {
        Dest = P - V;
        Src = 0;
        Length = V + ViewSize - P;
    }
}

}  // namespace

bool ClipCellToView(int32_t X, int32_t Y, int32_t VX, int32_t VY, TViewClip& Clip) {
    if (!(X + CellSize > VX && VX + ViewSize > X && Y + CellSize > VY && VY + ViewSize > Y)) return false;
    ClipAxis(X, VX, Clip.DestX, Clip.SrcX, Clip.Width);
    ClipAxis(Y, VY, Clip.DestY, Clip.SrcY, Clip.Height);
    return true;
}

TKVLSprite::TKVLSprite(int32_t Column_, int32_t Row_, TImage* Image)
    : TSprite(Column_ * CellSize, Row_ * CellSize, Image), Column(Column_), Row(Row_) {}

void TKVLSprite::DrawInView(int32_t VX, int32_t VY) {
    if (Hidden || !Alive) return;
    TViewClip clip;
    if (!ClipCellToView(X, Y, VX, VY, clip)) return;
    TImage* target = DrawingTarget();
    if (target && Image && FrameWidth > 0)
        target->DrawPart(clip.DestX, clip.DestY, clip.SrcX + (Animated ? Frame * FrameWidth : 0), clip.SrcY,
                         clip.Width, clip.Height, *Image);
    if (Animated) Animate();
}

void TKVLSprite::SetPicture(TImage* NewImage) {
    if (NewImage == Image) return;
    Image = NewImage;
    const int32_t width = ImageWidth();
    if (Image && Image->Animated && Image->FrameCount > 0) {
        Animated = true;
        FrameCount = Image->FrameCount;
        FrameWidth = width / FrameCount;
        if (Frame >= FrameCount) Frame = 0;
    } else {
        Animated = false;
        FrameCount = 1;
        FrameWidth = width;
        Frame = 0;
    }
}

void TKVLSprite::MoveByCells(int32_t Columns, int32_t Rows) {
    Column += Columns;
    Row += Rows;
    X += CellSize * Columns;
    Y += CellSize * Rows;
}

int32_t PictureIndex(const std::string& Name) { return Images ? Images->IndexOf(Name) : -1; }

TImage* PictureImage(int32_t Index) {
    if (!Images) return nullptr;
    TImageCollectionItem* item = Images->GetItem(Index);
    return item ? item->Image.get() : nullptr;
}
