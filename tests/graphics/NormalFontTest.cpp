/*
 * Checks the built-in 8 x 16 font. Its data block starts with the letters QVAR and three header
 * bytes, then holds 16 bytes per character code: one byte per row, with the leftmost pixel in the
 * high bit. Further tests check that visible glyphs are distinct and that box-drawing characters
 * reach the cell edges at fixed rows and columns. The loaded font must measure text from its cell
 * width and draw only glyph pixels, in the chosen colour.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/TestSupport.h"
#include "graphics/ImageUnit.h"
#include "graphics/NormalFontUnit.h"

QM_TEST_UNITS("NormalFontUnit");

namespace {

using TRows = std::array<uint8_t, 16>;

// Glyph data follows the 7 header bytes, and code c uses bytes 7 + 16c to 7 + 16c + 15. For
// example, 'A' (65) starts at byte 7 + 1040 = 1047.
TRows GlyphRows(int code) {
    TRows rows;
    for (int y = 0; y < 16; ++y) rows[y] = NormalFontData[7 + code * 16 + y];
    return rows;
}

// Column x is tested with the mask 0x80 >> x, so x 0 is the high bit and x 7 the low bit. x must
// be in 0..7 and y in 0..15.
bool Ink(int code, int x, int y) { return (GlyphRows(code)[y] & (0x80 >> x)) != 0; }

}  // namespace

TEST(NormalFontTest, BlockHeaderAndTellingRows) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(NormalFontData), 4), "QVAR");
    EXPECT_EQ(NormalFontData[4], 0);   // no descender row, no presence mask
    EXPECT_EQ(NormalFontData[5], 8);   // cell width
    EXPECT_EQ(NormalFontData[6], 16);  // glyph height
    EXPECT_EQ(GlyphRows(0), TRows{});
    EXPECT_EQ(GlyphRows('A'),
              (TRows{0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(GlyphRows('a'),
              (TRows{0x00, 0x00, 0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0xCC, 0xCC, 0x76, 0x00, 0x00, 0x00, 0x00, 0x00}));
    TRows full;
    full.fill(0xFF);
    full[15] = 0x00;
    // Code 219 is expected to set every column in rows 0 to 14 and leave row 15 empty.
    EXPECT_EQ(GlyphRows(219), full);
}

TEST(NormalFontTest, EveryVisibleCharacterHasItsOwnGlyph) {
    // Blanks are empty; every other code has ink, and no two printable
    // ASCII characters or accented letters share a glyph.
    std::set<TRows> seen;
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        // Among codes 1..255, only 32 and 255 may be empty, and every other code must have ink.
        const bool blank = c == 32 || c == 255;
        EXPECT_EQ(GlyphRows(c) == TRows{}, blank);
        // Distinct glyphs are required only for codes 33..126 and 128..165. Other codes may share
        // a glyph.
        if (!blank && ((c > 32 && c < 127) || (c >= 128 && c <= 165))) {
            EXPECT_TRUE(seen.insert(GlyphRows(c)).second) << "glyph repeated";
        }
    }
    // Capitals stand on row 10; descenders of lower-case letters go below it.
    for (int c : {'E', 'H', 'T', 'a', 'x'}) EXPECT_NE(GlyphRows(c)[10], 0) << char(c);
    for (int c : {'E', 'H', 'T', 'a', 'x'}) EXPECT_EQ(GlyphRows(c)[11], 0) << char(c);
    for (int c : {'g', 'j', 'p', 'q', 'y'}) EXPECT_NE(GlyphRows(c)[12], 0) << char(c);
}

TEST(NormalFontTest, BoxDrawingLinesMeetTheirNeighbours) {
    // Arms up, down, left, right: 0 none, 1 single, 2 double. A single line
    // leaves the cell in columns 3-4 or row 7, a double one in columns 1-2
    // and 5-6 or rows 5 and 9; no other edge pixel is set.
    const struct { int Code, U, D, L, R; } arms[] = {
        {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
        {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
        {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
        {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
        {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
        {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
        {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
        {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
    };
    // Indexed by arm kind 0, 1 or 2. The vertical sets list the columns inked on the top or bottom
    // row, and the horizontal sets list the rows inked on the left or right column.
    const std::set<int> vertical[3] = {{}, {3, 4}, {1, 2, 5, 6}};
    const std::set<int> horizontal[3] = {{}, {7}, {5, 9}};
    for (const auto& a : arms) {
        SCOPED_TRACE(a.Code);
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(Ink(a.Code, x, 0), vertical[a.U].count(x) == 1) << "top edge, column " << x;
            EXPECT_EQ(Ink(a.Code, x, 15), vertical[a.D].count(x) == 1) << "bottom edge, column " << x;
        }
        // Only rows 1..14 are checked here, because the corner pixels were already compared with
        // the vertical sets.
        for (int y = 1; y < 15; ++y) {
            EXPECT_EQ(Ink(a.Code, 0, y), horizontal[a.L].count(y) == 1)
                << "left edge, row " << y;
            EXPECT_EQ(Ink(a.Code, 7, y), horizontal[a.R].count(y) == 1) << "right edge, row " << y;
        }
    }
}

TEST(NormalFontTest, LoadNormalFontMeasuresAndDrawsInTheChosenColour) {
    TLogCapture cap;
    std::unique_ptr<TFont> font = LoadNormalFont(200, 100, 50);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->Page, nullptr);
    // A page 2048 pixels wide holds all 256 glyphs of 8 pixels side by side in one row.
    EXPECT_EQ(font->Page->Width(), 2048);
    EXPECT_EQ(font->Page->Height(), 16);
    EXPECT_EQ(font->LineHeight, 16);
    EXPECT_EQ(font->LetterSpace, 0);
    EXPECT_EQ(font->SpaceSpace, 8);
    EXPECT_TRUE(font->KeySet);
    EXPECT_EQ(font->TextWidth("AB"), 16);
    // With LetterSpace 0 each letter adds its 8-pixel cell and the space adds SpaceSpace, so "A B"
    // measures 8 + 8 + 8 = 24.
    EXPECT_EQ(font->TextWidth("A B"), 24);
    EXPECT_TRUE(cap.Contains("<NormalFontUnit, LoadNormalFont> Normalfont loaded.")) << cap.Text();

    // "A" on a blue picture: glyph pixels in the colour, the rest untouched.
    TImage target(24, 16);
    target.FillRect(0, 0, 24, 16, 0, 0, 255);
    // Drawn at x 8, the glyph covers columns 8..15. Columns 0..7 and 16..23 must stay blue.
    font->DrawTextTo(target, "A", 8, 0, 0);
    const uint32_t colour = target.MapRGB(200, 100, 50);
    const uint32_t blue = target.MapRGB(0, 0, 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool ink = x >= 8 && x < 16 && Ink('A', x - 8, y);
            ASSERT_EQ(target.GetPixel(x, y), ink ? colour : blue) << x << "," << y;
        }
}

TEST(NormalFontTest, CreateNormalFontMakesTheWhiteFont) {
    CreateNormalFont();
    ASSERT_NE(NormalFont, nullptr);
    EXPECT_EQ(NormalFont->ColorR, 255);
    EXPECT_EQ(NormalFont->ColorG, 255);
    EXPECT_EQ(NormalFont->ColorB, 255);
    TImage target(8, 16);
    NormalFont->DrawTextTo(target, "\xDB", 0, 0, 0);
    EXPECT_EQ(target.GetPixel(0, 0), target.MapRGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(7, 14), target.MapRGB(255, 255, 255));
    // Row 15 of code 219 has no ink, so that pixel keeps the new target's zero value.
    EXPECT_EQ(target.GetPixel(0, 15), 0u);
    // NormalFont is global, so it is released once this test is done with it.
    NormalFont.reset();
}
