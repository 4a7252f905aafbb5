#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TRawPicture;

// Grey-level text rendering with FreeType, used only by the data builder
// for the game's bitmap fonts and the logos.
struct TGlyphBitmap {
    int Width = 0, Rows = 0;
    int Left = 0;     // ink offset from the pen position
    int Top = 0;      // ink rows above the baseline
    int Advance = 0;  // pen advance in pixels
    std::vector<uint8_t> Grey;  // Width * Rows coverage values
};

struct TGreyMask {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Grey;
    uint8_t At(int x, int y) const {
        return (x < 0 || y < 0 || x >= Width || y >= Height) ? 0 : Grey[y * Width + x];
    }
};

class TTextRaster {
public:
    // Throws std::runtime_error when FreeType cannot open the font file.
    explicit TTextRaster(const std::string& fontFile);
    ~TTextRaster();
    TTextRaster(const TTextRaster&) = delete;
    TTextRaster& operator=(const TTextRaster&) = delete;

    void SetPixelSize(int size);
    TGlyphBitmap Glyph(unsigned char c) const;
    // A line of text tightly cropped to its ink, with letterSpacing extra
    // pixels between characters.
    TGreyMask Text(const std::string& text, int letterSpacing = 0) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

// A bitmap font page for the game: a type 3 picture lineHeight pixels high
// holding the given characters side by side, with the glyph table (InfoKind
// 3). The largest pixel size whose ink fits the line box is chosen; every
// glyph keeps its vertical place in the line box. The characters among
// "<" and ">" listed in chevrons are drawn as bold chevrons sized to the
// capitals instead of taken from the outline font, whose small, thin arrows
// run together when repeated ("<<<").
void MakeFontPicture(const TTextRaster& raster, const std::string& characters, int lineHeight, TRawPicture& picture,
                     const std::string& chevrons = "");

// A chevron glyph pointing left ("<") or right: a 45-degree stroke four
// pixels thick, crisp, centred on capitals capHeight pixels high, with a
// clear column on each side.
TGlyphBitmap ChevronGlyph(int capHeight, bool pointsLeft);
