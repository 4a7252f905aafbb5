/*
 * Builds little-endian test files byte by byte, and reads or writes TRawPicture pixels as blue,
 * green, red triples through PixelAt, so tests can compare whole pictures as vectors of TPx.
 * Pattern gives a picture with no black pixel, so a test can see whether a reader left its pixels
 * alone. ReadTGABytes runs ReadTGA over an in-memory stream. CaptureOutput returns what a call
 * prints to standard output, using gtest's capture.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "pictures/RawPictureUnit.h"
#include "pictures/TGAReaderUnit.h"

// Little-endian byte builder for picture files made in tests.
struct TBytes {
    // The bytes built so far; every builder call appends to it and returns the same object, so
    // calls chain.
    std::string S;
    TBytes& U8(uint32_t v) {
        S += static_cast<char>(v & 0xFF);
        return *this;
    }
    TBytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    // Low half first, e.g. 0x12345678 appends 78 56 34 12.
    TBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    // Only the low byte of each value is kept, so 256 appends 0.
    TBytes& Raw(std::initializer_list<int> bytes) {
        for (int b : bytes) U8(static_cast<uint32_t>(b));
        return *this;
    }
    TBytes& Str(const std::string& s) {
        S += s;
        return *this;
    }
    TBytes& Zeros(size_t n) {
        S.append(n, '\0');
        return *this;
    }
};

// A pixel as blue, green, red.
struct TPx {
    int B, G, R;
    bool operator==(const TPx&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const TPx& p) {
    return os << "(" << p.B << "," << p.G << "," << p.R << ")";
}

inline TPx PixelOf(const TRawPicture& pic, int x, int y) {
    const uint8_t* p = pic.PixelAt(x, y);
    // Only the first three bytes of the pixel are read, and (x, y) must lie inside the picture.
    return {p[0], p[1], p[2]};
}

// All pixels, rows top to bottom.
inline std::vector<TPx> PixelsOf(const TRawPicture& pic) {
    std::vector<TPx> out;
    // With no pixel block the list is empty whatever Width and Height say.
    if (!pic.Pixels) return out;
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x) out.push_back(PixelOf(pic, x, y));
    return out;
}

inline void SetPixel(TRawPicture& pic, int x, int y, TPx p) {
    uint8_t* d = pic.PixelAt(x, y);
    d[0] = static_cast<uint8_t>(p.B);
    d[1] = static_cast<uint8_t>(p.G);
    d[2] = static_cast<uint8_t>(p.R);
}

// A picture whose pixels are all different and none black.
inline TRawPicture Pattern(int w, int h) {
    TRawPicture pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(pic, x, y, {x * 7 + 1, y * 11 + 2, (x + y * w) % 250 + 3});
    return pic;
}

inline TRawPicture ReadTGABytes(const std::string& bytes, bool setPalette = false) {
    TMemoryStream s(bytes);
    TRawPicture pic;
    ReadTGA(pic, s, setPalette);
    return pic;
}

// Standard output written while running f.
template <class F>
std::string CaptureOutput(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
