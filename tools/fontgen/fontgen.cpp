// fontgen: builds the program's built-in 8 x 16 text font (code page 437 in
// the text-mode style) and writes it as a C++ source holding the 4,103-byte
// QVAR font block.
//
//   fontgen <mono.ttf> <fallback.ttf> <NormalFontData.cpp> [preview.pgm]
//
// Letters, digits, punctuation, accented letters and most symbols are
// rasterised with FreeType (monochrome, hinted) from a monospaced outline
// font, fitted to the cell (baseline under row 10, capitals in rows 1-10,
// seven columns) and emboldened by one column, which gives the text-mode
// look of two-pixel vertical and one-pixel horizontal strokes. Box drawing,
// blocks, shades and a few cell-filling symbols are drawn procedurally so
// that they join their neighbours. A handful of glyphs are set by hand.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 16;
constexpr int kBaselineRow = 10;  // last row of a capital's body

using Glyph = std::array<uint8_t, kRows>;
Glyph Font[256];

// Unicode code points of the code page 437 characters.
const uint32_t Cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ---------------------------------------------------------------------------
// Pixel helpers (column 0 is bit 7).

void Set(Glyph& g, int x, int y) {
    if (x >= 0 && x < 8 && y >= 0 && y < kRows) g[y] |= static_cast<uint8_t>(0x80u >> x);
}
void HLine(Glyph& g, int y, int x0, int x1) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Set(g, x, y);
}
void VLine(Glyph& g, int x, int y0, int y1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) Set(g, x, y);
}
void Fill(Glyph& g, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) HLine(g, y, x0, x1);
}

// Glyph from text art: '#' set, anything else clear; rows start at firstRow.
Glyph FromArt(int firstRow, std::initializer_list<const char*> rows) {
    Glyph g{};
    int y = firstRow;
    for (const char* row : rows) {
        for (int x = 0; x < 8 && row[x]; ++x)
            if (row[x] == '#') Set(g, x, y);
        ++y;
    }
    return g;
}

// ---------------------------------------------------------------------------
// Box drawing. Arms: up, down, left, right; 0 none, 1 single, 2 double.
// Single vertical lines take columns 3-4, double ones columns 1-2 and 5-6;
// single horizontal lines take row 7, double ones rows 5 and 9.

struct Arms { int U, D, L, R; };

void VBar(Glyph& g, int x0, int y0, int y1) { VLine(g, x0, y0, y1); VLine(g, x0 + 1, y0, y1); }

Glyph Box(Arms a) {
    Glyph g{};
    const int top = kRows - 1;
    // Row where a horizontal arm's upper / lower line lies.
    auto upperRow = [](int style) { return style == 2 ? 5 : 7; };
    auto lowerRow = [](int style) { return style == 2 ? 9 : 7; };
    // Column range ends of a vertical arm's left / right line.
    auto leftCol = [](int style) { return style == 2 ? 2 : 4; };   // inner edge of the left line
    auto rightCol = [](int style) { return style == 2 ? 5 : 3; };  // inner edge of the right line
    auto farRightCol = [](int style) { return style == 2 ? 6 : 4; };
    auto farLeftCol = [](int style) { return style == 2 ? 1 : 3; };

    // Vertical arms.
    if (a.U == 1) {
        int end = 7;
        if (a.D == 0) {
            if (a.L == 2 && a.R == 2) end = 5;
            else if (a.L == 2 || a.R == 2) end = 9;
        }
        VBar(g, 3, 0, end);
    } else if (a.U == 2) {
        int endL = a.L ? upperRow(a.L) : (a.D == 2 ? 7 : (a.R ? lowerRow(a.R) : 7));
        int endR = a.R ? upperRow(a.R) : (a.D == 2 ? 7 : (a.L ? lowerRow(a.L) : 7));
        VBar(g, 1, 0, endL);
        VBar(g, 5, 0, endR);
    }
    if (a.D == 1) {
        int start = 7;
        if (a.U == 0) {
            if (a.L == 2 && a.R == 2) start = 9;
            else if (a.L == 2 || a.R == 2) start = 5;
        }
        VBar(g, 3, start, top);
    } else if (a.D == 2) {
        int startL = a.L ? lowerRow(a.L) : (a.U == 2 ? 7 : (a.R ? upperRow(a.R) : 7));
        int startR = a.R ? lowerRow(a.R) : (a.U == 2 ? 7 : (a.L ? upperRow(a.L) : 7));
        VBar(g, 1, startL, top);
        VBar(g, 5, startR, top);
    }
    // Horizontal arms.
    if (a.L == 1) {
        int end = 4;
        if (a.R == 0) {
            if (a.U == 2 && a.D == 2) end = 2;
            else if (a.U == 2 || a.D == 2) end = 6;
        }
        HLine(g, 7, 0, end);
    } else if (a.L == 2) {
        int endTop = a.U ? leftCol(a.U) : (a.R == 2 ? 4 : (a.D ? farRightCol(a.D) : 4));
        int endBottom = a.D ? leftCol(a.D) : (a.R == 2 ? 4 : (a.U ? farRightCol(a.U) : 4));
        HLine(g, 5, 0, endTop);
        HLine(g, 9, 0, endBottom);
    }
    if (a.R == 1) {
        int start = 3;
        if (a.L == 0) {
            if (a.U == 2 && a.D == 2) start = 5;
            else if (a.U == 2 || a.D == 2) start = 1;
        }
        HLine(g, 7, start, 7);
    } else if (a.R == 2) {
        int startTop = a.U ? rightCol(a.U) : (a.L == 2 ? 3 : (a.D ? farLeftCol(a.D) : 3));
        int startBottom = a.D ? rightCol(a.D) : (a.L == 2 ? 3 : (a.U ? farLeftCol(a.U) : 3));
        HLine(g, 5, startTop, 7);
        HLine(g, 9, startBottom, 7);
    }
    return g;
}

void DrawBoxCharacters() {
    const struct { int Code; Arms A; } table[] = {
        {0xB3, {1, 1, 0, 0}}, {0xB4, {1, 1, 1, 0}}, {0xB5, {1, 1, 2, 0}}, {0xB6, {2, 2, 1, 0}},
        {0xB7, {0, 2, 1, 0}}, {0xB8, {0, 1, 2, 0}}, {0xB9, {2, 2, 2, 0}}, {0xBA, {2, 2, 0, 0}},
        {0xBB, {0, 2, 2, 0}}, {0xBC, {2, 0, 2, 0}}, {0xBD, {2, 0, 1, 0}}, {0xBE, {1, 0, 2, 0}},
        {0xBF, {0, 1, 1, 0}}, {0xC0, {1, 0, 0, 1}}, {0xC1, {1, 0, 1, 1}}, {0xC2, {0, 1, 1, 1}},
        {0xC3, {1, 1, 0, 1}}, {0xC4, {0, 0, 1, 1}}, {0xC5, {1, 1, 1, 1}}, {0xC6, {1, 1, 0, 2}},
        {0xC7, {2, 2, 0, 1}}, {0xC8, {2, 0, 0, 2}}, {0xC9, {0, 2, 0, 2}}, {0xCA, {2, 0, 2, 2}},
        {0xCB, {0, 2, 2, 2}}, {0xCC, {2, 2, 0, 2}}, {0xCD, {0, 0, 2, 2}}, {0xCE, {2, 2, 2, 2}},
        {0xCF, {1, 0, 2, 2}}, {0xD0, {2, 0, 1, 1}}, {0xD1, {0, 1, 2, 2}}, {0xD2, {0, 2, 1, 1}},
        {0xD3, {2, 0, 0, 1}}, {0xD4, {1, 0, 0, 2}}, {0xD5, {0, 1, 0, 2}}, {0xD6, {0, 2, 0, 1}},
        {0xD7, {2, 2, 1, 1}}, {0xD8, {1, 1, 2, 2}}, {0xD9, {1, 0, 1, 0}}, {0xDA, {0, 1, 0, 1}},
    };
    for (const auto& e : table) Font[e.Code] = Box(e.A);
}

void DrawBlocksAndShades() {
    // Shades: 25 %, 50 % and 75 % dot patterns that tile seamlessly.
    for (int y = 0; y < kRows; ++y) {
        Font[0xB0][y] = (y % 2 == 0) ? 0x88 : 0x22;
        Font[0xB1][y] = (y % 2 == 0) ? 0xAA : 0x55;
        Font[0xB2][y] = (y % 2 == 0) ? 0xDD : 0x77;
    }
    // Blocks: the full block covers rows 0-14 and leaves the bottom row clear.
    Font[0xDB] = Glyph{};
    Fill(Font[0xDB], 0, 0, 7, 14);
    Fill(Font[0xDC], 0, 8, 7, 14);  // lower half
    Fill(Font[0xDD], 0, 0, 3, 14);  // left half
    Fill(Font[0xDE], 4, 0, 7, 14);  // right half
    Fill(Font[0xDF], 0, 0, 7, 7);   // upper half
}

void DrawSymbols() {
    // Inverse bullet and inverse circle fill the whole cell.
    Glyph& invBullet = Font[0x08];
    invBullet = Glyph{};
    Fill(invBullet, 0, 0, 7, 15);
    for (int y = 6; y <= 9; ++y) invBullet[y] &= static_cast<uint8_t>(~((y == 6 || y == 9) ? 0x18 : 0x3C));
    Font[0x0A] = FromArt(0, {"########", "########", "########", "########", "########", "##....##",
                             "#..##..#", "#.####.#", "#.####.#", "#..##..#", "##....##", "########",
                             "########", "########", "########", "########"});
    // Thick bar, small square, integral halves.
    Font[0x16] = Glyph{};
    Fill(Font[0x16], 0, 9, 6, 12);
    Font[0xFE] = Glyph{};
    Fill(Font[0xFE], 1, 4, 6, 10);
    Font[0xF4] = FromArt(0, {"........", "........", ".....##.", "....##.#", "....##..", "...##...",
                             "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
                             "...##...", "...##...", "...##...", "...##..."});
    Font[0xF5] = FromArt(0, {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
                             "...##...", "...##...", "...##...", "...##...", "..##....", "..##....",
                             "#.##....", ".##.....", "........", "........"});
}

// Glyphs set by hand: the letters whose exact shape callers rely on, and a
// few symbols that outline rasterisation renders poorly at this size.
void DrawHandGlyphs() {
    Font[uint8_t('A')] =
        Glyph{0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00, 0x00};
    Font[uint8_t('a')] =
        Glyph{0x00, 0x00, 0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0xCC, 0xCC, 0x76, 0x00, 0x00, 0x00, 0x00, 0x00};
    Font[0x01] = FromArt(2, {".######.", "#......#", "#.#..#.#", "#......#", "#......#", "#.####.#",
                             "#..##..#", "#......#", ".######."});
    Font[0x02] = FromArt(2, {".######.", "########", "##.##.##", "########", "########", "##....##",
                             "###..###", "########", ".######."});
    Font[0x03] = FromArt(3, {".##.##..", "#######.", "#######.", "#######.", ".#####..", "..###...",
                             "...#...."});
    Font[0x04] = FromArt(3, {"...#....", "..###...", ".#####..", "#######.", ".#####..", "..###...",
                             "...#...."});
    Font[0x0F] = FromArt(2, {"...##...", "##.##.##", ".##..##.", ".#....#.", "##....##", ".#....#.",
                             ".##..##.", "##.##.##", "...##..."});
    Font[0x10] = FromArt(3, {"#.......", "###.....", "#####...", "#######.", "#####...", "###.....",
                             "#......."});
    Font[0x11] = FromArt(3, {"......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.",
                             "......#."});
    Font[0x12] = FromArt(2, {"...##...", "..####..", ".######.", "...##...", "...##...", "...##...",
                             ".######.", "..####..", "...##..."});
    Font[0x17] = FromArt(1, {"...##...", "..####..", ".######.", "...##...", "...##...", "...##...",
                             ".######.", "..####..", "...##...", "........", ".######."});
    Font[0x8F] = FromArt(0, {"..###...", "..#.#...", "..###...", ".##.##..", "##...##.", "##...##.",
                             "#######.", "##...##.", "##...##.", "##...##.", "##...##."});
    Font[0x9E] = FromArt(2, {"###.....", "#..#.#..", "#..#.#..", "###.####", "#....#..", "#....#..",
                             "#....#.#", "#.....#."});
    Font[0xEC] = FromArt(5, {".##..##.", "#..##..#", "#..##..#", ".##..##."});
    Font[0x00] = Glyph{};
    Font[0x20] = Glyph{};
    Font[0xFF] = Glyph{};
}

// ---------------------------------------------------------------------------
// Rasterising from the outline fonts.

struct Raster {
    int Width = 0, Height = 0, Left = 0, Top = 0;  // Top: rows above the baseline
    std::vector<uint8_t> Pixels;                    // 1 = ink
    bool Empty() const {
        return std::find(Pixels.begin(), Pixels.end(), 1) == Pixels.end();
    }
};

bool Render(FT_Face face, uint32_t cp, int pw, int ph, Raster& out) {
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) return false;
    if (FT_Set_Pixel_Sizes(face, pw, ph)) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.Width = static_cast<int>(bm.width);
    out.Height = static_cast<int>(bm.rows);
    out.Left = face->glyph->bitmap_left;
    out.Top = face->glyph->bitmap_top;
    out.Pixels.assign(static_cast<size_t>(out.Width * out.Height), 0);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            const uint8_t* row = bm.buffer + y * bm.pitch;
            out.Pixels[static_cast<size_t>(y * out.Width + x)] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
    return true;
}

// Ink extent of a raster: columns [x0, x1], rows [y0, y1] (raster coordinates).
bool InkBox(const Raster& r, int& x0, int& x1, int& y0, int& y1) {
    x0 = r.Width; x1 = -1; y0 = r.Height; y1 = -1;
    for (int y = 0; y < r.Height; ++y)
        for (int x = 0; x < r.Width; ++x)
            if (r.Pixels[static_cast<size_t>(y * r.Width + x)]) {
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
    return x1 >= 0;
}

struct Metrics { int Pw, Ph; };

// Renders one character into the cell. Returns false when neither font has it.
bool Rasterise(FT_Face mono, FT_Face fallback, uint32_t cp, Metrics m, Glyph& g) {
    FT_Face face = FT_Get_Char_Index(mono, cp) ? mono : fallback;
    if (!FT_Get_Char_Index(face, cp)) return false;
    int pw = m.Pw, ph = m.Ph;
    for (int attempt = 0; attempt < 12; ++attempt) {
        Raster r;
        if (!Render(face, cp, pw, ph, r)) return false;
        int x0, x1, y0, y1;
        if (!InkBox(r, x0, x1, y0, y1)) { g = Glyph{}; return true; }
        const int inkW = x1 - x0 + 1;
        const int topRow = kBaselineRow + 1 - r.Top + y0;
        const int bottomRow = kBaselineRow + 1 - r.Top + y1;
        const bool tooWide = inkW + 1 > 8;
        const bool tooTall = topRow < 0 || bottomRow > kRows - 1;
        if (tooWide || tooTall) {
            if (tooWide) --pw;
            if (tooTall) --ph;
            continue;
        }
        const int boldW = inkW + 1;
        const int left = std::max(0, (7 - boldW + 1) / 2);
        g = Glyph{};
        for (int y = y0; y <= y1; ++y) {
            uint8_t bits = 0;
            for (int x = x0; x <= x1; ++x)
                if (r.Pixels[static_cast<size_t>(y * r.Width + x)]) bits |= static_cast<uint8_t>(0x80u >> (left + x - x0));
            // Embolden: every ink pixel spreads one column to the right, except
            // into a one-pixel gap between two strokes (keeps m, w, M apart).
            bits |= static_cast<uint8_t>((bits >> 1) & ~(bits << 1));
            g[static_cast<size_t>(kBaselineRow + 1 - r.Top + y)] = bits;
        }
        return true;
    }
    return false;
}

// Picks the pixel sizes that give a capital "H" ten rows tall and six
// columns of ink (seven once emboldened).
Metrics Calibrate(FT_Face face) {
    Metrics best{14, 14};
    for (int ph = 10; ph <= 20; ++ph) {
        Raster r;
        if (!Render(face, 'H', ph, ph, r)) continue;
        if (r.Top == 10 && r.Height == 10) { best.Ph = ph; break; }
    }
    for (int pw = 8; pw <= 20; ++pw) {
        Raster r;
        if (!Render(face, 'H', pw, best.Ph, r)) continue;
        int x0, x1, y0, y1;
        if (InkBox(r, x0, x1, y0, y1) && x1 - x0 + 1 == 6) { best.Pw = pw; }
        if (InkBox(r, x0, x1, y0, y1) && x1 - x0 + 1 > 6) break;
    }
    return best;
}

bool IsProcedural(int code) {
    return (code >= 0xB0 && code <= 0xDF) || code == 0x08 || code == 0x0A || code == 0x16 ||
           code == 0xF4 || code == 0xF5 || code == 0xFE;
}

// ---------------------------------------------------------------------------
// Output.

std::string Printable(int code) {
    if (code >= 0x21 && code < 0x7F && code != '\\') return std::string("'") + static_cast<char>(code) + "'";
    if (code == '\\') return "backslash";
    return "";
}

bool WriteSource(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "// The built-in 8 x 16 text font (code page 437) as a QVAR font block.\n"
           "// Generated by tools/fontgen; regenerate rather than edit by hand.\n\n"
           "#include \"graphics/NormalFontUnit.h\"\n\n"
           "const uint8_t NormalFontData[NormalFontDataSize] = {\n"
           "    'Q', 'V', 'A', 'R', 0x00, 0x08, 0x10,\n";
    char buf[16];
    for (int c = 0; c < 256; ++c) {
        out << "    ";
        for (int y = 0; y < kRows; ++y) {
            std::snprintf(buf, sizeof buf, "0x%02X,", Font[c][static_cast<size_t>(y)]);
            out << buf << (y + 1 < kRows ? " " : "");
        }
        std::snprintf(buf, sizeof buf, "  // %02X", c);
        out << buf;
        const std::string p = Printable(c);
        if (!p.empty()) out << ' ' << p;
        out << '\n';
    }
    out << "};\n";
    return static_cast<bool>(out);
}

// A 32 x 8 grid of cells with one-pixel grey borders, for looking at.
bool WritePreview(const std::string& path) {
    const int cw = 9, ch = 17, w = 32 * cw + 1, h = 8 * ch + 1;
    std::vector<uint8_t> img(static_cast<size_t>(w * h), 96);
    for (int c = 0; c < 256; ++c) {
        const int ox = (c % 32) * cw + 1, oy = (c / 32) * ch + 1;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < 8; ++x)
                img[static_cast<size_t>((oy + y) * w + ox + x)] = (Font[c][static_cast<size_t>(y)] & (0x80 >> x)) ? 255 : 0;
    }
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << ' ' << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: fontgen <mono.ttf> <fallback.ttf> <NormalFontData.cpp> [preview.pgm]\n";
        return 2;
    }
    FT_Library lib;
    FT_Face mono, fallback;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &mono) || FT_New_Face(lib, argv[2], 0, &fallback)) {
        std::cerr << "fontgen: cannot open the fonts\n";
        return 1;
    }
    const Metrics m = Calibrate(mono);
    std::cerr << "fontgen: pixel size " << m.Pw << " x " << m.Ph << "\n";

    for (int c = 0; c < 256; ++c) {
        if (IsProcedural(c) || Cp437[c] == 0x0000 || Cp437[c] == 0x0020 || Cp437[c] == 0x00A0) continue;
        if (!Rasterise(mono, fallback, Cp437[c], m, Font[c]))
            std::cerr << "fontgen: no outline for code " << c << "\n";
    }
    DrawBoxCharacters();
    DrawBlocksAndShades();
    DrawSymbols();
    DrawHandGlyphs();

    if (!WriteSource(argv[3])) {
        std::cerr << "fontgen: cannot write " << argv[3] << "\n";
        return 1;
    }
    if (argc > 4 && !WritePreview(argv[4])) {
        std::cerr << "fontgen: cannot write " << argv[4] << "\n";
        return 1;
    }
    FT_Done_Face(mono);
    FT_Done_Face(fallback);
    FT_Done_FreeType(lib);
    return 0;
}
