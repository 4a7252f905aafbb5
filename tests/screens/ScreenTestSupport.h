#pragma once

// Screens with the real game data (the archive the build makes) on a
// 640 x 480 window of SDL's dummy driver, keys fed through SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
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

// Feeds a key script, one key press every few frames, as a player would;
// presses Escape (and fails the test) when the screen runs far past the
// script.
class TKeyScript {
public:
    explicit TKeyScript(std::vector<SDLKey> keys) : Keys(std::move(keys)) {
        TestPlatform().OnFrameShown = [this](uint32_t) { Frame(); };
    }
    ~TKeyScript() { TestPlatform().OnFrameShown = nullptr; }
    size_t Used() const { return Next; }
    int Frames = 0;

private:
    void Frame() {
        ++Frames;
        if (Frames % 3 == 1 && Next < Keys.size()) PushKey(Keys[Next], true);
        if (Frames % 3 == 2 && Next < Keys.size()) PushKey(Keys[Next++], false);
        if (Frames > 3 * static_cast<int>(Keys.size()) + 30) {
            if (Frames % 3 == 0) {
                ADD_FAILURE() << "the screen did not end after the script";
                PushKey(SDLK_ESCAPE, true);
            } else {
                PushKey(SDLK_ESCAPE, false);
            }
        }
    }
    std::vector<SDLKey> Keys;
    size_t Next = 0;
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

// Whether any pixel of the rectangle of a 32-bit surface is not black.
inline bool AnyColourIn(SDL_Surface* s, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + j * s->pitch)[i] & 0xFFFFFF)
                return true;
    return false;
}
