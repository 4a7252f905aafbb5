// The instructions screen with the real game data.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics/ImageCollectionUnit.h"
#include "graphics/QVFonts.h"
#include "platform/HeadlessPlatformUnit.h"
#include "platform/QV_SDL.h"
#include "screens/KVLInstructionsUnit.h"
#include "screens/ScreenTestSupport.h"

namespace {

using InstructionsScreen = TGameDataScreen;

uint32_t RGBAt(const TImage& s, int x, int y) { return s.GetPixel(x, y) & PixelRGBMask; }

// The text rows (top, height): the title, the goal, the keys and "Press
// any key".
const std::pair<int, int> TextBands[] = {{12, 20}, {52, 44}, {134, 116}, {448, 20}};

}  // namespace

TEST_F(InstructionsScreen, AnyKeyEndsIt) {
    const TImage& s = *ScreenImage;
    for (SDLKey key : {SDLK_ESCAPE, SDLK_RETURN, SDLK_SPACE, SDLK_a, SDLK_UP, SDLK_F1}) {
        TKVLInstructions screen;
        TKeyScript script({key});
        EXPECT_EQ(RunScreen(screen), TKVLInstructions::ResultBack) << key;
        // It ends on the frame the key goes down.
        EXPECT_EQ(script.Frames(), 1u) << key;
        // The press is taken: the title that comes back does not see it
        // (an Escape here must not quit the game there).
        EXPECT_FALSE(KeyDown[key]) << key;
        // The screen is left black.
        EXPECT_FALSE(AnyColourIn(s, 0, 0, 640, 480)) << key;
    }
}

TEST_F(InstructionsScreen, KeyHeldFromBeforeDoesNotEndIt) {
    struct Case {
        const char* what;
        std::map<int, std::pair<SDLKey, bool>> events;  // by frame
        int endFrame;
    } cases[] = {
        // Return still down from the title's choice: its release does not
        // end the screen, its next press does.
        {"released and pressed again", {{5, {SDLK_RETURN, false}}, {9, {SDLK_RETURN, true}}}, 9},
        // Still held: another key ends it.
        {"another key", {{7, {SDLK_DOWN, true}}}, 7},
    };
    for (const auto& c : cases) {
        KeyDown[SDLK_RETURN] = true;
        THeadlessPlatform& platform = TestPlatform();
        const uint32_t first = platform.FramesShown;
        for (const auto& [frame, event] : c.events) platform.PostKey(first + frame, event.first, event.second);
        platform.PostKey(first + 60, SDLK_ESCAPE, true);  // a screen that does not end
        TKVLInstructions screen;
        EXPECT_EQ(RunScreen(screen), TKVLInstructions::ResultBack) << c.what;
        platform.ClearPosted();
        EXPECT_EQ(static_cast<int>(platform.FramesShown - first), c.endFrame) << c.what;
        EXPECT_FALSE(KeyDown[SDLK_RETURN]) << c.what;
        EXPECT_FALSE(KeyDown[SDLK_DOWN]) << c.what;
    }
}

TEST_F(InstructionsScreen, DrawsThePicturesAndTheText) {
    const TImage& s = *ScreenImage;
    // The pictures as the image list gives them.
    TImageCollection list;
    list.LoadFromIniFile("Quillmoor.ini", "GFXList");

    struct Case {
        const char* what;
        std::vector<int> emptySlots;
        bool text;
    } cases[] = {
        {"menu fonts", {}, true},
        // An empty slot falls back to a loaded font.
        {"no red font", {1}, true},
        {"no blue font", {2}, true},
        // Without fonts the pictures are still drawn.
        {"no fonts", {0, 1, 2}, false},
    };
    for (const auto& c : cases) {
        LoadFontsFromFile("Quillmoor.ini", "Menu.Fonts");
        for (int slot : c.emptySlots) Fonts[slot].reset();
        // What an earlier screen left is cleared.
        QV_SDL::FillRect(0, 0, 640, 480, 90, 90, 90);
        TKVLInstructions screen;
        EXPECT_FALSE(AnyColourIn(s, 0, 0, 640, 480)) << c.what;
        screen.Draw();

        for (const auto& row : TKVLInstructions::PictureRows) {
            TImage* image = list.FindImage(row.Name);
            ASSERT_NE(image, nullptr) << row.Name;
            ASSERT_TRUE(image->HasPixels()) << row.Name;
            // The first frame, pixel for pixel (keyed black shows the black
            // screen under it).
            const int frameWidth = image->FrameCount > 1 ? image->Width() / image->FrameCount : image->Width();
            int differing = 0;
            for (int y = 0; y < image->Height(); ++y)
                for (int x = 0; x < frameWidth; ++x)
                    if (RGBAt(s, row.X + x, row.Y + y) != RGBAt(*image, x, y)) ++differing;
            EXPECT_EQ(differing, 0) << c.what << " " << row.Name;
            // Only the first frame.
            EXPECT_FALSE(AnyColourIn(s, row.X + frameWidth, row.Y, 8, 32)) << c.what << " " << row.Name;
            // Its text beside it.
            EXPECT_EQ(AnyColourIn(s, row.X + 40, row.Y, 200, 32), c.text) << c.what << " " << row.Name;
        }
        for (const auto& [y, h] : TextBands) EXPECT_EQ(AnyColourIn(s, 0, y, 640, h), c.text) << c.what << " " << y;
        // The headings (red, or the fallback).
        EXPECT_EQ(AnyColourIn(s, 24, 110, 100, 20), c.text) << c.what;
        EXPECT_EQ(AnyColourIn(s, 24, 266, 592, 20), c.text) << c.what;
        // Nothing between the rows.
        EXPECT_FALSE(AnyColourIn(s, 0, 0, 640, 10)) << c.what;
        EXPECT_FALSE(AnyColourIn(s, 0, 470, 640, 10)) << c.what;

        // It runs and ends like that too.
        TKeyScript script({SDLK_SPACE});
        EXPECT_EQ(RunScreen(screen), TKVLInstructions::ResultBack) << c.what;
    }
}
