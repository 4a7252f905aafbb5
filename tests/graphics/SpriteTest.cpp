/*
 * Checks TSprite against a strip image of four 2 x 1 frames: red, green, blue and white. A sprite
 * copies the animation settings from its image and takes as its target the global ImageTarget
 * current when it is built. Draw paints the current frame and then advances it according to
 * FrameDelay, LoopPause, Looped and Reverse. Erase restores the covered area, from Background when
 * one is set. The tests also cover hidden, dead and manual sprites, out-of-range frame numbers,
 * and the sprite engine's list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/ImageTestSupport.h"
#include "graphics/ImageUnit.h"
#include "graphics/SpriteEngine.h"
#include "graphics/SpriteUnit.h"

namespace {

// A strip of 4 frames of 2 x 1 pixels: red, green, blue, white.
std::unique_ptr<TImage> FourFrames(int32_t delay, bool looped, int32_t loopPause) {
    auto image = std::make_unique<TImage>(8, 1);
    const TRGB colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        image->FillRect(2 * i, 0, 2, 1, std::get<0>(colours[i]), std::get<1>(colours[i]), std::get<2>(colours[i]));
    image->Animated = true;
    image->FrameCount = 4;
    image->FrameDelay = delay;
    image->Looped = looped;
    image->LoopPause = loopPause;
    return image;
}

// Sets ImageTarget for the lifetime of the object.
struct TTargetScope {
    // Saved is initialised before the constructor body runs, so the previous target is captured
    // before it is overwritten. The destructor puts it back even when a failed ASSERT leaves the
    // test early.
    TImage* Saved = ImageTarget;
    explicit TTargetScope(TImage* target) { ImageTarget = target; }
    ~TTargetScope() { ImageTarget = Saved; }
};

// The frames shown by successive draws.
std::vector<int32_t> FramesDrawn(TSprite& sprite, int draws) {
    // Each entry is the frame current before its draw, so the first entry is always the starting
    // frame.
    std::vector<int32_t> frames;
    for (int i = 0; i < draws; ++i) {
        frames.push_back(sprite.Frame);
        sprite.Draw();
    }
    return frames;
}

TEST(SpriteTest, TakesAnimationDataFromTheImage) {
    auto image = FourFrames(3, true, 1);
    image->StartFrame = 2;
    TImage target(4, 4);
    TTargetScope scope(&target);
    TSprite sprite(1, 2, image.get());
    EXPECT_EQ(sprite.Target, &target);
    EXPECT_TRUE(sprite.Animated);
    EXPECT_EQ(sprite.FrameCount, 4);
    // The frame width is the image width divided by the frame count: 8 / 4 = 2.
    EXPECT_EQ(sprite.FrameWidth, 2);
    EXPECT_EQ(sprite.Frame, 2);
    EXPECT_EQ(sprite.FrameDelay, 3);
    EXPECT_EQ(sprite.LoopPause, 1);
    EXPECT_TRUE(sprite.Looped);
    EXPECT_EQ(sprite.Tick, -1);
    EXPECT_EQ(sprite.PauseCount, -1);
    EXPECT_TRUE(sprite.Alive);
    EXPECT_FALSE(sprite.Hidden || sprite.Finished || sprite.Reverse);

    TImage still(5, 3);
    TSprite plain(0, 0, &still);
    EXPECT_FALSE(plain.Animated);
    EXPECT_EQ(plain.FrameWidth, 5);
    EXPECT_EQ(plain.Frame, 0);
}

TEST(SpriteTest, AnimationTimelines) {
    struct Case {
        const char* Name;
        int32_t Delay;
        bool Looped;
        int32_t LoopPause;
        bool Reverse;
        std::vector<int32_t> Frames;
        bool Finished;
    };
    const Case cases[] = {
        {"delay 0 advances every draw", 0, true, 0, false, {0, 1, 2, 3, 0, 1, 2, 3, 0}, false},
        {"delay 1 shows each frame twice", 1, true, 0, false, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0}, false},
        {"loop pause 2 holds the last frame three periods", 0, true, 2, false, {0, 1, 2, 3, 3, 3, 0, 1}, false},
        {"not looped stops on the last frame", 0, false, 0, false, {0, 1, 2, 3, 3, 3, 3}, true},
        {"reverse runs backwards and wraps to the last frame", 0, true, 0, true, {0, 3, 2, 1, 0, 3}, false},
    };
    TImage target(8, 8);
    TTargetScope scope(&target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto image = FourFrames(c.Delay, c.Looped, c.LoopPause);
        TSprite sprite(0, 0, image.get());
        sprite.Reverse = c.Reverse;
        EXPECT_EQ(FramesDrawn(sprite, static_cast<int>(c.Frames.size())), c.Frames);
        EXPECT_EQ(sprite.Finished, c.Finished);
    }
}

TEST(SpriteTest, DrawsTheCurrentFrameOnly) {
    auto image = FourFrames(0, true, 0);
    TImage target(4, 1);
    TTargetScope scope(&target);
    TSprite sprite(1, 0, image.get());
    sprite.SetFrame(2);
    sprite.Draw();
    // The sprite sits at x 1 and shows frame 2 (blue), so it covers columns 1..2. The draw then
    // advances the frame to 3.
    EXPECT_EQ(Picture(target), std::vector<std::string>{"KBBK"});
    EXPECT_EQ(sprite.Frame, 3);
    sprite.Erase();
    EXPECT_EQ(Picture(target), std::vector<std::string>{"KKKK"});

    // Erase copies the background back from its own origin.
    TImage background(6, 1);
    background.FillRect(0, 0, 6, 1, 255, 255, 0);
    background.FillRect(2, 0, 1, 1, 0, 255, 0);
    sprite.Draw();
    sprite.Background = &background;
    sprite.BackgroundX = -1;
    sprite.Erase();
    // Before Erase, the second Draw painted frame 3 in white. Erase reads the background from
    // column X - BackgroundX = 1 - (-1) = 2, so target columns 1 and 2 receive background columns
    // 2 (green) and 3 (yellow).
    EXPECT_EQ(Picture(target), std::vector<std::string>{"KGYK"});
}

TEST(SpriteTest, HiddenDeadAndManualSpritesStayStill) {
    auto image = FourFrames(0, true, 0);
    TImage target(4, 1);
    TTargetScope scope(&target);
    TSprite sprite(0, 0, image.get());
    sprite.Hide();
    sprite.Draw();
    // A hidden sprite neither paints nor advances.
    EXPECT_EQ(sprite.Frame, 0);
    EXPECT_EQ(Picture(target), std::vector<std::string>{"KKKK"});
    sprite.Show();
    sprite.Alive = false;
    sprite.Draw();
    EXPECT_EQ(sprite.Frame, 0);
    sprite.Alive = true;
    sprite.Manual = true;
    sprite.Draw();
    sprite.Draw();
    EXPECT_EQ(sprite.Frame, 0);
    // A manual sprite paints frame 0 (red) over columns 0..1 at each draw without advancing the
    // frame.
    EXPECT_EQ(Picture(target), std::vector<std::string>{"RRKK"});
}

TEST(SpriteTest, SetFrameAndMovesKeepTheirBounds) {
    auto image = FourFrames(0, true, 0);
    TSprite sprite(3, 4, image.get());
    for (int32_t n : {-1, 4, 100}) {
        // Out-of-range numbers reset the frame to 0; 4 and 100 do not stop at the last frame, 3.
        sprite.SetFrame(n);
        EXPECT_EQ(sprite.Frame, 0) << n;
    }
    sprite.SetFrame(3);
    EXPECT_EQ(sprite.Frame, 3);
    sprite.MoveBy(-5, 6);
    EXPECT_EQ(sprite.X, -2);
    EXPECT_EQ(sprite.Y, 10);
    sprite.SetPosition(7, 8);
    EXPECT_EQ(sprite.X, 7);
    EXPECT_EQ(sprite.Y, 8);
}

// More frames than pixel columns: frames of width 0 draw nothing, and a
// missing image or target is harmless.
TEST(SpriteTest, DegenerateImagesDrawNothing) {
    TImage target(4, 1);
    TTargetScope scope(&target);
    auto image = FourFrames(0, true, 0);
    image->FrameCount = 9;
    TSprite narrow(0, 0, image.get());
    EXPECT_EQ(narrow.FrameWidth, 0);
    narrow.Draw();
    narrow.Erase();
    EXPECT_EQ(Picture(target), std::vector<std::string>{"KKKK"});
    // With 9 frames in 8 columns, the frame width is 8 / 9 = 0. Draw paints nothing yet still
    // moves the frame from 0 to 1.
    EXPECT_EQ(narrow.Frame, 1);

    image->FrameCount = 0;  // "animated" without frames
    TSprite none(0, 0, image.get());
    // A FrameCount of 0 leaves the sprite unanimated even though the image's Animated flag is set.
    EXPECT_FALSE(none.Animated);
    TSprite empty(0, 0, nullptr);
    empty.Draw();
    empty.Erase();
    // The scope object puts ImageTarget back when the test ends.
    ImageTarget = nullptr;
    TSprite nowhere(0, 0, image.get());
    nowhere.Draw();
    nowhere.Erase();
}

TEST(SpriteTest, EngineListsSpritesWithoutOwningThem) {
    ASSERT_NE(SpriteEngine, nullptr);
    TSprite a(0, 0, nullptr), b(0, 0, nullptr);
    SpriteEngine->Add(&a);
    SpriteEngine->Add(&b);
    SpriteEngine->Add(nullptr);
    EXPECT_EQ(SpriteEngine->Count(), 2);
    SpriteEngine->Remove(&a);
    // A null Add and a second Remove of the same sprite leave the list unchanged.
    SpriteEngine->Remove(&a);
    EXPECT_EQ(SpriteEngine->Sprites, std::vector<TSprite*>{&b});
    // a and b live on the stack, so the global engine's list is emptied before they go out of
    // scope.
    SpriteEngine->Clear();
    EXPECT_EQ(SpriteEngine->Count(), 0);
}

}  // namespace
