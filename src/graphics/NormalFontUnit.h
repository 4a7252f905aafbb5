#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Units.h"

// The built-in 8 x 16 text font (code page 437), so that text can be drawn
// without any data file. The block is a QVAR font file: "QVAR", flags 0,
// cell width 8, glyph height 16, then 256 glyphs of 16 row bytes in code
// order (bit 7 is the leftmost pixel).
constexpr std::size_t NormalFontDataSize = 4103;
extern const uint8_t NormalFontData[NormalFontDataSize];
