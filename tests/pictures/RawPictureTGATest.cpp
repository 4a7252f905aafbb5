/*
 * Checks the TGA reader and writer by building files byte by byte, reading them from memory or
 * disk, and comparing the decoded pixels, image ID bytes and console messages with worked-out
 * expectations. TGAHeader and the TGACase tables supply the files. ExpectDecodes reads each case
 * top-down and bottom-up, and optionally with rows stored right to left, undoing the stored order
 * with SwapRows and MirrorRows. Later tests cover colour-map placement and CurrentPalette updates,
 * ID lengths and glyph tables after the pixels, frame strips, refused inputs, writer round trips
 * and short files. Tests that change CurrentPalette save it first and restore it at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/TestSupport.h"
#include "pictures/TGAWriterUnit.h"
#include "PictureTestSupport.h"

namespace {

// Builds the 18-byte header in field order: ID length, colour-map type (1 only for types 1 and 9),
// image type, first map index 0, map length, entry size, x and y origin, width, height, pixel
// depth and descriptor.
TBytes TGAHeader(int idLength, int type, int mapLength, int width, int height, int depth, int descriptor,
                 int xOrigin = 0, int yOrigin = 0) {
    TBytes b;
    // A map length of 0 also sets the entry size to 0, so true-colour and greyscale cases carry no
    // map bytes; any nonzero length gets 24-bit entries.
    b.U8(idLength).U8(type == 1 || type == 9 ? 1 : 0).U8(type).U16(0).U16(mapLength).U8(mapLength ? 24 : 0);
    b.U16(xOrigin).U16(yOrigin).U16(width).U16(height).U8(depth).U8(descriptor);
    return b;
}

// 32-byte glyph mask with the given character codes present.
std::string GlyphMask(std::initializer_list<int> codes) {
    std::string mask(32, '\0');
    // Code c sets bit 0x80 >> (c % 8) of byte c / 8, so 'A' (65) sets 0x40 in byte 8 and '!' (33)
    // sets 0x40 in byte 4.
    for (int c : codes) mask[c / 8] = static_cast<char>(mask[c / 8] | (0x80 >> (c % 8)));
    return mask;
}

// Reverses the order of whole rows, turning top-down rows into the stored order of a bottom-up
// file; for width 2, rows {a, b}, {c, d} become {c, d}, {a, b}.
std::vector<TPx> SwapRows(const std::vector<TPx>& px, int width) {
    std::vector<TPx> out;
    // The post-decrement test starts at the row count and visits rows count-1 down to 0 without
    // unsigned wrap-around.
    for (size_t row = px.size() / width; row-- > 0;)
        out.insert(out.end(), px.begin() + row * width, px.begin() + (row + 1) * width);
    return out;
}

// One decoding case; ExpectDecodes always makes the picture two rows high, so Data must hold 2 *
// Width pixels in the form Type and Depth call for.
struct TGACase {
    const char* Name;
    // Attributes fills the low descriptor bits; for 16-bit pixels, 0 gives 5-6-5 decoding and 1
    // gives 1-5-5-5 decoding, as the expected values show.
    int Type, Width, Depth, Attributes, MapLength;
    std::string Map;     // colour map bytes
    std::string Data;    // pixel data, stored rows in order
    // Components follow the stored byte order, so the 16-bit word with only its top five bits set
    // (bytes 00 F8) gives {0, 0, 0xF8}.
    std::vector<TPx> Expected;  // picture rows when the first stored row is the top row
};

const std::vector<TGACase>& Cases() {
    // Expected values trace as follows: a 32-bit pixel drops its fourth byte, index 2 in the
    // colour-mapped case picks map bytes 7, 8, 9, and in the packed cases 0x83 is a run of four
    // copies of the next pixel, while 0x01 is a raw packet of the next two.
    static const std::vector<TGACase> cases = {
        {"true colour 24", 2, 2, 24, 0, 0, "", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C",
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
        {"true colour 32", 2, 2, 32, 0, 0, "",
         std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF\x07\x08\x09\x80\x0A\x0B\x0C\x00", 16),
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
        {"true colour 16 5-6-5", 2, 2, 16, 0, 0, "", std::string("\x00\xF8\xE0\x07\x1F\x00\xFF\xFF", 8),
         {{0, 0, 0xF8}, {0, 0xFC, 0}, {0xF8, 0, 0}, {0xF8, 0xFC, 0xF8}}},
        {"true colour 16 1-5-5-5", 2, 2, 16, 1, 0, "", std::string("\x00\x7C\xE0\x03\x1F\x00\xFF\xFF", 8),
         {{0, 0, 0xF8}, {0, 0xF8, 0}, {0xF8, 0, 0}, {0xF8, 0xF8, 0xF8}}},
        {"greyscale", 3, 2, 8, 0, 0, "", "\x10\x20\x30\xFF", {{16, 16, 16}, {32, 32, 32}, {48, 48, 48}, {255, 255, 255}}},
        {"colour-mapped", 1, 2, 8, 0, 3, "\x01\x02\x03\x04\x05\x06\x07\x08\x09", std::string("\x02\x00\x01\x02", 4),
         {{7, 8, 9}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        // Run-length forms: a run of four crosses the first row end, then a raw packet of two.
        {"run-length true colour", 10, 3, 24, 0, 0, "", "\x83\x01\x02\x03\x01\x04\x05\x06\x07\x08\x09",
         {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"run-length colour-mapped", 9, 3, 8, 0, 2, "\x01\x02\x03\x04\x05\x06", std::string("\x83\x00\x01\x01\x00", 5),
         {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
        {"run-length greyscale", 11, 3, 8, 0, 0, "", "\x83\x10\x01\x20\x30",
         {{16, 16, 16}, {16, 16, 16}, {16, 16, 16}, {16, 16, 16}, {32, 32, 32}, {48, 48, 48}}},
    };
    return cases;
}

// Run-length true colour as paint programs write it: 32-bit pixels with
// alpha (attribute bits 8) and 16-bit pixels. A run of four crosses the
// first row end, then a raw packet of two.
const std::vector<TGACase>& RunLengthDepthCases() {
    // These 16-bit runs decode like the plain 16-bit cases; in the 1-5-5-5 form the last word
    // 0x801F has its top bit set, and that bit leaves the colour {0xF8, 0, 0} unchanged.
    static const std::vector<TGACase> cases = {
        {"run-length true colour 32", 10, 3, 32, 8, 0, "",
         std::string("\x83\x01\x02\x03\xFF\x01\x04\x05\x06\x80\x07\x08\x09\x00", 14),
         {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"run-length true colour 16 5-6-5", 10, 3, 16, 0, 0, "", std::string("\x83\x00\xF8\x01\xE0\x07\x1F\x00", 8),
         {{0, 0, 0xF8}, {0, 0, 0xF8}, {0, 0, 0xF8}, {0, 0, 0xF8}, {0, 0xFC, 0}, {0xF8, 0, 0}}},
        {"run-length true colour 16 1-5-5-5", 10, 3, 16, 1, 0, "", std::string("\x83\x00\x7C\x01\xE0\x03\x1F\x80", 8),
         {{0, 0, 0xF8}, {0, 0, 0xF8}, {0, 0, 0xF8}, {0, 0, 0xF8}, {0, 0xF8, 0}, {0xF8, 0, 0}}},
    };
    return cases;
}

// Reverses the pixels inside each row, giving the picture that results when stored rows run right
// to left (descriptor bit 4).
std::vector<TPx> MirrorRows(const std::vector<TPx>& px, int width) {
    std::vector<TPx> out(px);
    for (size_t row = 0; row < px.size() / width; ++row)
        std::reverse(out.begin() + row * width, out.begin() + (row + 1) * width);
    return out;
}

// Reads the case in both row orders (descriptor bit 5), with the further
// descriptor bits given, and compares with the expected picture.
void ExpectDecodes(const TGACase& c, int moreDescriptorBits, bool mirrored) {
    // Only the descriptor changes between passes; a bottom-up file stores the bottom row first, so
    // the expected top-down rows are swapped before comparing.
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(std::string(c.Name) + (topDown ? " top-down" : " bottom-up"));
        TBytes file = TGAHeader(0, c.Type, c.MapLength, c.Width, 2, c.Depth,
                                c.Attributes | moreDescriptorBits | (topDown ? 0x20 : 0));
        file.Str(c.Map).Str(c.Data);
        TRawPicture pic = ReadTGABytes(file.S);
        EXPECT_EQ(pic.Width, c.Width);
        EXPECT_EQ(pic.Height, 2);
        // No ID bytes are written, so InfoKind must be 0.
        EXPECT_EQ(pic.InfoKind, 0);
        const std::vector<TPx> expected = mirrored ? MirrorRows(c.Expected, c.Width) : c.Expected;
        EXPECT_EQ(PixelsOf(pic), topDown ? expected : SwapRows(expected, c.Width));
    }
}

}  // namespace

TEST(RawPictureTGATest, EveryTypeDecodesExactPixelsInBothRowOrders) {
    for (const auto& c : Cases()) ExpectDecodes(c, 0, false);
}

TEST(RawPictureTGATest, RunLengthPixelsOf32And16BitsDecodeExactPixels) {
    for (const auto& c : RunLengthDepthCases()) ExpectDecodes(c, 0, false);
}

// Descriptor bit 4: each stored row runs from right to left.
TEST(RawPictureTGATest, RowsStoredRightToLeftAreMirroredForEveryType) {
    // Bit 0x10 is added to each case's own attribute bits, and the expected rows are mirrored
    // before any row-order swap.
    for (const auto* cases : {&Cases(), &RunLengthDepthCases()})
        for (const auto& c : *cases) ExpectDecodes(c, 0x10, true);
}

// Colour maps as the format defines them: entry k is index first + k,
// entries of 15, 16, 24 or 32 bits, and a map in a true-colour or greyscale
// file is passed over.
TEST(RawPictureTGATest, ColourMapsHonourFirstIndexEntrySizeAndPresence) {
    // Builds a one-row, top-down header with every colour-map field under control, unlike
    // TGAHeader, which fixes the first index at 0 and entries at 24 bits.
    auto header = [](int type, int mapType, int first, int length, int entrySize, int width, int depth) {
        return TBytes().U8(0).U8(mapType).U8(type).U16(first).U16(length).U8(entrySize).U16(0).U16(0).U16(width).U16(1)
            .U8(depth).U8(0x20);
    };
    struct Case {
        const char* Name;
        std::string File;
        std::vector<TPx> Expected;
    };
    // Indices outside first..first+length-1 decode black: with first 2 and length 2, index 0 gives
    // {0, 0, 0}, and with first 255 the second entry would be index 256, so index 0 again decodes
    // black. The 15-bit entry 0x0421 holds 1 in each five-bit field, which scales to 8, and bit 15
    // of 0x83E0 is ignored. The skip cases fill the map with 9s, so a misread map would show in
    // the pixels.
    const std::vector<Case> cases = {
        {"first index 2", header(1, 1, 2, 2, 24, 3, 8).Raw({1, 2, 3, 4, 5, 6}).Raw({2, 3, 0}).S, {{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}},
        {"first index 255, entry 256 dropped", header(1, 1, 255, 2, 24, 2, 8).Raw({1, 2, 3, 4, 5, 6}).Raw({255, 0}).S,
         {{1, 2, 3}, {0, 0, 0}}},
        {"16-bit entries", header(1, 1, 0, 3, 16, 3, 8).U16(0x7C00).U16(0x83E0).U16(0x001F).Raw({0, 1, 2}).S,
         {{0, 0, 0xF8}, {0, 0xF8, 0}, {0xF8, 0, 0}}},
        {"15-bit entries", header(1, 1, 0, 2, 15, 2, 8).U16(0x7FFF).U16(0x0421).Raw({1, 0}).S, {{8, 8, 8}, {0xF8, 0xF8, 0xF8}}},
        {"32-bit entries", header(1, 1, 0, 2, 32, 2, 8).Raw({1, 2, 3, 0xFF, 4, 5, 6, 0x00}).Raw({1, 0}).S, {{4, 5, 6}, {1, 2, 3}}},
        {"run-length, first index 1, 32-bit entries", header(9, 1, 1, 2, 32, 3, 8).Raw({1, 2, 3, 0xFF, 4, 5, 6, 0x00}).Raw({0x81, 2, 0, 1}).S,
         {{4, 5, 6}, {4, 5, 6}, {1, 2, 3}}},
        {"true colour 24 skips a 24-bit map", header(2, 1, 0, 2, 24, 1, 24).Raw({9, 9, 9, 9, 9, 9}).Raw({1, 2, 3}).S, {{1, 2, 3}}},
        {"true colour 32 skips a 32-bit map", header(2, 1, 5, 1, 32, 1, 32).Raw({9, 9, 9, 9}).Raw({1, 2, 3, 4}).S, {{1, 2, 3}}},
        {"greyscale skips a 16-bit map", header(3, 1, 0, 2, 16, 2, 8).Raw({9, 9, 9, 9}).Raw({7, 8}).S, {{7, 7, 7}, {8, 8, 8}}},
        {"run-length true colour skips a map", header(10, 1, 0, 1, 24, 2, 24).Raw({9, 9, 9}).Raw({0x81, 1, 2, 3}).S, {{1, 2, 3}, {1, 2, 3}}},
        {"run-length greyscale skips a map", header(11, 1, 0, 1, 24, 2, 8).Raw({9, 9, 9}).Raw({0x81, 7}).S, {{7, 7, 7}, {7, 7, 7}}},
        {"no map without colour-map type 1", header(2, 0, 0, 1, 24, 1, 24).Raw({1, 2, 3}).S, {{1, 2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawPicture pic = ReadTGABytes(c.File);
        EXPECT_EQ(PixelsOf(pic), c.Expected);
    }
}

TEST(RawPictureTGATest, ColourMapWithFirstIndexGoesToItsPlaceInCurrentPalette) {
    // CurrentPalette is shared state, so it is saved and restored; entry k occupies bytes 3k to 3k
    // + 2.
    const TPalette saved = CurrentPalette;
    // Map type 1, first index 2, one 16-bit entry and a 1 x 1 picture of depth 8; the entry 0x7C00
    // and pixel index 2 are appended next.
    TBytes file = TBytes().U8(0).U8(1).U8(1).U16(2).U16(1).U8(16).U16(0).U16(0).U16(1).U16(1).U8(8).U8(0x20);
    // Passing true copies the map into CurrentPalette, so the red-only entry lands at index 2 as
    // bytes 0, 0, 0xF8 and the rest of the palette stays as it was.
    ReadTGABytes(file.U16(0x7C00).U8(2).S, true);
    TPalette expected = saved;
    expected[6] = 0;
    expected[7] = 0;
    expected[8] = 0xF8;
    EXPECT_EQ(CurrentPalette, expected);
    CurrentPalette = saved;
}

TEST(RawPictureTGATest, ColourMapGoesToCurrentPaletteOnlyWhenAsked) {
    const TPalette saved = CurrentPalette;
    std::string file = TGAHeader(0, 1, 2, 1, 1, 8, 0x20).Str("\x11\x12\x13\x21\x22\x23").U8(1).S;
    // With false, the palette must not change at all.
    ReadTGABytes(file, false);
    EXPECT_EQ(CurrentPalette, saved);
    ReadTGABytes(file, true);
    // The two 24-bit entries fill bytes 0 to 5; byte 6, the start of entry 2, keeps its saved
    // value, so only the map's own entries are written.
    EXPECT_EQ(std::string(CurrentPalette.begin(), CurrentPalette.begin() + 7), "\x11\x12\x13\x21\x22\x23" + std::string(1, char(saved[6])));
    CurrentPalette = saved;
}

TEST(RawPictureTGATest, InfoKindFollowsTheImageIdLength) {
    // Pairs of ID length and expected InfoKind: 0, 2 and 16 bytes map to kinds 0, 1 and 2, while
    // other lengths such as 1 and 5 give 255.
    const std::vector<std::pair<int, int>> kinds = {{0, 0}, {2, 1}, {16, 2}, {5, 255}, {1, 255}};
    for (auto [length, kind] : kinds) {
        SCOPED_TRACE(length);
        std::string id(static_cast<size_t>(length), '\x07');
        TRawPicture pic = ReadTGABytes(TGAHeader(length, 3, 0, 1, 1, 8, 0x20).Str(id).U8(9).S);
        EXPECT_EQ(pic.InfoKind, kind);
        EXPECT_EQ(std::string(pic.Info.begin(), pic.Info.end()), id);
        // The single pixel after the ID must still be found, which shows the ID bytes were skipped
        // whole.
        EXPECT_EQ(PixelOf(pic, 0, 0), (TPx{9, 9, 9}));
    }
}

// The glyph records follow the pixels; they must be found after plain and
// packed pixel data, from memory and from a file.
TEST(RawPictureTGATest, GlyphTableAfterThePixelsIsAppendedToInfo) {
    // The 32-byte mask marks two glyphs, and 16 record bytes follow the pixels, eight per marked
    // glyph; Info must end up as the mask followed by the records.
    const std::string mask = GlyphMask({'!', 'A'});
    const std::string records = TBytes().U16(0).U16(0).U16(9).U16(15).U16(10).U16(1).U16(20).U16(14).S;
    // The three files store the same two pixels as raw grey bytes, as a run packet 0x81 of two,
    // and as a raw packet 0x01 of two 24-bit pixels.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"greyscale", TGAHeader(32, 3, 0, 2, 1, 8, 0x20).Str(mask).Raw({5, 6}).Str(records).S},
        {"run-length greyscale", TGAHeader(32, 11, 0, 2, 1, 8, 0x20).Str(mask).Raw({0x81, 5}).Str(records).S},
        {"run-length true colour", TGAHeader(32, 10, 0, 2, 1, 24, 0).Str(mask).Raw({0x01, 5, 5, 5, 6, 6, 6}).Str(records).S},
    };
    for (const auto& [name, bytes] : files) {
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(name) + (fromFile ? " file" : " memory"));
            TRawPicture pic;
            if (fromFile) {
                // Writing to disk and reading back through TFileStream tests the stream path as
                // well as reading from bytes.
                WriteFileBytes(TestDir() + "glyphs.tga", bytes);
                TFileStream s(TestDir() + "glyphs.tga", TFileMode::OpenRead);
                ReadTGA(pic, s);
            } else {
                pic = ReadTGABytes(bytes);
            }
            // A 32-byte ID followed by glyph records gives InfoKind 3.
            EXPECT_EQ(pic.InfoKind, 3);
            EXPECT_EQ(std::string(pic.Info.begin(), pic.Info.end()), mask + records);
            EXPECT_EQ(pic.Width, 2);
        }
    }
}

// Packets that run beyond the last pixel are consumed whole and nothing is
// written outside the picture; what follows the packet is read as usual.
TEST(RawPictureTGATest, PacketsRunningPastThePictureStopAtItsEnd) {
    const std::string mask = GlyphMask({'A'});
    // One marked glyph means one eight-byte record after the pixels.
    const std::string record = TBytes().U16(1).U16(2).U16(3).U16(4).S;
    struct Case {
        const char* Name;
        int Type, Depth;
        std::string Packets;
        std::vector<TPx> Expected;
    };
    // Each picture is three pixels wide: raw header 4 announces five pixels, 0xFF a run of 128,
    // and header 5 six raw grey bytes. Only the first three pixels fit, and the rest of each
    // packet must be skipped for the record to be found.
    const std::vector<Case> cases = {
        {"true colour raw", 10, 24, TBytes().U8(4).Raw({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}).S, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
        {"true colour run", 10, 24, TBytes().Raw({0x81, 1, 1, 1, 0xFF, 9, 8, 7}).S, {{1, 1, 1}, {1, 1, 1}, {9, 8, 7}}},
        {"greyscale raw", 11, 8, TBytes().Raw({5, 1, 2, 3, 4, 5, 6}).S, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
        {"greyscale run", 11, 8, TBytes().Raw({0xFF, 7}).S, {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}},
    };
    for (const auto& c : cases) {
        for (int descriptor : {0x20, 0x00}) {
            SCOPED_TRACE(std::string(c.Name) + (descriptor ? " top-down" : " bottom-up"));
            TRawPicture pic = ReadTGABytes(TGAHeader(32, c.Type, 0, 3, 1, c.Depth, descriptor).Str(mask).Str(c.Packets).Str(record).S);
            EXPECT_EQ(PixelsOf(pic), c.Expected);
            // Info past the 32 mask bytes equals the record only if the packet bytes were consumed
            // in full.
            EXPECT_EQ(std::string(pic.Info.begin() + 32, pic.Info.end()), record);
        }
    }
}

TEST(RawPictureTGATest, VerticalFrameStripBecomesAHorizontalStrip) {
    // 2 x 7 picture, three frames of height 2 stacked; row 6 is dropped.
    TBytes file = TGAHeader(16, 2, 0, 2, 7, 24, 0x20);
    // Sixteen ID bytes give InfoKind 2; the first byte, 3, is the frame count, the value the next
    // test sets to 0 or 8 to get the frame-count message.
    file.Raw({3, 0x40, 5, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Pixel (x, y) stores {x + 1, y + 1, 100}, so the middle component records the source row.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 2; ++x) file.Raw({x + 1, y + 1, 100});
    TRawPicture pic = ReadTGABytes(file.S);
    ASSERT_EQ(pic.Width, 6);
    ASSERT_EQ(pic.Height, 2);
    EXPECT_EQ(pic.InfoKind, 2);
    EXPECT_EQ(pic.Info.size(), 16u);
    // Frame f goes to columns 2f and 2f + 1 and takes source rows 2f and 2f + 1; for example frame
    // 2, row 1 comes from source row 5, so its middle component is 6.
    for (int frame = 0; frame < 3; ++frame)
        for (int j = 0; j < 2; ++j)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelOf(pic, frame * 2 + x, j), (TPx{x + 1, frame * 2 + j + 1, 100}));
}

TEST(RawPictureTGATest, VerticalStripWithoutUsableFrameCountIsLeftAsRead) {
    // Neither 0 nor 8 frames is accepted for these seven rows; after the message the picture keeps
    // its 2 x 7 size.
    for (int frames : {0, 8}) {
        SCOPED_TRACE(frames);
        TBytes file = TGAHeader(16, 3, 0, 2, 7, 8, 0x20);
        // Zeros(14) supplies the 2 x 7 greyscale pixels.
        file.Raw({frames, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Zeros(14);
        TRawPicture pic;
        std::string out = CaptureOutput([&] { pic = ReadTGABytes(file.S); });
        EXPECT_EQ(out, "RTGA: Invalid frame count!\n");
        EXPECT_EQ(pic.Width, 2);
        EXPECT_EQ(pic.Height, 7);
    }
}

TEST(RawPictureTGATest, MessagesGoToStandardOutput) {
    const std::string mask = GlyphMask({'A'});
    struct Case {
        const char* Name;
        std::string File;
        std::string Output;
        size_t InfoSize;  // 32 when reading stopped before the glyph table
        std::vector<TPx> Pixels;
    };
    // Every file has a 32-byte ID and eight trailing zero bytes. When the reader carries on past
    // an unsupported type or the origin warning, those bytes become one glyph record and Info
    // grows to 40. On an illegal descriptor or pixel size it stops, so Info stays at 32 and the
    // pixel stays black. A nonzero x origin is reported, but the pixel still decodes.
    const std::vector<Case> cases = {
        {"type 0", TGAHeader(32, 0, 0, 1, 1, 24, 0).Str(mask).Zeros(8).S, "RTGA: No image data included in file!\n", 40, {{0, 0, 0}}},
        {"type 32", TGAHeader(32, 32, 0, 1, 1, 24, 0).Str(mask).Zeros(8).S, "RTGA: Compressed images are not supported!\n", 40, {{0, 0, 0}}},
        {"type 33", TGAHeader(32, 33, 0, 1, 1, 24, 0).Str(mask).Zeros(8).S, "RTGA: Compressed images are not supported!\n", 40, {{0, 0, 0}}},
        {"type 5", TGAHeader(32, 5, 0, 1, 1, 24, 0).Str(mask).Zeros(8).S, "RTGA: Unkown image type!\n", 40, {{0, 0, 0}}},
        {"origin", TGAHeader(32, 2, 0, 1, 1, 24, 0x20, 1, 0).Str(mask).Raw({1, 2, 3}).Zeros(8).S, "RTGA: Ignoring Origin settings!\n", 40, {{1, 2, 3}}},
        {"16-bit attribute bits 2", TGAHeader(32, 2, 0, 1, 1, 16, 0x22).Str(mask).Raw({0xFF, 0xFF}).Zeros(8).S,
         "RTGA: Illegal Image Descriptor Byte!\n", 32, {{0, 0, 0}}},
        {"run-length 16-bit attribute bits 2", TGAHeader(32, 10, 0, 1, 1, 16, 0x22).Str(mask).Raw({0x80, 0xFF, 0xFF}).Zeros(8).S,
         "RTGA: Illegal Image Descriptor Byte!\n", 32, {{0, 0, 0}}},
        {"true colour 8 bits", TGAHeader(32, 2, 0, 1, 1, 8, 0x20).Str(mask).Raw({1}).Zeros(8).S, "RTGA: Illegal Image Pixel Size!\n", 32, {{0, 0, 0}}},
        {"greyscale 16 bits", TGAHeader(32, 3, 0, 1, 1, 16, 0x20).Str(mask).Raw({1, 1}).Zeros(8).S, "Illegal Image Pixel Size!\n", 32, {{0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawPicture pic;
        EXPECT_EQ(CaptureOutput([&] { pic = ReadTGABytes(c.File); }), c.Output);
        EXPECT_EQ(pic.Info.size(), c.InfoSize);
        EXPECT_EQ(PixelsOf(pic), c.Pixels);
    }
}

TEST(RawPictureTGATest, ImpossibleSizesAndColourMapsAreRefusedAndLeaveThePictureEmpty) {
    struct Case {
        const char* Name;
        std::string File;
        std::string Output;
    };
    // A colour map above 256 entries is refused even though Zeros supplies at least three bytes
    // per entry. 65535 x 65535 pixels cannot fit in the bytes given. Even without pixel data, a
    // blank picture beyond 2^20 pixels is refused, so 8192 x 8192 and 1023 x 2730 both fail.
    const std::vector<Case> cases = {
        {"colour map of 300 entries", TGAHeader(0, 1, 300, 1, 1, 8, 0).Zeros(901).S, "RTGA: Colour map too large!\n"},
        {"run-length colour map of 257", TGAHeader(0, 9, 257, 1, 1, 8, 0).Zeros(773).S, "RTGA: Colour map too large!\n"},
        {"65535 x 65535 true colour", TGAHeader(0, 2, 0, 65535, 65535, 24, 0).Zeros(30).S, "RTGA: Image size exceeds the file!\n"},
        {"65535 x 65535 run-length", TGAHeader(0, 10, 0, 65535, 65535, 24, 0).Raw({0xFF, 1, 2, 3}).S, "RTGA: Image size exceeds the file!\n"},
        {"65535 x 65535 no data", TGAHeader(0, 0, 0, 65535, 65535, 24, 0).S, "RTGA: Image size exceeds the file!\n"},
        // Blank pictures stay within 2^20 pixels.
        {"8192 x 8192 no data", TGAHeader(0, 0, 0, 8192, 8192, 24, 0).S, "RTGA: Image size exceeds the file!\n"},
        {"1023 x 2730 no data", TGAHeader(0, 0, 0, 1023, 2730, 24, 0).S, "RTGA: Image size exceeds the file!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starting from a filled 2 x 2 picture shows that a refused read clears width, height,
        // pixels and Info instead of leaving the old content.
        TRawPicture pic = Pattern(2, 2);
        TMemoryStream s(c.File);
        EXPECT_EQ(CaptureOutput([&] { ReadTGA(pic, s); }), c.Output);
        EXPECT_EQ(pic.Width, 0);
        EXPECT_EQ(pic.Height, 0);
        EXPECT_EQ(pic.Pixels, nullptr);
        EXPECT_TRUE(pic.Info.empty());
    }
}

TEST(RawPictureTGATest, BlankPicturesUpToTheirLimit) {
    TRawPicture pic;
    // 1024 x 1024 is exactly 2^20 pixels, the largest blank picture accepted; the type-0 message
    // is still printed.
    TMemoryStream s(TGAHeader(0, 0, 0, 1024, 1024, 24, 0).S);
    EXPECT_EQ(CaptureOutput([&] { ReadTGA(pic, s); }), "RTGA: No image data included in file!\n");
    EXPECT_EQ(pic.Width, 1024);
    EXPECT_EQ(pic.Height, 1024);
}

TEST(RawPictureTGATest, WriterRoundTripsEveryTypeAndRowOrder) {
    // The colour picture carries a two-byte ID of kind 1, which must survive the round trip; the
    // grey picture is used for the greyscale types, which keep one value per pixel.
    TRawPicture colour = Pattern(5, 3);
    colour.InfoKind = 1;
    colour.Info = {4, 0x40};
    TRawPicture grey(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) SetPixel(grey, x, y, {x * 40 + y, x * 40 + y, x * 40 + y});
    // A row with runs and raw stretches for the packed forms.
    for (int x = 0; x < 3; ++x) {
        SetPixel(colour, x, 1, {9, 9, 9});
        SetPixel(grey, x, 1, {9, 9, 9});
    }
    // Types 1 and 9 are colour-mapped, 2 and 10 true colour, and 3 and 11 greyscale, with the
    // second of each pair run-length packed.
    for (int type : {1, 2, 3, 9, 10, 11}) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(std::to_string(type) + (topDown ? " top-down" : " bottom-up"));
            const TRawPicture& source = (type == 3 || type == 11) ? grey : colour;
            TMemoryStream s;
            ASSERT_TRUE(WriteTGA(s, source, static_cast<uint8_t>(type), topDown));
            s.SetPosition(0);
            TRawPicture back;
            ReadTGA(back, s);
            EXPECT_EQ(back.Width, 5);
            EXPECT_EQ(back.Height, 3);
            EXPECT_EQ(PixelsOf(back), PixelsOf(source));
            EXPECT_EQ(back.InfoKind, source.InfoKind);
            EXPECT_EQ(back.Info, source.Info);
            // The reader must stop exactly at the stream's end, so nothing the writer produced is
            // left unread.
            EXPECT_EQ(s.Position(), s.Size());
        }
    }
}

TEST(RawPictureTGATest, WriterKeepsGlyphTableAndPacksRuns) {
    // One row of 100 equal grey pixels fits in a single packet, since a run header such as 0xFF
    // covers up to 128 pixels.
    TRawPicture font(100, 1);
    for (int x = 0; x < 100; ++x) SetPixel(font, x, 0, {200, 200, 200});
    font.InfoKind = 3;
    std::string mask = GlyphMask({'!', 'A'});
    font.Info.assign(mask.begin(), mask.end());
    // Sixteen record bytes, one eight-byte record for each of the two marked glyphs.
    for (int v : {0, 0, 9, 0, 10, 0, 0, 0, 10, 0, 0, 0, 99, 0, 0, 0}) font.Info.push_back(static_cast<uint8_t>(v));
    for (int type : {3, 10, 11}) {
        SCOPED_TRACE(type);
        TMemoryStream s;
        ASSERT_TRUE(WriteTGA(s, font, static_cast<uint8_t>(type)));
        // Header, mask, one run packet for the row, 16 glyph bytes.
        if (type != 3) {
            // 18 header bytes, 32 mask bytes, the packet (one header byte plus a 3-byte pixel for
            // type 10 or a 1-byte grey value for type 11) and 16 record bytes.
            EXPECT_EQ(s.Size(), 18 + 32 + (type == 10 ? 4 : 2) + 16);
        }
        s.SetPosition(0);
        TRawPicture back;
        ReadTGA(back, s);
        EXPECT_EQ(back.Info, font.Info);
        EXPECT_EQ(PixelsOf(back), PixelsOf(font));
    }
}

TEST(RawPictureTGATest, WriterRefusesWhatTheFormatCannotHold) {
    TRawPicture many(300, 1);
    // Each x gives a distinct colour, so 300 colours exceed a 256-entry map.
    for (int x = 0; x < 300; ++x) SetPixel(many, x, 0, {x & 0xFF, x >> 8, 1});
    TRawPicture longId = Pattern(1, 1);
    longId.InfoKind = 255;
    // 256 ID bytes cannot be described by the one-byte ID length, whose maximum is 255.
    longId.Info.assign(256, 1);
    struct Case {
        const char* Name;
        const TRawPicture* Picture;
        int Type;
    };
    TRawPicture small = Pattern(2, 2);
    for (const Case& c : {Case{"300 colours mapped", &many, 1}, Case{"300 colours run-length mapped", &many, 9},
                          Case{"ID of 256 bytes", &longId, 2}, Case{"type 5", &small, 5}}) {
        SCOPED_TRACE(c.Name);
        TMemoryStream s;
        EXPECT_FALSE(WriteTGA(s, *c.Picture, static_cast<uint8_t>(c.Type)));
        // A refused write must leave the stream empty.
        EXPECT_EQ(s.Size(), 0);
    }
}

// Files larger than the reader's block buffer, with rows both shorter and
// longer than a block, read from disk exactly as from memory, and the glyph
// records after the pixels are still found.
TEST(RawPictureTGATest, LargeFilesReadFromDiskAcrossBufferBlocks) {
    const std::string mask = GlyphMask({'Q'});
    // A square picture and a 30000-pixel-wide, three-row one give rows both shorter and longer
    // than a buffer block.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{300, 300}, {30000, 3}}) {
        TRawPicture source(w, h);
        uint32_t seed = 7;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A fixed-seed linear congruential generator makes the noise repeat from run to
                // run; its top byte is the grey value.
                seed = seed * 1103515245u + 12345u;
                // Groups of five columns where (x / 5 + y) is a multiple of 3 are all 40, which
                // gives runs for the packed types.
                const int v = (x / 5 + y) % 3 == 0 ? 40 : static_cast<int>(seed >> 24);  // runs and noise
                SetPixel(source, x, y, {v, v, v});
            }
        source.InfoKind = 3;
        source.Info.assign(mask.begin(), mask.end());
        for (int b : {1, 0, 2, 0, 3, 0, 4, 0}) source.Info.push_back(static_cast<uint8_t>(b));
        for (int type : {2, 3, 10, 11}) {
            for (bool topDown : {true, false}) {
                SCOPED_TRACE(std::to_string(w) + " type " + std::to_string(type) + (topDown ? " top-down" : " bottom-up"));
                const std::string name = TestDir() + "large.tga";
                ASSERT_TRUE(WriteTGAFile(name, source, static_cast<uint8_t>(type), topDown));
                TFileStream s(name, TFileMode::OpenRead);
                TRawPicture back;
                ReadTGA(back, s);
                // EXPECT_TRUE keeps a failure from printing two very long pixel vectors.
                EXPECT_TRUE(PixelsOf(back) == PixelsOf(source));
                EXPECT_EQ(back.Info, source.Info);
                EXPECT_EQ(s.Position(), s.Size());
            }
        }
    }
}

// Pictures read in rows are not zero-filled first: whatever a short file
// does not deliver (the rest of a row, a partial pixel, the rows after it)
// must still come out black, in both row orders.
TEST(RawPictureTGATest, ShortRowDataLeavesExactlyTheMissingPixelsBlack) {
    for (const auto& c : Cases()) {
        if (c.Type != 1 && c.Type != 2 && c.Type != 3) continue;
        // Bytes per stored pixel: depth / 8 for true colour, and one index or grey byte otherwise.
        const size_t bytesPerPixel = c.Type == 2 ? static_cast<size_t>(c.Depth / 8) : 1;
        for (bool topDown : {true, false})
            for (size_t cut = 0; cut < c.Data.size(); ++cut) {
                SCOPED_TRACE(std::string(c.Name) + (topDown ? " top-down, " : " bottom-up, ") + std::to_string(cut));
                TBytes file = TGAHeader(0, c.Type, c.MapLength, c.Width, 2, c.Depth, c.Attributes | (topDown ? 0x20 : 0));
                file.Str(c.Map).Str(c.Data.substr(0, cut));
                std::vector<TPx> stored = c.Expected;
                // A cut inside a pixel also blackens that pixel: for 24-bit data, cut 5 gives 5 /
                // 3 = 1, so pixel 0 stays and pixels 1 to 3 are black.
                for (size_t i = cut / bytesPerPixel; i < stored.size(); ++i) stored[i] = TPx{0, 0, 0};
                TRawPicture pic = ReadTGABytes(file.S);
                EXPECT_EQ(PixelsOf(pic), topDown ? stored : SwapRows(stored, c.Width));
            }
    }
}
