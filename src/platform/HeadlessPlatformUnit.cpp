/*
 * Overrides the SDL platform's clock and event polling for scripted runs. Without a real clock,
 * Ticks returns Now and Delay only adds to it, so waiting costs no time. Posted events are kept
 * sorted by frame. They are handed out before SDL's own queue once FramesShown reaches their
 * frame. FrameShown advances FramesShown, which releases events, and then runs OnFrameShown.
 */
#include "platform/HeadlessPlatformUnit.h"

#include <algorithm>

uint32_t THeadlessPlatform::Ticks() { return RealClock ? TSDLPlatform::Ticks() : Now; }

void THeadlessPlatform::Delay(uint32_t ms) {
    if (RealClock) TSDLPlatform::Delay(ms);
    else Now += ms;
}

bool THeadlessPlatform::PollEvent(SDL_Event& event) {
    // Only the front is checked: since Posted is sorted, one event of a later frame holds back
    // every event behind it. One event is delivered per poll.
    if (!Posted.empty() && Posted.front().Frame <= FramesShown) {
        event = Posted.front().Event;
        Posted.pop_front();
        return true;
    }
    return TSDLPlatform::PollEvent(event);
}

void THeadlessPlatform::FrameShown(uint32_t frame) {
    FramesShown = frame;
    if (OnFrameShown) OnFrameShown(frame);
}

void THeadlessPlatform::Post(uint32_t frame, const SDL_Event& event) {
    // upper_bound inserts after the events of the same frame, so they keep posting order. Example:
    // Post(5, A), Post(3, B), Post(5, C) deliver B, A, C.
    const auto later = std::upper_bound(Posted.begin(), Posted.end(), frame,
                                        [](uint32_t f, const TPosted& p) { return f < p.Frame; });
    Posted.insert(later, TPosted{frame, event});
}

void THeadlessPlatform::PostKey(uint32_t frame, int32_t key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(key);
    Post(frame, e);
}

void THeadlessPlatform::PostMouseMove(uint32_t frame, uint16_t x, uint16_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = e.type;
    e.motion.x = x;
    e.motion.y = y;
    Post(frame, e);
}

void THeadlessPlatform::PostMouseButton(uint32_t frame, uint8_t button, bool down, uint16_t x, uint16_t y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Post(frame, e);
}
