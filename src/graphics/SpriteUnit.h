#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Units.h"

class TImage;

// The image sprites draw on when none is given: set by nobody in this
// program, so sprites fall back to ImageTarget (the platform's drawing
// target while the window is open). Not owned; cleared at unit start.
extern TImage* SpriteTarget;

// A positioned, optionally animated picture that draws itself on a target
// image. Frames lie side by side in the image, frame 0 on the left.
class TSprite : public TObject {
public:
    int32_t X = 0, Y = 0;                  // top-left corner in pixels
    int32_t BackgroundX = 0, BackgroundY = 0;  // origin of Background for Erase
    int32_t FrameWidth = 0;                // one frame; the whole width when not animated
    int32_t FrameCount = 1;
    int32_t Frame = 0;                     // 0-based
    int32_t Tick = -1;                     // draws since the last frame change; -1 after a change
    int32_t PauseCount = -1;               // periods held on the last frame; -1 when not holding
    int32_t FrameDelay = 0;                // draws per frame (a frame shows FrameDelay + 1 draws)
    int32_t LoopPause = 0;                 // further periods the last frame is held before a loop restarts
    TImage* Image = nullptr;               // not owned
    TImage* Background = nullptr;          // not owned; none: Erase fills black
    TImage* Target = nullptr;              // not owned
    bool Hidden = false;
    bool Animated = false;
    bool Looped = false;
    bool Manual = false;  // the animation does not advance by itself (game objects: moved-this-tick mark)
    bool Alive = true;
    bool Finished = false;  // a non-looping animation reached its end
    bool Reverse = false;

    // The image is not owned and may be null (the sprite then draws nothing).
    TSprite(int32_t x, int32_t y, TImage* image);
    ~TSprite() override = default;

    TSprite& operator=(const TSprite&) = delete;

    // One step of the sprite's own behaviour; nothing by default.
    virtual void Update() {}
    // Draws at (x, y) on the target and advances the animation.
    virtual void Draw();
    // Restores the area under the sprite from Background, or fills it black.
    virtual void Erase();
    virtual void SetPosition(int32_t newX, int32_t newY);
    virtual void MoveBy(int32_t dx, int32_t dy);
    virtual void Hide();
    virtual void Show();

    // Sets the frame when 0 <= n < FrameCount; otherwise nothing changes.
    void SetFrame(int32_t n);

protected:
    // A copy of every field, for the copies a derived sprite makes of itself.
    TSprite(const TSprite&) = default;

    // The image drawn on: Target, or ImageTarget when the sprite has none.
    TImage* DrawingTarget() const;
    int32_t ImageWidth() const;
    int32_t ImageHeight() const;
    // After each draw of an animated sprite: moves the frame on.
    void Animate();
};

extern const TUnitInfo SpriteUnitInfo;
