#pragma once

// Screens with the real game data (the archive the build makes) on a
// 640 x 480 window of SDL's dummy driver, keys fed through SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "graphics/QVFonts.h"
#include "platform/HeadlessPlatformUnit.h"
#include "platform/QV_SDL.h"
#include "screens/ScreenUnit.h"
#include "storage/MAD4HighLevelUnit.h"

inline const std::string& GameDataArchive() {
    static const std::string name = std::string(QM_BINARY_DIR) + "/Quillmoor.data";
    return name;
}

inline void PushKey(SDLKey key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// Steps the screen once a frame until it answers (a screen that runs on
// far beyond any test's length fails the test and answers Running).
inline int32_t RunScreen(TScreen& screen) {
    for (int frame = 0; frame < 1000000; ++frame) {
        const int32_t answer = screen.Step();
        if (answer != TScreen::Running) return answer;
    }
    ADD_FAILURE() << "the screen never answered";
    return TScreen::Running;
}

// Posts a key script on the headless platform, one key press every few
// frames as a player would (key i down after frame 3i + 1 of the script is
// shown, up after frame 3i + 2); then presses Escape (and fails the test)
// when the screen runs far past the script.
class TKeyScript {
public:
    explicit TKeyScript(const std::vector<SDLKey>& keys)
        : First(TestPlatform().FramesShown), Count(static_cast<uint32_t>(keys.size())) {
        THeadlessPlatform& platform = TestPlatform();
        for (uint32_t i = 0; i < Count; ++i) {
            platform.PostKey(First + 3 * i + 1, keys[i], true);
            platform.PostKey(First + 3 * i + 2, keys[i], false);
        }
        for (uint32_t k = 0; k < 4; ++k) {
            platform.PostKey(First + Late() + 3 * k + 1, SDLK_ESCAPE, true);
            platform.PostKey(First + Late() + 3 * k + 2, SDLK_ESCAPE, false);
        }
    }
    ~TKeyScript() {
        if (Frames() > Late()) ADD_FAILURE() << "the screen did not end after the script";
        TestPlatform().ClearPosted();
    }
    // The frames shown since the script began.
    uint32_t Frames() const { return TestPlatform().FramesShown - First; }
    // The keys pressed and released so far.
    size_t Used() const { return Frames() < 2 ? 0 : std::min<size_t>(Count, (Frames() - 2) / 3 + 1); }

private:
    uint32_t Late() const { return 3 * Count + 30; }
    uint32_t First;
    uint32_t Count;
};

// The game data mounted, the window open, frames without waiting; each test
// starts with the menu fonts, no key down and a black screen.
class TGameDataScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!GameDataBuilt) return;
        VolumeManager->Mount(GameDataArchive(), 100, true);
        QV_SDL::Initialize(640, 480, 32, 0);
        QV_SDL::SetFrameRate(60);
    }
    static void TearDownTestSuite() {
        if (!GameDataBuilt) return;
        QV_SDL::Finalize();
        FreeAllFonts();
        VolumeManager->Unmount(GameDataArchive());
    }
    void SetUp() override {
        QM_SKIP_WITHOUT_GAME_DATA();
        ASSERT_NE(VolumeManager->GetVolume(GameDataArchive()), nullptr) << "build the gamedata target";
        LoadFontsFromFile("Quillmoor.ini", "Menu.Fonts");
        std::memset(KeyDown, 0, sizeof KeyDown);
        QV_SDL::ClearScreen(0, 0, 0);
    }
};

// Whether any pixel of the rectangle of the image is not black.
inline bool AnyColourIn(const TImage& s, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (s.GetPixel(i, j) & PixelRGBMask) return true;
    return false;
}
