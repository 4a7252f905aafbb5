#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/SDLPlatformUnit.h"

// The platform for tests and tools: SDL's surfaces (on its dummy video and
// audio drivers when those are chosen), a clock that only the frame pacing
// moves, so frames never wait, and events that a script posts for a given
// frame. Events of frame F are delivered by the first poll after frame F
// has been shown; events pushed into SDL's own queue come after them.
class THeadlessPlatform : public TSDLPlatform {
public:
    // With realClock the pacing waits on SDL's clock as a player's program
    // does (for measuring pacing).
    explicit THeadlessPlatform(bool realClock = false) : RealClock(realClock) {}

    uint32_t Ticks() override;
    void Delay(uint32_t ms) override;
    bool PollEvent(SDL_Event& event) override;
    void FrameShown(uint32_t frame) override;
    // No real controller, so runs repeat on any machine: joystick events
    // are posted like keys.
    std::string OpenController() override { return "No game controller: headless, joystick events are posted"; }

    // Delivers the event once frame has been shown (0: at the next poll).
    void Post(uint32_t frame, const SDL_Event& event);
    // A key pressed (down) or released at frame.
    void PostKey(uint32_t frame, int32_t key, bool down);
    // The pointer moved to window pixel (x, y) at frame.
    void PostMouseMove(uint32_t frame, uint16_t x, uint16_t y);
    // A mouse button (1 left, 2 middle, 3 right) pressed or released at
    // window pixel (x, y) at frame.
    void PostMouseButton(uint32_t frame, uint8_t button, bool down, uint16_t x, uint16_t y);
    // Drops the posted events not delivered yet.
    void ClearPosted() { Posted.clear(); }
    // Called after each frame is shown, with its number (shots, scripts).
    std::function<void(uint32_t)> OnFrameShown;
    uint32_t FramesShown = 0;
    uint32_t Now = 1000;  // the clock, ms

private:
    struct TPosted {
        uint32_t Frame;
        SDL_Event Event;
    };
    bool RealClock;
    std::deque<TPosted> Posted;  // in frame order
};
