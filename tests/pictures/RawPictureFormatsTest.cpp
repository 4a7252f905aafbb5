/*
 * Tests the picture readers by building small files in memory, feeding them to each reader through
 * a TMemoryStream, and comparing pixels, palette effects, glyph tables and the messages logged or
 * printed. Several tests change the global CurrentPalette and copy the saved value back when they
 * finish. ValidFiles supplies one small valid file per reader and form, and the truncation and
 * random-damage tests cut or change those files while checking only that each result stays
 * consistent. The ReadFile tests write files under TestDir and check how the extension, including
 * a compressed .ZL layer, picks the reader and the name that is opened.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/TestSupport.h"
#include "compression/MyZStreamUnit.h"
#include "core/Exceptions.h"
#include "pictures/BMFReaderUnit.h"
#include "pictures/BMPReaderUnit.h"
#include "pictures/CELReaderUnit.h"
#include "pictures/GSDReaderUnit.h"
#include "pictures/K16ReaderUnit.h"
#include "pictures/KEPReaderUnit.h"
#include "pictures/MIReaderUnit.h"
#include "pictures/TXFReaderUnit.h"
#include "PictureTestSupport.h"

namespace {

// Builds a BMP: a 14-byte file header, a 40-byte info header, the palette, zero padding up to
// pixelOffset, then the pixel data. A zero pixelOffset means right after the palette, 54 plus the
// palette size; e.g. two four-byte entries give 62.
std::string BMP(int32_t width, int32_t height, int bits, int compression, int coloursUsed, const std::string& palette,
                const std::string& data, uint32_t pixelOffset = 0) {
    if (pixelOffset == 0) pixelOffset = static_cast<uint32_t>(54 + palette.size());
    TBytes b;
    b.Str("BM").U32(0).U32(0).U32(pixelOffset).U32(40).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height));
    b.U16(1).U16(bits).U32(compression).U32(0).U32(0).U32(0).U32(coloursUsed).U32(0);
    b.Str(palette);
    // An offset below header plus palette adds nothing, so the data still follows the palette
    // directly.
    if (b.S.size() < pixelOffset) b.Zeros(pixelOffset - b.S.size());
    return b.Str(data).S;
}

// Palette of n four-byte entries: entry i = (i + 1, i + 2, i + 3, 0).
std::string BMPPalette(int n) {
    TBytes b;
    for (int i = 0; i < n; ++i) b.Raw({i + 1, i + 2, i + 3, 0});
    return b.S;
}
// The TPx a reader should give for palette entry i; the entry's first three bytes are taken in TPx
// order.
TPx Entry(int i) { return {i + 1, i + 2, i + 3}; }
const TPx Black{0, 0, 0};

// A header of a tag word, width, height and 26 zero bytes (32 bytes), a 768-byte palette with only
// entries 0 and 1 set, then one index byte per pixel. The tests expect the palette values times
// four, e.g. entry 0 read as TPx {12, 8, 4}.
std::string CEL(int w, int h, const std::string& indices) {
    TBytes b;
    b.U16(0x9119).U16(w).U16(h).Zeros(26);
    std::string palette(768, '\0');
    const std::string first("\x01\x02\x03\x3F\x00\x0A", 6);  // (R, G, B) of 6 bits
    palette.replace(0, first.size(), first);
    return b.Str(palette).Str(indices).S;
}

// "MI", a version word, a two-character depth code, a zero word, width and height, then the data
// as given.
std::string MI(const std::string& code, int w, int h, const std::string& data) {
    return TBytes().Str("MI").U16(0x0100).Str(code).U16(0).U16(w).U16(h).Str(data).S;
}

struct TGlyph {
    int Code, W, H, X, Y;
};

// Writes a TXF font: a four-byte tag, a marker holding 0x12345678 in the file's byte order, then
// format, texture width and height, two fixed fields and the glyph count, which makes 32 header
// bytes. Then come 12-byte glyph records and one texture byte per texel. With swapped set every
// multi-byte field is written high byte first.
std::string TXF(bool swapped, int w, int h, const std::vector<TGlyph>& glyphs, const std::string& texture, int format = 0) {
    TBytes b;
    auto u32 = [&](uint32_t v) { swapped ? b.U8(v >> 24).U8(v >> 16).U8(v >> 8).U8(v) : b.U32(v); };
    auto u16 = [&](uint32_t v) { swapped ? b.U8(v >> 8).U8(v) : b.U16(v); };
    b.Raw({0xFF, 0x74, 0x78, 0x66});
    swapped ? b.Raw({0x12, 0x34, 0x56, 0x78}) : b.Raw({0x78, 0x56, 0x34, 0x12});
    u32(format);
    u32(w);
    u32(h);
    u32(5);
    u32(2);
    u32(static_cast<uint32_t>(glyphs.size()));
    for (const auto& g : glyphs) {
        u16(g.Code);
        b.U8(g.W).U8(g.H).U8(0).U8(0).U8(g.W + 1).U8(0);
        u16(static_cast<uint16_t>(g.X));
        u16(static_cast<uint16_t>(g.Y));
    }
    return b.Str(texture).S;
}

using TReader = std::function<void(TRawPicture&, TStream&)>;
// Calls ReadBMP without the palette argument, so it fits TReader.
const TReader ReadBMPStream = [](TRawPicture& p, TStream& s) { ReadBMP(p, s); };

// Reads into a fresh picture, so the checks see only what the reader set.
TRawPicture ReadWith(const TReader& reader, const std::string& bytes) {
    TMemoryStream s(bytes);
    TRawPicture pic;
    reader(pic, s);
    return pic;
}

}  // namespace

// Each case lists rows top to bottom. For RLE8 on a 4×3 picture, the first row in the file is the
// bottom one: 3,1 is a run of three index 1 and 0,0 ends the line. Then 0,3 is a literal of 2,3,2
// plus a pad byte, 0,2,0,1 is a delta one row up to x 3, 1,3 puts index 3 there on the top row,
// and 0,1 ends the picture, so the trailing 9,9 is never read.
TEST(RawPictureBMPTest, EveryBitCountDecodesExactPixels) {
    struct Case {
        const char* Name;
        std::string File;
        int Width;
        std::vector<TPx> Expected;  // rows top to bottom
    };
    // Rows are padded to four bytes and stored bottom first unless the height is negative. In the
    // 1-bit case the first stored row A0 (bits 101) is the bottom row and 40 (bits 010) the top,
    // so Entry(0), Entry(1), Entry(0) come first.
    const std::vector<Case> cases = {
        {"1 bit", BMP(3, 2, 1, 0, 0, BMPPalette(2), TBytes().Raw({0xA0, 0, 0, 0, 0x40, 0, 0, 0}).S), 3,
         {Entry(0), Entry(1), Entry(0), Entry(1), Entry(0), Entry(1)}},
        {"4 bits, odd width", BMP(3, 2, 4, 0, 0, BMPPalette(16), TBytes().Raw({0x12, 0x30, 0, 0, 0xF0, 0xE0, 0, 0}).S), 3,
         {Entry(15), Entry(0), Entry(14), Entry(1), Entry(2), Entry(3)}},
        {"8 bits, 3 colours", BMP(3, 2, 8, 0, 3, BMPPalette(3), TBytes().Raw({0, 1, 2, 0, 2, 2, 1, 0}).S), 3,
         {Entry(2), Entry(2), Entry(1), Entry(0), Entry(1), Entry(2)}},
        {"8 bits, colours used 0", BMP(1, 1, 8, 0, 0, BMPPalette(256), TBytes().Raw({200, 0, 0, 0}).S), 1, {Entry(200)}},
        {"24 bits at the pixel offset", BMP(2, 2, 24, 0, 0, "", TBytes().Raw({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}).S, 60), 2,
         {{7, 8, 9}, {10, 11, 12}, {1, 2, 3}, {4, 5, 6}}},
        {"negative height stores the top row first", BMP(1, -2, 24, 0, 0, "", TBytes().Raw({1, 2, 3, 0, 4, 5, 6, 0}).S), 1, {{1, 2, 3}, {4, 5, 6}}},
        {"RLE8 runs, literals, line ends, delta, end",
         BMP(4, 3, 8, 1, 4, BMPPalette(4),
             TBytes().Raw({3, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 2, 0, 1, 1, 3, 0, 1, 9, 9}).S),
         4, {Black, Black, Black, Entry(3), Entry(2), Entry(3), Entry(2), Black, Entry(1), Entry(1), Entry(1), Black}},
        {"16 bits leave the pixels black", BMP(1, 1, 16, 0, 0, "", TBytes().Raw({0xFF, 0xFF, 0, 0}).S), 1, {Black}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawPicture pic = ReadWith(ReadBMPStream, c.File);
        EXPECT_EQ(pic.Width, c.Width);
        // InfoKind 0 marks a plain picture with no glyph table.
        EXPECT_EQ(pic.InfoKind, 0);
        EXPECT_EQ(PixelsOf(pic), c.Expected);
    }
}

// Files of other writers: palettes shorter than the bit count allows, gaps
// between the palette and the pixels, rows stored top-down.
TEST(RawPictureBMPTest, ShortPalettesPixelOffsetsAndTopDownRowsDecodeExactPixels) {
    // Replaces the pixel offset field of a file.
    auto withOffset = [](std::string file, uint32_t offset) { return file.replace(10, 4, TBytes().U32(offset).S); };
    struct Case {
        const char* Name;
        std::string File;
        int Width;
        std::vector<TPx> Expected;  // rows top to bottom
    };
    // When fewer colours are used than the bit count allows, an index past them reads as black:
    // index 12 of 12 used. In the gap cases the padding between palette and data is skipped, e.g.
    // 54 + 8 + 6 jumps six zero bytes after a two-entry 1-bit palette. The three withOffset cases
    // patch the field after building, so their data still sits right after the palette.
    const std::vector<Case> cases = {
        {"4 bits, 12 colours used", BMP(3, 2, 4, 0, 12, BMPPalette(12), TBytes().Raw({0xB0, 0x10, 0, 0, 0x23, 0xA0, 0, 0}).S), 3,
         {Entry(2), Entry(3), Entry(10), Entry(11), Entry(0), Entry(1)}},
        {"4 bits, colour 12 of 12 used is black", BMP(1, 1, 4, 0, 12, BMPPalette(12), TBytes().Raw({0xC0, 0, 0, 0}).S), 1, {Black}},
        {"1 bit, 1 colour used", BMP(2, 1, 1, 0, 1, BMPPalette(1), TBytes().Raw({0x40, 0, 0, 0}).S), 2, {Entry(0), Black}},
        {"1 bit, gap before the pixels", BMP(2, 1, 1, 0, 0, BMPPalette(2), TBytes().Raw({0x80, 0, 0, 0}).S, 54 + 8 + 6), 2,
         {Entry(1), Entry(0)}},
        {"4 bits, gap before the pixels", BMP(2, 1, 4, 0, 0, BMPPalette(16), TBytes().Raw({0x9E, 0, 0, 0}).S, 54 + 64 + 2), 2,
         {Entry(9), Entry(14)}},
        {"8 bits, gap before the pixels", BMP(2, 1, 8, 0, 3, BMPPalette(3), TBytes().Raw({2, 1, 0, 0}).S, 54 + 12 + 4), 2,
         {Entry(2), Entry(1)}},
        {"RLE8, gap before the pixels", BMP(2, 1, 8, 1, 3, BMPPalette(3), TBytes().Raw({2, 2, 0, 1}).S, 54 + 12 + 10), 2,
         {Entry(2), Entry(2)}},
        // Offsets inside the header or palette, or past the end: the rows
        // follow the palette as they always did.
        {"offset inside the header", withOffset(BMP(2, 1, 4, 0, 0, BMPPalette(16), TBytes().Raw({0x12, 0, 0, 0}).S), 10), 2,
         {Entry(1), Entry(2)}},
        {"offset inside the palette", withOffset(BMP(2, 1, 4, 0, 0, BMPPalette(16), TBytes().Raw({0x12, 0, 0, 0}).S), 60), 2,
         {Entry(1), Entry(2)}},
        {"offset past the end", withOffset(BMP(2, 1, 4, 0, 0, BMPPalette(16), TBytes().Raw({0x12, 0, 0, 0}).S), 5000), 2,
         {Entry(1), Entry(2)}},
        {"1 bit, top-down", BMP(2, -2, 1, 0, 0, BMPPalette(2), TBytes().Raw({0x40, 0, 0, 0, 0x80, 0, 0, 0}).S), 2,
         {Entry(0), Entry(1), Entry(1), Entry(0)}},
        {"4 bits, top-down", BMP(2, -2, 4, 0, 0, BMPPalette(16), TBytes().Raw({0x12, 0, 0, 0, 0x34, 0, 0, 0}).S), 2,
         {Entry(1), Entry(2), Entry(3), Entry(4)}},
        {"8 bits, top-down", BMP(1, -3, 8, 0, 3, BMPPalette(3), TBytes().Raw({0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}).S), 1,
         {Entry(0), Entry(1), Entry(2)}},
        {"24 bits, top-down", BMP(2, -2, 24, 0, 0, "", TBytes().Raw({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}).S), 2,
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
        {"RLE8, top-down: line ends and deltas move down",
         BMP(3, -3, 8, 1, 4, BMPPalette(4), TBytes().Raw({2, 1, 0, 0, 0, 2, 1, 1, 1, 3, 0, 1}).S), 3,
         {Entry(1), Entry(1), Black, Black, Black, Black, Black, Entry(3), Black}},
    };
    // In the top-down RLE8 case 2,1 paints two index 1 on the top row, 0,0 moves down a row,
    // 0,2,1,1 moves one right and one down, and 1,3 puts index 3 at (1, 2).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawPicture pic = ReadWith(ReadBMPStream, c.File);
        EXPECT_EQ(pic.Width, c.Width);
        // Height comes from the expected count, so a negative header height must come out
        // positive: 1×-3 expects 3.
        EXPECT_EQ(pic.Height, static_cast<int>(c.Expected.size()) / c.Width);
        EXPECT_EQ(PixelsOf(pic), c.Expected);
    }
}

TEST(RawPictureBMPTest, RLE8EscapesPointingOutsideThePictureWriteNothingThere) {
    struct Case {
        const char* Name;
        std::string Data;
        std::vector<TPx> Expected;
    };
    // An escape for a 255-byte literal of index 2, then a pad byte because 255 is odd, an end of
    // line, and a one-pixel run of index 0 on the top row.
    TBytes longLiteral;
    longLiteral.Raw({0, 255});
    for (int i = 0; i < 255; ++i) longLiteral.U8(2);
    longLiteral.Raw({0, 0, 0, 1, 0});
    // Each case uses a 2×2 RLE8 picture. For "run longer than the row", 255,1 fills only the two
    // bottom pixels with index 1 and the rest is dropped; 0,0 moves up a row and 1,2 paints the
    // top-left pixel, giving Entry(2), Black, Entry(1), Entry(1). In "delta above the top",
    // 0,2,0,250 moves far above the picture, so the following run of 2 paints nothing.
    const std::vector<Case> cases = {
        {"run longer than the row", TBytes().Raw({255, 1, 0, 0, 1, 2}).S, {Entry(2), Black, Entry(1), Entry(1)}},
        {"literal longer than the row", longLiteral.S, {Entry(0), Black, Entry(2), Entry(2)}},
        {"delta past the right edge", TBytes().Raw({0, 2, 200, 0, 2, 1, 0, 0, 1, 3}).S, {Entry(3), Black, Black, Black}},
        {"delta above the top", TBytes().Raw({1, 1, 0, 2, 0, 250, 2, 2}).S, {Black, Black, Entry(1), Black}},
        {"line ends above the top", TBytes().Raw({0, 0, 0, 0, 0, 0, 0, 0, 2, 3}).S, {Black, Black, Black, Black}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawPicture pic = ReadWith(ReadBMPStream, BMP(2, 2, 8, 1, 4, BMPPalette(4), c.Data));
        EXPECT_EQ(PixelsOf(pic), c.Expected);
    }
}

TEST(RawPictureBMPTest, PaletteGoesToCurrentPaletteOnlyWhenAsked) {
    // CurrentPalette is global; saving and restoring it keeps this change from reaching later
    // tests.
    const TPalette saved = CurrentPalette;
    const std::string file = BMP(1, 1, 1, 0, 0, TBytes().Raw({10, 11, 12, 0, 20, 21, 22, 0}).S, TBytes().Raw({0, 0, 0, 0}).S);
    TMemoryStream s(file);
    TRawPicture pic;
    ReadBMP(pic, s, false);
    EXPECT_EQ(CurrentPalette, saved);
    // Rewinds so the same bytes are read again, this time with the palette flag set.
    s.SetPosition(0);
    ReadBMP(pic, s, true);
    // The first three bytes of each file entry are copied in file order and the fourth is dropped.
    // Index 6, past the two-entry palette, keeps its saved value.
    EXPECT_EQ(std::vector<int>(CurrentPalette.begin(), CurrentPalette.begin() + 7), (std::vector<int>{10, 11, 12, 20, 21, 22, saved[6]}));
    CurrentPalette = saved;
}

// Header faults leave the picture as it was; impossible sizes empty it.
TEST(RawPictureFormatsTest, BadHeadersWarnAndImpossibleSizesAreRefused) {
    const std::string bmpTag = "[RawPictureUnit, TRawPicture.ReadBMP] ";
    const std::string celTag = "[RawPictureUnit, TRawPicture.ReadCEL] ";
    const std::string miTag = "[RawPictureUnit, TRawPicture.ReadMI] ";
    // Byte 14 is the low byte of the info header's size field; 12 there replaces the 40 that BMP
    // writes.
    std::string v2header = BMP(1, 1, 24, 0, 0, "", "\0\0\0\0");
    v2header[14] = 12;
    struct Case {
        const char* Name;
        std::function<void(TRawPicture&, TStream&)> Reader;
        std::string File;
        std::string Line;
        bool Unchanged;
    };
    // Unchanged is true for signature, version and depth faults, which must leave the picture
    // alone, and false for sizes the file cannot hold, after which the picture must be empty. The
    // 6000-pixel, 24-bit row is 18000 bytes and the file does hold that much data, so this refusal
    // is expected for the row length. 300 colours exceed the 256 entries a palette index can
    // reach.
    const std::vector<Case> cases = {
        {"BMP signature", ReadBMPStream, "BX" + std::string(60, '\0'), bmpTag + "Not a .BMP file!", true},
        {"BMP header size", ReadBMPStream, v2header, bmpTag + "Only Windows V3 BMP header supported!", true},
        {"BMP huge", ReadBMPStream, BMP(0x7FFFFFFF, 0x7FFFFFFF, 1, 0, 0, BMPPalette(2), "\0\0\0\0"), bmpTag + "Picture too large for its file!", false},
        {"BMP huge height", ReadBMPStream, BMP(1, 0x7FFFFFFF, 24, 0, 0, "", "\0\0\0\0"), bmpTag + "Picture too large for its file!", false},
        {"BMP negative width", ReadBMPStream, BMP(-5, 1, 24, 0, 0, "", "\0\0\0\0"), bmpTag + "Picture too large for its file!", false},
        {"BMP row over 16384 bytes", ReadBMPStream, BMP(6000, 1, 24, 0, 0, "", std::string(18000, '\1')), bmpTag + "Picture too large for its file!", false},
        {"BMP 300 colours", ReadBMPStream, BMP(1, 1, 8, 0, 300, BMPPalette(300), "\0\0\0\0"), bmpTag + "Picture too large for its file!", false},
        {"CEL signature", [](TRawPicture& p, TStream& s) { ReadCEL(p, s); }, "\x19\x92" + std::string(900, '\0'), celTag + "Not a .CEL file!", true},
        {"CEL huge", [](TRawPicture& p, TStream& s) { ReadCEL(p, s); }, CEL(65535, 65535, "\1\1"), celTag + "Picture too large for its file!", false},
        {"MI signature", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, "IM\x00\x01GS\0\0\1\0\1\0\1", miTag + "Not an .MI file!", true},
        {"MI version", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, std::string("MI\x00\x02GS\0\0\1\0\1\0\1", 13), miTag + "Unknown .MI file version!", true},
        {"MI depth code", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, MI("X3", 1, 1, "\1"), "[RawPictureUnit, ReadMI100] Invalid color depth! (3358)", true},
        {"MI huge", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, MI("24", 65535, 65535, "\1\1\1"), miTag + "Picture too large for its file!", false},
        {"KEP huge", [](TRawPicture& p, TStream& s) { ReadKEP(p, s); }, TBytes().U16(65535).U16(65535).Raw({1, 2}).S,
         "[RawPictureUnit, TRawPicture.ReadKEP] Picture too large for its file!", false},
        {"K16 huge", [](TRawPicture& p, TStream& s) { ReadK16(p, s); }, TBytes().U16(65535).U16(65535).Raw({1, 2}).S,
         "[RawPictureUnit, TRawPicture.ReadK16] Picture too large for its file!", false},
        {"GSD huge", [](TRawPicture& p, TStream& s) { ReadGSD(p, s); }, TBytes().U16(65535).U16(65535).Raw({1, 2}).S,
         "[RawPictureUnit, TRawPicture.ReadGSD] Picture too large for its file!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts from Pattern pixels and a non-zero InfoKind so the two outcomes can be told
        // apart: untouched keeps both, refused leaves 0×0 with no pixel block.
        TRawPicture pic = Pattern(2, 2);
        pic.InfoKind = 1;
        pic.Info = {1, 0};
        TMemoryStream s(c.File);
        TLogCapture cap;
        c.Reader(pic, s);
        EXPECT_TRUE(cap.Contains(c.Line)) << cap.Text();
        if (c.Unchanged) {
            EXPECT_EQ(PixelsOf(pic), PixelsOf(Pattern(2, 2)));
            EXPECT_EQ(pic.InfoKind, 1);
        } else {
            EXPECT_EQ(pic.Width, 0);
            EXPECT_EQ(pic.Height, 0);
            EXPECT_EQ(pic.Pixels, nullptr);
        }
    }
}

TEST(RawPictureFormatsTest, CelMiKepK16AndGsdDecodeExactPixels) {
    const TPalette saved = CurrentPalette;
    // Entry 1 occupies indices 3 to 5, so a KEP index 1 should read back as TPx {30, 20, 10}. kep0
    // reads entry 0 the same way from whatever the palette holds.
    CurrentPalette[3] = 10;
    CurrentPalette[4] = 20;
    CurrentPalette[5] = 30;
    struct Case {
        const char* Name;
        TReader Reader;
        std::string File;
        int Width;
        std::vector<TPx> Expected;
    };
    auto kep = [](TRawPicture& p, TStream& s) { ReadKEP(p, s); };
    const TPx kep0{CurrentPalette[2], CurrentPalette[1], CurrentPalette[0]};
    // MI 24 bytes 1,2,3 become TPx {3, 2, 1}. The 16-bit values are 5-6-5 words shifted to the top
    // of each byte: 0x07E0 has six green bits and gives G 0xFC. A KEP header of 1×1 with four
    // index bytes is expected as 2×2, each side one more than stored, while the 2×1 header
    // followed by two bytes stays 2×1. The K16 header 1×0 likewise gives two pixels.
    const std::vector<Case> cases = {
        {"CEL", [](TRawPicture& p, TStream& s) { ReadCEL(p, s); }, CEL(2, 2, std::string("\0\1\1\0", 4)), 2,
         {{12, 8, 4}, {40, 0, 252}, {40, 0, 252}, {12, 8, 4}}},
        {"MI grey", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, MI("GS", 2, 1, "\x05\xFA"), 2, {{5, 5, 5}, {250, 250, 250}}},
        {"MI 24", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, MI("24", 1, 2, "\x01\x02\x03\x04\x05\x06"), 1, {{3, 2, 1}, {6, 5, 4}}},
        {"MI 16", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, MI("16", 3, 1, std::string("\x00\xF8\xE0\x07\x1F\x00", 6)), 3,
         {{0, 0, 0xF8}, {0, 0xFC, 0}, {0xF8, 0, 0}}},
        {"KEP", kep, TBytes().U16(2).U16(1).Raw({1, 0}).S, 2, {{30, 20, 10}, kep0}},
        {"KEP sizes one short", kep, TBytes().U16(1).U16(1).Raw({0, 1, 1, 0}).S, 2, {kep0, {30, 20, 10}, {30, 20, 10}, kep0}},
        {"K16", [](TRawPicture& p, TStream& s) { ReadK16(p, s); }, TBytes().U16(1).U16(0).U16(0xF800).U16(0x07E0).S, 2,
         {{0, 0, 0xF8}, {0, 0xFC, 0}}},
        {"GSD", [](TRawPicture& p, TStream& s) { ReadGSD(p, s); }, TBytes().U16(1).U16(2).Raw({7, 9}).S, 1, {{7, 7, 7}, {9, 9, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawPicture pic = ReadWith(c.Reader, c.File);
        EXPECT_EQ(pic.Width, c.Width);
        // InfoKind 0 for every format here: none of them builds a glyph table.
        EXPECT_EQ(pic.InfoKind, 0);
        EXPECT_EQ(PixelsOf(pic), c.Expected);
    }
    CurrentPalette = saved;
}

TEST(RawPictureFormatsTest, CelPaletteGoesToCurrentPaletteWhenAsked) {
    const TPalette saved = CurrentPalette;
    TMemoryStream s(CEL(1, 1, std::string(1, '\0')));
    TRawPicture pic;
    ReadCEL(pic, s, true);
    // The six-bit values 1,2,3 and 63,0,10 arrive times four and with each triple reversed: 12,8,4
    // and 40,0,252.
    EXPECT_EQ(std::vector<int>(CurrentPalette.begin(), CurrentPalette.begin() + 6), (std::vector<int>{12, 8, 4, 40, 0, 252}));
    CurrentPalette = saved;
}

TEST(RawPictureFormatsTest, BmfPacksBoxesInCodeOrderAndKeepsThePixels) {
    TBytes file;
    // Each record is a character code and four 16-bit numbers. 'B' appears twice, and the expected
    // table keeps only its second box, 9 to 12.
    file.U8('B').U16(1).U16(2).U16(3).U16(4);
    file.U8('A').U16(5).U16(6).U16(7).U16(8);
    file.U8('B').U16(9).U16(10).U16(11).U16(12);
    TRawPicture pic = Pattern(2, 2);
    TMemoryStream s(file.S);
    ReadBMF(pic, s);
    EXPECT_EQ(pic.InfoKind, 3);
    std::vector<uint8_t> expected(32, 0);
    // Bits are taken from the high end: 'A' is 65 = 8×8 + 1, so it sets the second-highest bit of
    // byte 8 (0x40), and 'B' the next one (0x20).
    expected[8] = 0x60;  // 'A' and 'B'
    for (int v : {5, 6, 7, 8, 9, 10, 11, 12}) expected.insert(expected.end(), {static_cast<uint8_t>(v), 0});
    // After the mask come the boxes in code order, four 16-bit little-endian values each, 'A'
    // before 'B'. The expected table ends with a third, all-zero eight-byte box.
    expected.resize(32 + 8 * 3, 0);
    EXPECT_EQ(pic.Info, expected);
    // BMF fills only the glyph table; the Pattern pixels must survive.
    EXPECT_EQ(PixelsOf(pic), PixelsOf(Pattern(2, 2)));
}

TEST(RawPictureFormatsTest, TxfGlyphBoxesAndTextureInBothByteOrders) {
    // 8 x 4 texture stored bottom row first; 'C' lies partly outside it.
    std::string texture;
    for (int i = 0; i < 32; ++i) texture += static_cast<char>(i + 1);
    const std::vector<TGlyph> glyphs = {{'B', 2, 2, -4, -2}, {'C', 2, 1, 3, 0}, {0x100 + 'A', 1, 1, 0, 0}};
    std::vector<uint8_t> expected(32, 0);
    // Again 'A' and 'B' in byte 8, with code 0x100 + 'A' expected under 'A'. 'C', the glyph whose
    // box is ignored with a warning, gets no bit (0x10).
    expected[8] = 0x60;
    for (int v : {4, 2, 4, 2, 0, 0, 1, 1}) expected.insert(expected.end(), {static_cast<uint8_t>(v), 0});
    // Both byte orders must give identical tables and pixels.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        TRawPicture pic;
        TMemoryStream s(TXF(swapped, 8, 4, glyphs, texture));
        EXPECT_EQ(CaptureOutput([&] { ReadTXF(pic, s); }), "RTXF: Glyph box outside the texture ignored.\n");
        EXPECT_EQ(pic.InfoKind, 3);
        EXPECT_EQ(pic.Info, expected);
        ASSERT_EQ(pic.Width, 8);
        ASSERT_EQ(pic.Height, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // The texture's first bytes are its bottom row, and each byte becomes a grey
                // pixel. E.g. (0, 0) is the first byte of the last stored row: (3 - 0) × 8 + 0 + 1
                // = 25.
                int g = (3 - y) * 8 + x + 1;
                EXPECT_EQ(PixelOf(pic, x, y), (TPx{g, g, g}));
            }
    }
}

TEST(RawPictureFormatsTest, TxfRejectsWhatItCannotRead) {
    std::string badMagic = TXF(false, 1, 1, {}, "\1");
    badMagic[1] = 'X';
    std::string badOrder = TXF(false, 1, 1, {}, "\1");
    // Zeroes the first marker byte, so the marker reads as neither byte order.
    badOrder[4] = 0;
    // The last case keeps the 28 bytes up to the glyph count and replaces the count with 1000000
    // records, far more than the file holds. Width -1 is refused with the same message as a size
    // too large.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {badMagic, "RTXF: Not a TXF font file.\n"},
        {badOrder, "RTXF: Not a TXF font file.\n"},
        {TXF(false, 1, 1, {}, "\1", 1), "RTXF: Only format 0 (TXF_FORMAT_BYTE) supported.\n"},
        {TXF(false, 100000, 100000, {}, "\1"), "RTXF: Font size exceeds the file.\n"},
        {TXF(false, -1, 1, {}, "\1"), "RTXF: Font size exceeds the file.\n"},
        {TXF(false, 1, 1, {}, "").substr(0, 28) + TBytes().U32(1000000).S, "RTXF: Font size exceeds the file.\n"},
    };
    for (const auto& [file, line] : cases) {
        SCOPED_TRACE(line);
        TRawPicture pic;
        TMemoryStream s(file);
        EXPECT_EQ(CaptureOutput([&] { ReadTXF(pic, s); }), line);
        EXPECT_EQ(pic.Pixels, nullptr);
    }
}

namespace {

// A small valid file of every reader and form.
struct TValidFile {
    const char* Name;
    TReader Reader;
    std::string File;
    int LastX, LastY;  // the pixel delivered last, -1: packed form, no check
    int CutToLast;     // bytes after that pixel's data
};

std::vector<TValidFile> ValidFiles() {
    auto tga = [](TRawPicture& p, TStream& s) { ReadTGA(p, s); };
    // An 18-byte TGA header (id length 32, 2×2, descriptor 0, so rows run bottom up and left to
    // right), then a 32-byte id, the data and eight extra bytes. CutToLast 8 trims those bytes so
    // the file ends on the data of (1, 0), the top row's last pixel.
    auto tgaFile = [](int type, int depth, int mapLength, const std::string& rest) {
        return TBytes().U8(32).U8(0).U8(type).U16(0).U16(mapLength).U8(24).U16(0).U16(0).U16(2).U16(2).U8(depth).U8(0)
            .Str(std::string(31, '\0') + "\x01").Str(rest).Raw({1, 2, 3, 4, 5, 6, 7, 8}).S;
    };
    // The same layout with a colour map described in the header. Descriptor 0x10 stores each row
    // right to left, so the pixel read last is (0, 0) and LastX is 0.
    auto tgaMapFile = [](int type, int depth, int mapType, int first, int length, int entrySize, const std::string& rest) {
        return TBytes().U8(32).U8(mapType).U8(type).U16(first).U16(length).U8(entrySize).U16(0).U16(0).U16(2).U16(2).U8(depth)
            .U8(0x10).Str(std::string(31, '\0') + "\x01").Str(rest).Raw({1, 2, 3, 4, 5, 6, 7, 8}).S;
    };
    return std::vector<TValidFile>{
        {"TGA 1", tga, tgaFile(1, 8, 2, "\x01\x02\x03\x04\x05\x06\x01\x01\x01\x01"), 1, 0, 8},
        {"TGA 2/16", tga, tgaFile(2, 16, 0, std::string(8, '\x11')), 1, 0, 8},
        {"TGA 2/24", tga, tgaFile(2, 24, 0, std::string(12, '\x11')), 1, 0, 8},
        {"TGA 2/32", tga, tgaFile(2, 32, 0, std::string(16, '\x11')), 1, 0, 8},
        {"TGA 3", tga, tgaFile(3, 8, 0, "\x11\x12\x13\x14"), 1, 0, 8},
        {"TGA 9", tga, tgaFile(9, 8, 1, "\x01\x02\x03\x03\x00\x00\x00\x00"), -1, 0, 0},
        {"TGA 10", tga, tgaFile(10, 24, 0, "\x80\x01\x01\x01\x02\x01\x01\x01\x01\x01\x01\x01\x01\x01"), -1, 0, 0},
        {"TGA 11", tga, tgaFile(11, 8, 0, "\x81\x01\x01\x11\x11"), -1, 0, 0},
        {"TGA 10/32", tga, tgaFile(10, 32, 0, "\x80\x01\x01\x01\xFF\x02\x01\x01\x01\x00\x01\x01\x01\x00\x01\x01\x01\x00"), -1, 0, 0},
        {"TGA 10/16", tga, tgaFile(10, 16, 0, "\x80\x11\x11\x02\x11\x11\x11\x11\x11\x11"), -1, 0, 0},
        {"TGA 1, 16-bit map from index 1", tga, tgaMapFile(1, 8, 1, 1, 2, 16, "\x11\x11\x22\x22\x01\x02\x01\x02"), 0, 0, 8},
        {"TGA 9, 32-bit map", tga, tgaMapFile(9, 8, 1, 0, 2, 32, "\x01\x02\x03\x04\x05\x06\x07\x08\x83\x01"), -1, 0, 0},
        {"TGA 2/24 with a map", tga, tgaMapFile(2, 24, 1, 0, 2, 24, std::string(6, '\x09') + std::string(12, '\x11')), 0, 0, 8},
        {"BMP 1", ReadBMPStream, BMP(2, 2, 1, 0, 0, BMPPalette(2), TBytes().U32(0xC0).U32(0xC0).S), -1, 0, 0},
        {"BMP 4", ReadBMPStream, BMP(2, 2, 4, 0, 0, BMPPalette(16), TBytes().U32(0x11).U32(0x11).S), -1, 0, 0},
        {"BMP 8", ReadBMPStream, BMP(4, 2, 8, 0, 0, BMPPalette(256), std::string(8, '\x05')), 3, 0, 0},
        {"BMP RLE8", ReadBMPStream, BMP(4, 2, 8, 1, 2, BMPPalette(2), TBytes().Raw({4, 1, 0, 0, 0, 4, 1, 1, 1, 1, 0, 1}).S), -1, 0, 0},
        {"BMP 24", ReadBMPStream, BMP(4, 2, 24, 0, 0, "", std::string(24, '\x07')), 3, 0, 0},
        {"BMP 4, 12 colours, gap", ReadBMPStream, BMP(2, 2, 4, 0, 12, BMPPalette(12), TBytes().U32(0x11).U32(0x11).S, 54 + 48 + 6), -1, 0, 0},
        {"BMP 8 top-down", ReadBMPStream, BMP(4, -2, 8, 0, 0, BMPPalette(256), std::string(8, '\x05')), 3, 1, 0},
        {"BMP RLE8 top-down", ReadBMPStream, BMP(4, -2, 8, 1, 2, BMPPalette(2), TBytes().Raw({4, 1, 0, 0, 0, 4, 1, 1, 1, 1, 0, 1}).S), -1, 0, 0},
        {"BMP 24 top-down", ReadBMPStream, BMP(4, -2, 24, 0, 0, "", std::string(24, '\x07')), 3, 1, 0},
        {"CEL", [](TRawPicture& p, TStream& s) { ReadCEL(p, s); }, CEL(2, 2, "\1\1\1\1"), 1, 1, 0},
        {"MI GS", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, MI("GS", 2, 2, "\1\1\1\1"), 1, 1, 0},
        {"MI 24", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, MI("24", 2, 2, std::string(12, '\1')), 1, 1, 0},
        {"MI 16", [](TRawPicture& p, TStream& s) { ReadMI(p, s); }, MI("16", 2, 2, std::string(8, '\x41')), 1, 1, 0},
        {"KEP", [](TRawPicture& p, TStream& s) { ReadKEP(p, s); }, TBytes().U16(2).U16(2).Raw({1, 1, 1, 1}).S, 1, 1, 0},
        {"K16", [](TRawPicture& p, TStream& s) { ReadK16(p, s); }, TBytes().U16(1).U16(1).Str(std::string(8, '\x41')).S, 1, 1, 0},
        {"GSD", [](TRawPicture& p, TStream& s) { ReadGSD(p, s); }, TBytes().U16(2).U16(2).Raw({1, 1, 1, 1}).S, 1, 1, 0},
        {"BMF", [](TRawPicture& p, TStream& s) { ReadBMF(p, s); }, TBytes().U8('A').U16(1).U16(2).U16(3).U16(4).U8('B').U16(1).S, -1, 0, 0},
        {"TXF", [](TRawPicture& p, TStream& s) { ReadTXF(p, s); }, TXF(false, 2, 2, {{'A', 1, 1, 0, 0}}, "\1\1\1\1"), 1, 0, 0},
    };
}

// A picture either has no pixels or a full block; a glyph table has its mask.
void ExpectConsistent(const TRawPicture& pic) {
    // A null Pixels must go with a zero PixelBytes, and a non-null block with a positive one.
    ASSERT_EQ(pic.Pixels != nullptr, pic.PixelBytes() > 0);
    ASSERT_TRUE(pic.InfoKind != 3 || pic.Info.size() >= 32);
}

}  // namespace

// Every prefix of a valid file of every format reads without touching memory
// outside the picture; pixels the file no longer holds come out black.
TEST(RawPictureFormatsTest, TruncatedFilesOfEveryFormatAreReadSafely) {
    const std::vector<TValidFile> cases = ValidFiles();
    const TPalette saved = CurrentPalette;
    // Palette entry 1 becomes 9,9,9, so index-1 pixels of palette formats are not black, which the
    // last-pixel check needs.
    CurrentPalette[3] = CurrentPalette[4] = CurrentPalette[5] = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CaptureOutput([&] {
            // Every prefix from zero bytes up to the whole file is read. Readers may print
            // warnings on short files, and the capture keeps that text out of the test output
            // without checking it.
            for (size_t cut = 0; cut <= c.File.size(); ++cut) {
                SCOPED_TRACE(cut);
                ExpectConsistent(ReadWith(c.Reader, c.File.substr(0, cut)));
            }
        });
        if (c.LastX < 0) continue;
        // Without the trailing extra bytes the file's last byte belongs to (LastX, LastY). That
        // pixel is set in the whole file and must turn black once that one byte is removed.
        std::string file = c.File.substr(0, c.File.size() - c.CutToLast);
        TRawPicture whole, cut;
        CaptureOutput([&] {
            whole = ReadWith(c.Reader, file);
            cut = ReadWith(c.Reader, file.substr(0, file.size() - 1));
        });
        EXPECT_NE(PixelOf(whole, c.LastX, c.LastY), Black);
        EXPECT_EQ(PixelOf(cut, c.LastX, c.LastY), Black);
    }
    CurrentPalette = saved;
}

// Random damage to the bytes of every format (fixed seed) never makes a
// reader write or read outside its tables and pictures (checked under the
// sanitizers) nor leave a picture half made.
TEST(RawPictureFormatsTest, DamagedFilesOfEveryFormatAreReadSafely) {
    // A fixed seed and a linear congruential step make every run damage the same bytes.
    uint32_t seed = 20261212;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low eight bits of the state and returns a value in [0, n).
        return (seed >> 8) % n;
    };
    for (const auto& c : ValidFiles()) {
        SCOPED_TRACE(c.Name);
        CaptureOutput([&] {
            for (int round = 0; round < 300; ++round) {
                std::string file = c.File;
                // Each round overwrites one to four positions, which may repeat, with random byte
                // values.
                for (uint32_t k = 0, n = 1 + next(4); k < n; ++k) file[next(static_cast<uint32_t>(file.size()))] = static_cast<char>(next(256));
                ExpectConsistent(ReadWith(c.Reader, file));
            }
        });
    }
}

TEST(RawPictureFormatsTest, ReadFileDispatchesByExtension) {
    struct Case {
        const char* Name;
        std::string Bytes;
        TPx Pixel;
    };
    // Upper- and mixed-case extensions are included, so matching must ignore case. The k16 header
    // 0×0 is expected to yield a 1×1 picture, and its 0x001F word gives blue 0xF8. The kep pixel
    // is palette entry 2, read from indices 6 to 8.
    const std::vector<Case> cases = {
        {"pic.tga", TBytes().U8(0).U8(0).U8(3).Zeros(9).U16(1).U16(1).U8(8).U8(0).U8(7).S, {7, 7, 7}},
        {"pic.BMP", BMP(1, 1, 24, 0, 0, "", TBytes().Raw({1, 2, 3, 0}).S), {1, 2, 3}},
        {"pic.cel", CEL(1, 1, std::string(1, '\0')), {12, 8, 4}},
        {"pic.Mi", MI("GS", 1, 1, "\x05"), {5, 5, 5}},
        {"pic.k16", TBytes().U16(0).U16(0).U16(0x001F).S, {0xF8, 0, 0}},
        {"pic.gsd", TBytes().U16(1).U16(1).U8(6).S, {6, 6, 6}},
        {"pic.kep", TBytes().U16(1).U16(1).U8(2).S, {CurrentPalette[8], CurrentPalette[7], CurrentPalette[6]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // ReadFile works by name, so each file is written under TestDir first.
        WriteFileBytes(TestDir() + c.Name, c.Bytes);
        TRawPicture pic;
        pic.ReadFile(TestDir() + c.Name);
        ASSERT_EQ(pic.Width, 1);
        EXPECT_EQ(PixelOf(pic, 0, 0), c.Pixel);
    }
}

TEST(RawPictureFormatsTest, ReadFileRejectsUnknownExtensions) {
    for (auto [name, ext] : std::vector<std::pair<std::string, std::string>>{{"x.mator", "MATOR"}, {"x", ""}, {"x.png.zl", "PNG"}, {"a.b.bmf", "BMF"}}) {
        SCOPED_TRACE(name);
        TRawPicture pic = Pattern(1, 1);
        TLogCapture cap;
        pic.ReadFile(name);
        // The extension is reported in upper case after any .zl layer is removed, so "x.png.zl"
        // names PNG. BMF is refused here although ReadBMF exists, and a name without a dot reports
        // an empty extension.
        EXPECT_EQ(cap.Lines(), std::vector<std::string>{"{RawPictureUnit, TRawPicture.ReadFile} Unknown file extension! (" + ext + ")"});
        // Width stays 1, so a refused name leaves the picture as it was.
        EXPECT_EQ(pic.Width, 1);
    }
}

// A compressed name picks the reader of the picture inside and the full name
// (with ".ZL") is what gets opened; names without extension get the reader's.
TEST(RawPictureFormatsTest, ReadFilePassesTheFullNameOn) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing.tga.ZL", "missing.tga.ZL"},
        {"missing.gsd.zl", "missing.gsd.zl"},
    };
    for (const auto& [name, opened] : cases) {
        SCOPED_TRACE(name);
        TRawPicture pic;
        try {
            pic.ReadFile(TestDir() + name);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            // The files don't exist, so the exception from opening must name the full path with
            // its .ZL suffix.
            EXPECT_NE(std::string(e.what()).find(TestDir() + opened), std::string::npos) << e.what();
        }
    }
    // A name whose only dot is its first character has no extension of its
    // own: the format's is added.
    TRawPicture pic;
    try {
        pic.ReadFile(".tga.ZL");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The error names ".tga.ZL.tga", the full name with the format's extension added.
        EXPECT_NE(std::string(e.what()).find(".tga.ZL.tga"), std::string::npos) << e.what();
    }
}

TEST(RawPictureFormatsTest, ReadFileReadsACompressedPictureByItsInnerExtension) {
    // A 2×1 grey TGA with descriptor 0x20, so rows run from the top, compressed with ZCompress.
    // ReadFile must inflate it and pick the TGA reader from the inner extension.
    TMemoryStream tga(TBytes().U8(0).U8(0).U8(3).Zeros(9).U16(2).U16(1).U8(8).U8(0x20).Raw({7, 9}).S);
    TMemoryStream packed;
    ZCompress(tga, packed, tga.Size());
    WriteFileBytes(TestDir() + "packed.tga.ZL", packed.AsString());
    TRawPicture pic;
    pic.ReadFile(TestDir() + "packed.tga.ZL");
    EXPECT_EQ(PixelsOf(pic), (std::vector<TPx>{{7, 7, 7}, {9, 9, 9}}));
}

TEST(RawPictureFormatsTest, KepPicturesUseTheDefaultPaletteAfterStartUp) {
    // This needs every earlier test in the program to have put CurrentPalette back; the expected
    // colours are DefaultPalette entries 0 to 3.
    EXPECT_EQ(CurrentPalette, DefaultPalette);
    TRawPicture pic = ReadWith([](TRawPicture& p, TStream& s) { ReadKEP(p, s); }, TBytes().U16(4).U16(1).Raw({0, 1, 2, 3}).S);
    EXPECT_EQ(PixelsOf(pic), (std::vector<TPx>{{0, 0, 0}, {0xFC, 0xFC, 0xFC}, {0xD8, 0x50, 0x20}, {0x14, 0x28, 0xF0}}));
}
