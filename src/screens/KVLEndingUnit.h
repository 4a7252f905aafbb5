#pragma once

#include <cstdint>
#include <memory>

#include "screens/ScreenUnit.h"

class TImage;
class TStarMap2;
class TXMapPack;

// The ending, after the last level is won: the solar system with every star
// visited and the whole path drawn, gliding from the first solar star to
// EARTH under "All stars visited", two pixels a frame, and a word of thanks. Any key pressed
// after it opened ends it (the game flow opens every screen with fresh keys).
class TKVLEnding : public TScreen {
public:
    // The stars' places and names come from the pack (not owned).
    explicit TKVLEnding(TXMapPack* pack);
    ~TKVLEnding() override;

    // One frame: the events read, the sky's step, the drawing, the frame
    // shown. Running until a key is pressed, then ResultDone.
    int32_t Step() override;

    static constexpr int32_t ResultDone = 0;

private:
    std::unique_ptr<TStarMap2> Journey;  // the solar map, every star visited
    std::unique_ptr<TImage> Shade;
    int32_t Scroll = 0;
};
