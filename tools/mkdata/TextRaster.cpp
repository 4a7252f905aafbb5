/*
 * Renders glyphs and lines of text from an outline font into grey coverage bitmaps through
 * FreeType, and lays out bitmap font pages. TTextRaster owns the FreeType library and face behind
 * its Impl. Glyph and Text both render at the size last given to SetPixelSize. MakeFontPicture
 * searches for a pixel size, places each glyph (or a chevron from ChevronGlyph) in its own column
 * box on one line, and paints the coverage into the picture. It then appends a glyph table: a code
 * mask followed by one box per character, in code order.
 */
#include "TextRaster.h"

#include <algorithm>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "pictures/RawPictureUnit.h"

// Keeps the FreeType handles out of the header; both stay null until the constructor fills them.
struct TTextRaster::TImpl {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
};

TTextRaster::TTextRaster(const std::string& fontFile) : Impl(std::make_unique<TImpl>()) {
    if (FT_Init_FreeType(&Impl->Library) != 0) throw std::runtime_error("FreeType does not start");
    // A constructor that throws runs no destructor, so the library started above is freed here
    // before the throw.
    if (FT_New_Face(Impl->Library, fontFile.c_str(), 0, &Impl->Face) != 0) {
        FT_Done_FreeType(Impl->Library);
        throw std::runtime_error("cannot open the font " + fontFile);
    }
}

TTextRaster::~TTextRaster() {
    FT_Done_Face(Impl->Face);
    FT_Done_FreeType(Impl->Library);
}

void TTextRaster::SetPixelSize(int size) { FT_Set_Pixel_Sizes(Impl->Face, 0, static_cast<FT_UInt>(size)); }

// When the font cannot load the character, the result is an empty glyph with zero size and
// advance, which callers treat as having no ink.
TGlyphBitmap TTextRaster::Glyph(unsigned char c) const {
    TGlyphBitmap g;
    if (FT_Load_Char(Impl->Face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
    FT_GlyphSlot slot = Impl->Face->glyph;
    g.Width = static_cast<int>(slot->bitmap.width);
    g.Rows = static_cast<int>(slot->bitmap.rows);
    g.Left = slot->bitmap_left;
    g.Top = slot->bitmap_top;
    // The advance comes in 26.6 fixed point; adding 32 before the shift rounds to the nearest
    // pixel, e.g. 600 becomes 632 >> 6 = 9.
    g.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.Grey.resize(static_cast<size_t>(g.Width) * g.Rows);
    // Source rows are read by the bitmap's pitch, not its width, because FreeType rows may carry
    // padding.
    for (int y = 0; y < g.Rows; ++y)
        for (int x = 0; x < g.Width; ++x) g.Grey[y * g.Width + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    return g;
}

TGreyMask TTextRaster::Text(const std::string& text, int letterSpacing) const {
    std::vector<TGlyphBitmap> glyphs;
    // The bounds start at opposite extremes so the first inked glyph sets them; top is the highest
    // ink row above the baseline and bottom the lowest, negative for descenders.
    int pen = 0, minX = 1 << 30, maxX = -(1 << 30), top = -(1 << 30), bottom = 1 << 30;
    std::vector<int> pens;
    for (unsigned char c : text) {
        TGlyphBitmap g = Glyph(c);
        pens.push_back(pen);
        if (g.Width > 0 && g.Rows > 0) {
            minX = std::min(minX, pen + g.Left);
            maxX = std::max(maxX, pen + g.Left + g.Width);
            top = std::max(top, g.Top);
            bottom = std::min(bottom, g.Top - g.Rows);
        }
        pen += g.Advance + letterSpacing;
        glyphs.push_back(std::move(g));
    }
    TGreyMask m;
    // Empty text, or text made only of blanks, leaves no ink and gives a 0 x 0 mask.
    if (maxX <= minX) return m;
    m.Width = maxX - minX;
    m.Height = top - bottom;
    m.Grey.assign(static_cast<size_t>(m.Width) * m.Height, 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const TGlyphBitmap& g = glyphs[i];
        for (int y = 0; y < g.Rows; ++y)
            for (int x = 0; x < g.Width; ++x) {
                int px = pens[i] + g.Left + x - minX, py = top - g.Top + y;
                uint8_t& d = m.Grey[py * m.Width + px];
                // Where neighbouring glyphs overlap, the stronger coverage wins.
                d = std::max(d, g.Grey[y * g.Width + x]);
            }
    }
    return m;
}

TGlyphBitmap ChevronGlyph(int capHeight, bool pointsLeft) {
    constexpr int thick = 4;
    int half = std::max(2, (capHeight * 3 / 4) / 2);  // rows from the tip to either end
    TGlyphBitmap g;
    // For capHeight 20: half = 15 / 2 = 7, giving 15 rows, width 11, advance 14 and Top (20 + 15 +
    // 1) / 2 = 18, so the ink spans 3 to 18 above the baseline, around the capitals' middle.
    g.Rows = 2 * half + 1;
    g.Width = half + thick;
    g.Left = 1;
    g.Advance = g.Width + 3;
    g.Top = (capHeight + g.Rows + 1) / 2;
    g.Grey.assign(static_cast<size_t>(g.Width) * g.Rows, 0);
    for (int y = 0; y < g.Rows; ++y) {
        // Each row's stroke starts |y - half| columns in, moving one column per row away from the
        // tip at row half; right-pointing chevrons mirror the column.
        int from = std::abs(y - half);
        for (int x = from; x < from + thick; ++x) g.Grey[y * g.Width + (pointsLeft ? x : g.Width - 1 - x)] = 255;
    }
    return g;
}

void MakeFontPicture(const TTextRaster& raster, const std::string& characters, int lineHeight, TRawPicture& picture,
                     const std::string& chevrons) {
    // Only '<' and '>' can be drawn, and only when chevrons lists them.
    auto drawn = [&](unsigned char c) { return (c == '<' || c == '>') && chevrons.find(static_cast<char>(c)) != std::string::npos; };
    // The largest size whose ink, over all characters, fits the line box.
    int size = lineHeight * 2, above = 0, below = 0;
    // Sizes run from twice the line height down to 5; if none fits, the measurements taken at size
    // 5 stay in force. Drawn chevrons are skipped here because their size follows capHeight, not
    // the font size.
    for (; size > 4; --size) {
        const_cast<TTextRaster&>(raster).SetPixelSize(size);
        above = 0, below = 0;
        for (unsigned char c : characters) {
            if (drawn(c)) continue;
            TGlyphBitmap g = raster.Glyph(c);
            if (g.Rows == 0) continue;
            above = std::max(above, g.Top);
            below = std::max(below, g.Rows - g.Top);
        }
        if (above + below <= lineHeight) break;
    }
    // Centres the full ink height in the line box: lineHeight 16, above 12 and below 3 give a
    // baseline of 12 + (16 - 15) / 2 = 12.
    int baseline = above + (lineHeight - above - below) / 2;
    int capHeight = raster.Glyph('H').Top;

    struct TPlaced {
        unsigned char Code;
        TGlyphBitmap G;
        int X, Width;
    };
    std::vector<TPlaced> placed;
    int pen = 0;
    for (unsigned char c : characters) {
        TGlyphBitmap g = drawn(c) ? ChevronGlyph(capHeight, c == '<') : raster.Glyph(c);
        int shift = std::max(0, -g.Left);  // ink left of the pen stays inside the box
        // Example: advance 9, left -1 and width 10 give shift 1 and a box max(9, 10, 1) = 10
        // columns wide whose ink starts at the box's left edge.
        int width = std::max({g.Advance - 1 + shift, g.Left + shift + g.Width, 1});
        placed.push_back({c, g, pen + shift, width});
        pen += width + 1;  // one clear column between boxes on the page
    }
    // Drops the spacing column after the last glyph; an empty character list still gets a page one
    // pixel wide.
    int pageWidth = std::max(1, pen - 1);
    picture.Allocate(pageWidth, lineHeight);
    std::vector<std::pair<unsigned char, std::array<uint16_t, 4>>> boxes;
    for (const TPlaced& p : placed) {
        // The vertical bounds cover only the pixels actually painted inside the page.
        int top = lineHeight, bottom = -1;
        for (int y = 0; y < p.G.Rows; ++y)
            for (int x = 0; x < p.G.Width; ++x) {
                uint8_t v = p.G.Grey[y * p.G.Width + x];
                int px = p.X + p.G.Left + x, py = baseline - p.G.Top + y;
                if (v == 0 || px < 0 || px >= pageWidth || py < 0 || py >= lineHeight) continue;
                uint8_t* d = picture.PixelAt(px, py);
                d[0] = d[1] = d[2] = v;
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        if (bottom < 0) top = bottom = baseline - 1;  // no ink: a one-row box on the baseline
        int left = p.X - std::max(0, -p.G.Left);
        boxes.push_back({p.Code,
                         {static_cast<uint16_t>(left), static_cast<uint16_t>(top),
                          static_cast<uint16_t>(left + p.Width - 1), static_cast<uint16_t>(bottom)}});
    }
    // Pairs sort by code first, so the boxes follow the mask's bit order.
    std::sort(boxes.begin(), boxes.end());
    picture.InfoKind = InfoGlyphTable;
    picture.Info.assign(GlyphTable::MaskSize, 0);
    for (const auto& [code, box] : boxes) {
        picture.Info[code / 8] |= GlyphTable::MaskBit(code);
        for (uint16_t v : box) {
            // Each box is four 16-bit values (left, top, right, bottom), stored low byte first.
            picture.Info.push_back(static_cast<uint8_t>(v & 0xFF));
            picture.Info.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
}
