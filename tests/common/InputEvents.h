#pragma once

// SDL events of keys and of a game controller, as tests post them to the
// headless platform or hand them to the input translation.
#include <SDL.h>

#include <cstdint>

inline SDL_Event Key(int32_t sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    return e;
}

// A button of controller which (0: the first).
inline SDL_Event Button(int button, bool down, int which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = static_cast<uint8_t>(which);
    e.jbutton.button = static_cast<uint8_t>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event Hat(uint8_t value) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.value = value;
    return e;
}

inline SDL_Event Stick(int axis, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = static_cast<uint8_t>(axis);
    e.jaxis.value = static_cast<int16_t>(value);
    return e;
}
