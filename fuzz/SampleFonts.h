#pragma once

// Small fonts in every form the engine reads, made with its own writers.
// The font seeds and the INI-driven font harness use the same files.

#include <cstdint>

#include "core/Streams.h"
#include "graphics/NormalFontUnit.h"
#include "pictures/RawPictureUnit.h"
#include "pictures/TGAWriterUnit.h"

// A w x h picture of 24 bits with colours that differ in every channel.
inline TRawPicture SampleGradient(int32_t w, int32_t h) {
    TRawPicture p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = p.PixelAt(x, y);
            px[0] = static_cast<uint8_t>(x * 40);
            px[1] = static_cast<uint8_t>(y * 60);
            px[2] = static_cast<uint8_t>((x + y) & 1 ? 255 : 0);
        }
    return p;
}

// An 8 x 5 TGA page of the given type with a glyph table for "A" and "B".
inline TByteVector SampleTGAFont(uint8_t type) {
    TRawPicture page = SampleGradient(8, 5);
    page.InfoKind = InfoGlyphTable;
    page.Info.assign(32, 0);
    page.Info[8] = 0x60;  // characters 65 and 66
    for (uint16_t v : {0, 0, 3, 4, 4, 0, 7, 4}) {
        page.Info.push_back(static_cast<uint8_t>(v));
        page.Info.push_back(static_cast<uint8_t>(v >> 8));
    }
    TMemoryStream out;
    if (!WriteTGA(out, page, type)) return {};
    return out.Bytes();
}

// A "QVAR" block: flags (descender, mask present), cell width, height, the
// mask of present glyphs ("A" and "B"), then each glyph's rows.
inline TByteVector SampleQVRFont() {
    TByteVector qvr = {'Q', 'V', 'A', 'R', 3, 6, 4};
    TByteVector mask(32, 0);
    mask[8] = 0x60;
    qvr.insert(qvr.end(), mask.begin(), mask.end());
    for (uint8_t row : {0x78, 0x84, 0xFC, 0x84, 0xF8, 0x84, 0xF8, 0x84}) qvr.push_back(row);
    return qvr;
}

// The built-in text font: a whole "QVAR" block of 256 glyphs.
inline TByteVector NormalQVRFont() { return TByteVector(NormalFontData, NormalFontData + NormalFontDataSize); }

// A 4 x 2 grey page: width, height (16 bits each), one byte per pixel.
inline TByteVector SampleGreyPage() { return {4, 0, 2, 0, 0, 64, 128, 255, 255, 128, 64, 0}; }

// Glyph boxes of a 4 x 2 page: code, x1, y1, x2, y2 (16 bits each).
inline TByteVector SampleGlyphBoxes() { return {65, 0, 0, 0, 0, 1, 0, 1, 0, 66, 2, 0, 0, 0, 3, 0, 1, 0}; }

// A 4 x 2 BMP of 24 bits (rows bottom-up, padded to 4 bytes).
inline TByteVector SampleBMPPage() {
    TByteVector bmp = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                       24,  0,   0,  0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 24; ++i) bmp.push_back(static_cast<uint8_t>(i * 10 + 5));
    return bmp;
}
