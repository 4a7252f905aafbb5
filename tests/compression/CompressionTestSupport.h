#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/Streams.h"

// Bytes written as a list of values, for exact-byte expectations.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

inline std::string StreamBytes(TMemoryStream& s) { return s.AsString(); }

// A small picture-like buffer: rows of blue, green, red pixels forming
// smooth gradients with a little pattern, as the game's images are.
inline std::string PictureBytes(int width, int height) {
    std::string s;
    s.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            s.push_back(static_cast<char>((x * 2 + y) & 0xFF));
            s.push_back(static_cast<char>((y * 3) & 0xFF));
            s.push_back(static_cast<char>(((x / 8 + y / 8) % 2) ? 200 : 40));
        }
    return s;
}

// Deterministic noise that no stage can shrink.
inline std::string NoiseBytes(size_t n, uint32_t seed = 12345) {
    std::string s(n, '\0');
    for (auto& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    return s;
}
