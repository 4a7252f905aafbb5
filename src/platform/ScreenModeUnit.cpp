#include "platform/ScreenModeUnit.h"

#include "core/Logger.h"

bool FullScreenShortcut(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || (event.key.keysym.mod & KMOD_ALT) == 0) return false;
    if (event.key.keysym.sym != SDLK_RETURN && event.key.keysym.sym != SDLK_KP_ENTER) return false;
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen || SDL_WM_ToggleFullScreen(screen) == 0)
        LogDebug("Alt+Enter: this video driver cannot switch to or from full screen", "ScreenModeUnit");
    return true;
}

bool IsFullScreen() {
    const SDL_Surface* screen = SDL_GetVideoSurface();
    return screen && (screen->flags & SDL_FULLSCREEN) != 0;
}
