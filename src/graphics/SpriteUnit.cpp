/*
 * Draws sprites onto a target image and steps their frame animation. The constructor copies the
 * animation settings from the image and picks the draw target once. Each Draw then copies out the
 * current frame and calls Animate, so animation speed is counted in draws. Erase paints back the
 * area the sprite covered.
 */
#include "graphics/SpriteUnit.h"

#include "core/Random.h"
#include "graphics/ImageUnit.h"

TImage* SpriteTarget = nullptr;

namespace {

void SpriteUnitInit() { SpriteTarget = nullptr; }

}  // namespace

const TUnitInfo SpriteUnitInfo = {"SpriteUnit", "3.15a", SpriteUnitInit, nullptr};

TSprite::TSprite(int32_t x, int32_t y, TImage* image) : X(x), Y(y), Image(image) {
    // The target is fixed here, so a later change of SpriteTarget does not move existing sprites;
    // if both were null, DrawingTarget still falls back to the current ImageTarget.
    Target = SpriteTarget ? SpriteTarget : ImageTarget;
    if (Image && Image->Animated && Image->FrameCount > 0) {
        Animated = true;
        FrameCount = Image->FrameCount;
        // An image with more frames than pixel columns has frames of width
        // 0; such a sprite draws nothing but still animates.
        FrameWidth = ImageWidth() / FrameCount;
        Frame = Image->RandomStartFrame ? AnimationRandom.Next(FrameCount) : Image->StartFrame;
        // This guards both sources of the start frame, so a StartFrame of 5 on a 4-frame image
        // starts at frame 0.
        if (Frame < 0 || Frame >= FrameCount) Frame = 0;
        Looped = Image->Looped;
        Manual = Image->Manual;
        FrameDelay = Image->FrameDelay;
        LoopPause = Image->LoopPause;
    } else {
        FrameWidth = ImageWidth();
    }
}

TImage* TSprite::DrawingTarget() const { return Target ? Target : ImageTarget; }

int32_t TSprite::ImageWidth() const { return Image ? Image->Width() : 0; }

int32_t TSprite::ImageHeight() const { return Image ? Image->Height() : 0; }

void TSprite::Draw() {
    if (Hidden || !Alive) return;
    TImage* target = DrawingTarget();
    if (target && Image && FrameWidth > 0) {
        if (Animated)
            target->DrawPart(X, Y, Frame * FrameWidth, 0, FrameWidth, ImageHeight(), *Image);
        else
            target->Draw(X, Y, *Image);
    }
    if (Animated) Animate();
}

void TSprite::Animate() {
    if (!Manual) ++Tick;
    // With FrameDelay 2, Tick goes -1, 0, 1, 2 over three draws, so the frame changes on every
    // third draw. A Manual sprite never raises Tick here, so it changes only when Tick is made
    // equal to FrameDelay elsewhere.
    if (Tick != FrameDelay) return;
    Tick = -1;
    const bool atEnd = Reverse ? Frame == 0 : Frame == FrameCount - 1;
    if (atEnd) {
        if (Looped) {
            ++PauseCount;
            // PauseCount starts each hold at -1, so with LoopPause 2 the last frame shows for
            // three periods instead of one before the loop restarts.
            if (PauseCount >= LoopPause) {
                Frame = Reverse ? FrameCount - 1 : 0;
                PauseCount = -1;
            }
        } else {
            // The frame stays on its last value and later draws keep calling Animate; Finished
            // does not stop drawing here.
            Finished = true;
        }
    } else {
        Frame += Reverse ? -1 : 1;
    }
}

void TSprite::Erase() {
    if (Hidden || !Alive) return;
    TImage* target = DrawingTarget();
    if (!target) return;
    // The sprite's position minus the background origin maps into Background. Only one frame's
    // width is restored.
    if (Background)
        target->DrawPart(X, Y, X - BackgroundX, Y - BackgroundY, FrameWidth, ImageHeight(), *Background);
    else
        target->FillRect(X, Y, FrameWidth, ImageHeight(), 0, 0, 0);
}

void TSprite::SetPosition(int32_t newX, int32_t newY) {
    X = newX;
    Y = newY;
}

void TSprite::MoveBy(int32_t dx, int32_t dy) {
    X += dx;
    Y += dy;
}

void TSprite::Hide() { Hidden = true; }

void TSprite::Show() { Hidden = false; }

void TSprite::SetFrame(int32_t n) {
    if (n >= 0 && n < FrameCount) Frame = n;
}
