#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Units.h"
#include "graphics/QVFonts.h"

// The built-in 8 x 16 text font (code page 437), so that text can be drawn
// without any data file. The block is a QVAR font file: "QVAR", flags 0,
// cell width 8, glyph height 16, then 256 glyphs of 16 row bytes in code
// order (bit 7 is the leftmost pixel).
constexpr std::size_t NormalFontDataSize = 4103;
extern const uint8_t NormalFontData[NormalFontDataSize];

// The built-in font in white, made by CreateNormalFont; none at unit start,
// freed at unit shut-down.
extern std::unique_ptr<TFont> NormalFont;

// A new font from the built-in block: a 2,048 x 16 page of 8 x 16 cells,
// letter space 0, blank advance 8, black transparent, drawn in r, g, b.
std::unique_ptr<TFont> LoadNormalFont(int32_t r, int32_t g, int32_t b);
// NormalFont = LoadNormalFont(255, 255, 255).
void CreateNormalFont();

extern const TUnitInfo NormalFontUnitInfo;
