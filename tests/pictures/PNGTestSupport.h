/*
 * Decodes a PNG made by the encoder under test back into width, height and RGBA bytes so a test
 * can compare pixels. It walks the chunks and checks each CRC with zlib's crc32, gathering the
 * IDAT payloads. It then inflates them in one uncompress call and strips the filter byte from each
 * row. The result is an empty string on success and a short reason on the first problem found.
 */
#pragma once

// Reads back what EncodePNG writes (8-bit RGBA, filter 0 rows), checking
// every chunk's CRC: enough to see the pixels of a written PNG in a test.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Reads four bytes as a big-endian number, e.g. 00 00 01 02 gives 258. The caller must make sure
// at+3 is inside s.
inline uint32_t PNGWord(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
           uint32_t(uint8_t(s[at + 3]));
}

// "" when the bytes are a PNG of that kind, else what is wrong.
inline std::string DecodeTestPNG(const std::string& png, int32_t& width, int32_t& height, std::vector<uint8_t>& rgba) {
    if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return "no PNG signature";
    std::string data;
    std::vector<std::string> types;
    // A chunk is length, type, data and CRC, so it needs at least 12 bytes; a shorter tail after
    // the last chunk ends the loop without complaint.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = PNGWord(png, at);
        if (at + 12 + length > png.size()) return "a chunk runs past the end";
        // The CRC covers the type and the data but not the length, hence 4 + length bytes starting
        // at the type.
        const std::string body = png.substr(at + 4, 4 + length);
        const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        if (crc != PNGWord(png, at + 8 + length)) return "bad CRC in " + body.substr(0, 4);
        types.push_back(body.substr(0, 4));
        if (types.back() == "IHDR") {
            width = int32_t(PNGWord(body, 4));
            height = int32_t(PNGWord(body, 8));
            if (body.substr(12, 5) != std::string("\x08\x06\x00\x00\x00", 5)) return "not 8-bit RGBA";
        }
        if (types.back() == "IDAT") data += body.substr(4);
        at += 12 + length;
    }
    // Only this exact order and count pass, so a second IDAT or any extra chunk is reported.
    if (types != std::vector<std::string>{"IHDR", "IDAT", "IEND"}) return "unexpected chunks";
    const size_t row = size_t(width) * 4;
    // Each row inflates to one filter byte plus four bytes per pixel; e.g. 3×2 needs (12 + 1) × 2
    // = 26 bytes, and any other inflated size is refused.
    std::string raw((row + 1) * size_t(height), '\0');
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(data.data()),
                   uLong(data.size())) != Z_OK || rawSize != raw.size())
        return "the pixels do not inflate to the image's size";
    rgba.clear();
    for (int32_t y = 0; y < height; ++y) {
        if (raw[size_t(y) * (row + 1)] != 0) return "a row filter other than none";
        rgba.insert(rgba.end(), raw.begin() + long(size_t(y) * (row + 1) + 1), raw.begin() + long(size_t(y + 1) * (row + 1)));
    }
    return "";
}
