#pragma once

#include <cstdint>

// Key codes of the key table (KeyDown) and of key events, without the
// platform's headers: the values are SDL 1.2's key symbols.
enum : int32_t {
    kcBackspace = 8,
    kcTab = 9,
    kcReturn = 13,
    kcEscape = 27,
    kcSpace = 32,
    kcP = 'p',
    kcKeypadEnter = 271,
    kcUp = 273,
    kcDown = 274,
    kcRight = 275,
    kcLeft = 276,
    kcPageUp = 280,
    kcPageDown = 281,
};

// The size of the key table: every key symbol is below it.
constexpr int32_t KeyTableSize = 512;
