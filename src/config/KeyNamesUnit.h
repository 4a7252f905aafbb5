#pragma once

#include <cstdint>
#include <string>

#include "core/StringList.h"

// The one table of key names: SDL 1.2's key names without their "SDLK_"
// prefix and their key codes (the values of platform/KeysUnit.h), as
// NAME=code lines. Setup commands, the key script of qmdrive and the
// player's key bindings all name keys through it.
const TStringList& KeyNameTable();

// The key code of a name ("SPACE", "sdlk_up", "a": case ignored, "SDLK_"
// prefix allowed); -1 for an empty or unknown name.
int32_t KeyCodeFromName(std::string name);

// The name of a key code ("SPACE"); "" for a code without a name.
std::string KeyNameFromCode(int32_t code);
