#pragma once

#include <SDL.h>

// Switching the open window between full screen and a window.

// Alt+Enter (either Alt key, main or keypad Enter) pressed: switches the
// mode where the video driver can (SDL_WM_ToggleFullScreen) and takes the
// event, so the Enter press reaches no screen. False for any other event.
bool FullScreenShortcut(const SDL_Event& event);
// The open window covers the screen.
bool IsFullScreen();
