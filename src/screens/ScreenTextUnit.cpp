/*
 * Picks a loaded font for a slot and draws text with it.
 */
#include "screens/ScreenTextUnit.h"

#include "graphics/QVFonts.h"

TFont* SlotFont(int32_t slot) {
    // A slot outside 0 to FontSlotCount - 1 also falls back to the first loaded font.
    if (slot >= 0 && slot < FontSlotCount && Fonts[slot]) return Fonts[slot].get();
    for (const auto& font : Fonts)
        if (font) return font.get();
    return nullptr;
}

void DrawSlotText(int32_t slot, const std::string& text, int32_t x, int32_t y, int32_t align) {
    if (TFont* font = SlotFont(slot)) font->DrawText(text, x, y, align);
}
