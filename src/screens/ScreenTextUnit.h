#pragma once

#include <cstdint>
#include <string>

class TFont;

// Text on the screens that write it themselves (instructions, controls), in
// the game's font slots ("Game.Fonts" of "Quillmoor.ini").
constexpr int32_t TextFont = 0;     // white
constexpr int32_t HeadingFont = 1;  // red
constexpr int32_t TitleFont = 2;    // blue

// The font of a slot; an empty slot falls back to the first loaded one
// (null when no font is loaded).
TFont* SlotFont(int32_t slot);

// The text in a slot's font at (x, y), aligned as TFont::DrawText aligns
// (0 from x, 1 centred on x); nothing when no font is loaded.
void DrawSlotText(int32_t slot, const std::string& text, int32_t x, int32_t y, int32_t align);
