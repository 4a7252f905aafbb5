/*
 * Spots Alt+Enter in raw SDL events and asks the current platform to switch the window mode; a
 * driver that cannot switch is only logged at debug level, and the event is taken either way.
 */
#include "platform/ScreenModeUnit.h"

#include "core/Logger.h"
#include "platform/PlatformUnit.h"

bool FullScreenShortcut(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || (event.key.keysym.mod & KMOD_ALT) == 0) return false;
    if (event.key.keysym.sym != SDLK_RETURN && event.key.keysym.sym != SDLK_KP_ENTER) return false;
    if (!Platform().ToggleFullScreen())
        LogDebug("Alt+Enter: this video driver cannot switch to or from full screen", "ScreenModeUnit");
    return true;
}

bool IsFullScreen() { return Platform().IsFullScreen(); }
