#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Units.h"

// "FastPaletteUnit, version 1.03": turning one-byte pixel values into
// three-byte pixels through a table of 256 entries.
extern const TUnitInfo FastPaletteUnitInfo;

// pixels[i] = table entry indices[i] (three bytes, copied as stored).
void ExpandIndexed(const uint8_t* indices, size_t count, const uint8_t* table, uint8_t* pixels);
// pixels[i] = table entry indices[i] with its three bytes in reverse order.
void ExpandIndexedReversed(const uint8_t* indices, size_t count, const uint8_t* table, uint8_t* pixels);
// pixels[i] = (g, g, g) for g = values[i].
void ExpandGrey(const uint8_t* values, size_t count, uint8_t* pixels);
// Fills a 768-byte table with the grey entries (g, g, g), g = 0 .. 255.
void MakeGreyTable(uint8_t* table);
