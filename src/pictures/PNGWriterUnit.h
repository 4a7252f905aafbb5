#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a PNG file (8-bit RGBA, no interlace, every row with filter 0,
// one IDAT chunk): the format of desktop icons. The game reads no PNG; the
// data builder writes the icons with it. rgba holds width x height pixels
// of four bytes (red, green, blue, alpha), top row first. Throws
// std::invalid_argument for sizes that do not match or are not 1 to 65535.
std::string EncodePNG(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);

// The eight bytes every PNG file starts with.
extern const char PNGSignature[8];
