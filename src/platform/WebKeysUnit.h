#pragma once

#include <cstdint>

// The browser's key symbols in the key table's codes (platform/KeysUnit.h,
// SDL 1.2's symbols). Emscripten's SDL gives a key that types a character
// its character code (letters in lower case), as the key table does, and
// every other key (arrows, function keys, the keypad, modifiers, lock keys)
// 1024 + the key's USB scan code. Returns the key table's code, or -1 for a
// key the table has no place for.
int32_t WebKeyCode(int32_t sym);

// The base of the browser's codes for keys without a character.
constexpr int32_t WebScanCodeBase = 1024;
