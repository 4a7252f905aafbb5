// Alt+Enter through the event pump, and the full-screen flag of the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/QV_SDL.h"
#include "platform/ScreenModeUnit.h"

namespace {

void Push(SDLKey key, SDLMod mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(ScreenMode, AltEnterIsTakenBeforeTheKeyTable) {
    QV_SDL::Initialize(64, 48, 32, 0);
    AltEnterSwitches = true;
    EXPECT_FALSE(IsFullScreen());
    struct {
        SDLKey Key;
        SDLMod Mod;
        bool Reaches;  // the key table sees the press
    } cases[] = {
        {SDLK_RETURN, KMOD_LALT, false}, {SDLK_KP_ENTER, KMOD_RALT, false}, {SDLK_RETURN, KMOD_NONE, true},
        {SDLK_RETURN, KMOD_LCTRL, true},  {SDLK_a, KMOD_LALT, true},
    };
    for (const auto& c : cases) {
        KeyDown[c.Key] = false;
        Push(c.Key, c.Mod);
        QV_SDL::PollEvents();
        EXPECT_EQ(KeyDown[c.Key], c.Reaches) << c.Key << " mod " << c.Mod;
        KeyDown[c.Key] = false;
    }
    // The dummy video driver cannot switch: the window stays as it was.
    EXPECT_FALSE(IsFullScreen());
    AltEnterSwitches = false;
    QV_SDL::Finalize();

    QV_SDL::Initialize(64, 48, 32, QV_FULLSCREEN);
    EXPECT_TRUE(IsFullScreen());
    QV_SDL::Finalize();
}
