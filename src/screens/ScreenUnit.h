#pragma once

#include <climits>
#include <cstdint>

#include "core/Object.h"

// A screen of the game: the program's frame loop calls Step once a frame,
// and the step does that frame's work in the screen's own order (its
// drawing, showing the frame, reading the events) and answers Running, or
// the screen's result once it is over. The game flow then frees the screen
// and moves on by that result.
class TScreen : public TObject {
public:
    static constexpr int32_t Running = INT32_MIN;

    virtual int32_t Step() = 0;
};
