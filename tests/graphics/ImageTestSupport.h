#pragma once

// Helpers shared by the image, collection and font tests.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "common/TestSupport.h"
#include "graphics/ImageUnit.h"

using TRGB = std::tuple<int, int, int>;

// The colour at (x, y).
inline TRGB RGBAt(const TImage& image, int32_t x, int32_t y) {
    const uint32_t p = image.GetPixel(x, y);
    return {PixelRed(p), PixelGreen(p), PixelBlue(p)};
}

// The image as rows of letters: K black, W white, R red, G green, B blue,
// Y yellow, ? anything else.
inline std::vector<std::string> Picture(const TImage& image) {
    std::vector<std::string> rows;
    if (!image.HasPixels()) return rows;
    for (int32_t y = 0; y < image.Height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < image.Width(); ++x) {
            const TRGB c = RGBAt(image, x, y);
            if (c == TRGB{0, 0, 0}) row += 'K';
            else if (c == TRGB{255, 255, 255}) row += 'W';
            else if (c == TRGB{255, 0, 0}) row += 'R';
            else if (c == TRGB{0, 255, 0}) row += 'G';
            else if (c == TRGB{0, 0, 255}) row += 'B';
            else if (c == TRGB{255, 255, 0}) row += 'Y';
            else row += '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Bytes of an uncompressed TGA, top row first. Type 2 takes rows of letters
// (K W R G B Y) as 24-bit pixels; type 3 takes grey levels.
inline std::string TgaHeader(uint8_t type, int32_t w, int32_t h, uint8_t depth, const std::string& id) {
    std::string t(18, '\0');
    t[0] = static_cast<char>(id.size());
    t[2] = static_cast<char>(type);
    t[12] = static_cast<char>(w & 0xFF);
    t[13] = static_cast<char>(w >> 8);
    t[14] = static_cast<char>(h & 0xFF);
    t[15] = static_cast<char>(h >> 8);
    t[16] = static_cast<char>(depth);
    t[17] = 0x20;
    return t + id;
}

inline std::string ColourTga(const std::vector<std::string>& rows, const std::string& id = "") {
    std::string t = TgaHeader(2, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 24, id);
    for (const std::string& row : rows)
        for (char c : row) {
            const bool r = c == 'R' || c == 'W' || c == 'Y', g = c == 'G' || c == 'W' || c == 'Y',
                       b = c == 'B' || c == 'W';
            t += static_cast<char>(b ? 255 : 0);
            t += static_cast<char>(g ? 255 : 0);
            t += static_cast<char>(r ? 255 : 0);
        }
    return t;
}

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}
