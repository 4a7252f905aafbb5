/*
 * Table lookups that turn one-byte pixel values into three-byte pixels. A table holds 256 entries
 * of three bytes, so every index byte is in range. Callers size the pixel buffer at three bytes
 * per value.
 */
#include "pictures/FastPaletteUnit.h"

const TUnitInfo FastPaletteUnitInfo = {"FastPaletteUnit", "1.03", nullptr, nullptr};

void ExpandIndexed(const uint8_t* indices, size_t count, const uint8_t* table, uint8_t* pixels) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = table + indices[i] * 3;
        pixels[0] = e[0];
        pixels[1] = e[1];
        pixels[2] = e[2];
        pixels += 3;
    }
}

// Same lookup as ExpandIndexed, but each entry's first and third bytes trade places.
void ExpandIndexedReversed(const uint8_t* indices, size_t count, const uint8_t* table, uint8_t* pixels) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = table + indices[i] * 3;
        pixels[0] = e[2];
        pixels[1] = e[1];
        pixels[2] = e[0];
        pixels += 3;
    }
}

void ExpandGrey(const uint8_t* values, size_t count, uint8_t* pixels) {
    for (size_t i = 0; i < count; ++i) {
        pixels[0] = pixels[1] = pixels[2] = values[i];
        pixels += 3;
    }
}

void MakeGreyTable(uint8_t* table) {
    // Entry g starts at offset 3g, so the table needs 768 bytes.
    for (int g = 0; g < 256; ++g) table[g * 3] = table[g * 3 + 1] = table[g * 3 + 2] = static_cast<uint8_t>(g);
}
