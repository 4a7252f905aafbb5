/*
 * Tests for TISBInterpreter: each program is built with TISBWriter as bytes in memory, loaded
 * through a stream, run, and judged by the returned image and by what the interpreter keeps
 * afterwards. The checked state is the palette, the image slots, the point list and the Work
 * counter, together with the warnings that TLogCapture collects. The helpers in the anonymous
 * namespace build files, run them, and turn images into vectors, sets or text so that whole
 * pictures compare in one expectation. The cases cover headers, every opcode, clipping, line
 * stepping through TLineSteps, cut and random programs, and the size and work limits.
 */
#include <gtest/gtest.h>


#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "common/TestSupport.h"
#include "core/Exceptions.h"
#include "core/Random.h"
#include "core/Streams.h"
#include "graphics/ImageUnit.h"
#include "starmap/ISBInterpreterUnit.h"
#include "starmap/ISBWriterUnit.h"

namespace {

using TPixelSet = std::set<std::pair<int, int>>;

// Prefix of every warning logged during Run; warnings logged by Load carry their own prefix, which
// is spelled out in BadHeadersLoadNothing.
const std::string RunTagW = "[ISBInterpreterUnit, TISBInterpreter.Run] ";

// An ISB file: the header, the body's opcodes, and 255 unless left out.
std::string Isb(uint16_t w, uint16_t h, const std::function<void(TISBWriter&)>& body, bool end = true) {
    // The writer appends to this stream, so the returned string holds the header followed by the
    // body's opcodes in the order the body wrote them.
    TMemoryStream stream;
    TISBWriter writer(stream);
    writer.Header(w, h);
    body(writer);
    // Leaving out the end byte lets tests build programs that run to their last byte, or that have
    // extra bytes appended by hand afterwards.
    if (end) writer.End();
    return stream.AsString();
}

// Taking the interpreter by reference lets a test inspect its palette, slots and points after the
// run, or run a second program on the same object.
std::unique_ptr<TImage> RunIsb(TISBInterpreter& isb, const std::string& file) {
    TMemoryStream stream(file);
    isb.Load(stream);
    return isb.Run();
}

std::unique_ptr<TImage> RunIsb(const std::string& file) {
    TISBInterpreter isb;
    return RunIsb(isb, file);
}

// Expected colours go through the image's own MapRGB, so the tests do not depend on the image's
// pixel layout.
uint32_t Map(const TImage& image, uint8_t r, uint8_t g, uint8_t b) {
    return image.MapRGB(r, g, b);
}

// Every pixel as raw values, row by row.
std::vector<uint32_t> Pixels(const TImage& image) {
    // Row-major order, so two images of the same size compare equal exactly when every pixel
    // matches.
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) out.push_back(image.GetPixel(x, y));
    return out;
}

// Positions of the pixels that are not black.
TPixelSet Lit(const TImage& image) {
    // Only the exact value 0 counts as unlit, so any colour written, even a dark one, shows up in
    // the set.
    TPixelSet out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.GetPixel(x, y) != 0) out.insert({x, y});
    return out;
}

// The pixels of a picture as text, one character per pixel: '.' black,
// and for other pixels the character given for their colour ('?' unknown).
std::string Picture(const TImage& image, const std::vector<std::pair<uint32_t, char>>& legend) {
    std::string out;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t v = image.GetPixel(x, y);
            // If several legend entries match, the last one wins; a non-zero colour missing from
            // the legend prints '?' and makes the text comparison fail visibly.
            char c = v == 0 ? '.' : '?';
            for (const auto& [value, ch] : legend)
                if (v == value) c = ch;
            out += c;
        }
        out += '\n';
    }
    return out;
}

// A white, fully opaque 1 x 1 stamp in slot 0.
void OnePixelStamp(TISBWriter& w) { w.SubImageRaw(0, 1, 1, {0xFFFFFFFF}); }

}  // namespace

// Width and Height of -1 and a null Program mean that no header has been loaded; palette entries
// start as opaque black and every slot starts empty.
TEST(ISBInterpreterTest, CreateGivesTheInitialState) {
    TISBInterpreter isb;
    EXPECT_EQ(isb.Width, -1);
    EXPECT_EQ(isb.Height, -1);
    EXPECT_EQ(isb.Program, nullptr);
    EXPECT_TRUE(isb.Points.empty());
    for (uint32_t entry : isb.Palette) ASSERT_EQ(entry, 0xFF000000u);
    for (const auto& slot : isb.Images) EXPECT_EQ(slot, nullptr);
}

TEST(ISBInterpreterTest, LoadReadsTheHeaderFromTheStreamPosition) {
    const std::string file = Isb(3, 2, [](TISBWriter& w) { w.Fill(0); });
    TMemoryStream stream("junk" + file);
    // The 4 junk bytes come before the file, so this shows that Load reads from the current
    // position of the stream and not from its start.
    stream.SetPosition(4);
    TISBInterpreter isb;
    isb.Load(stream);
    EXPECT_EQ(isb.Width, 3);
    EXPECT_EQ(isb.Height, 2);
    ASSERT_NE(isb.Program, nullptr);
    // The header is 8 bytes (4 of magic, then width and height as 16-bit values), so Program must
    // hold exactly the bytes that follow it.
    EXPECT_EQ(isb.Program->AsString(), file.substr(8));
}

// A wrong or short magic gives the first warning; a correct magic with fewer than 8 header bytes
// gives the truncation warning.
TEST(ISBInterpreterTest, BadHeadersLoadNothing) {
    const struct {
        std::string Bytes;
        std::string Warning;
    } cases[] = {
        {"", "Not an ISB file!"},
        {"ISB", "Not an ISB file!"},
        {"ISB1\x04\x00\x04\x00\xFF", "Not an ISB file!"},
        {"isb0\x04\x00\x04\x00\xFF", "Not an ISB file!"},
        {std::string("ISB0\x04\x00\x04", 7), "Truncated ISB header!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        TISBInterpreter isb;
        // A good file first: a bad one must drop it.
        TMemoryStream good(Isb(2, 2, [](TISBWriter&) {}));
        // A good file is loaded first so that the test proves a failed Load resets Width, Height
        // and Program instead of keeping the previous file.
        isb.Load(good);
        // The capture starts after the good load, so exactly one line, the bad load's warning, is
        // expected.
        TLogCapture cap;
        TMemoryStream stream(c.Bytes);
        isb.Load(stream);
        EXPECT_EQ(isb.Width, -1);
        EXPECT_EQ(isb.Height, -1);
        EXPECT_EQ(isb.Program, nullptr);
        EXPECT_EQ(cap.Lines(), std::vector<std::string>{"[ISBInterpreterUnit, TISBInterpreter.Load] " + c.Warning});
    }
}

TEST(ISBInterpreterTest, RunWithoutAProgramRaisesTheSurfaceError) {
    TISBInterpreter isb;
    // With no program loaded, Run raises an exception instead of returning an empty image.
    EXPECT_THROW(isb.Run(), ESurfaceError);
}

TEST(ISBInterpreterTest, LoadByNameGoesThroughTheStreamOpener) {
    const std::string name = TestDir() + "tiny.isb";
    WriteFileBytes(name, Isb(5, 4, [](TISBWriter& w) { w.FillRGB({0, 0, 255}); }));
    TISBInterpreter isb;
    isb.Load(name);
    EXPECT_EQ(isb.Width, 5);
    auto image = isb.Run();
    // Checking the bottom-right pixel (4, 3) shows that the fill covered the whole 5 x 4 picture.
    EXPECT_EQ(image->GetPixel(4, 3), Map(*image, 0, 0, 255));

    // A missing file is reported by an exception from the stream opener, not by a logged warning.
    EXPECT_THROW(isb.Load(TestDir() + "missing.isb"), EOpenStreamError);
}

TEST(ISBInterpreterTest, EndByteAloneGivesABlackPicture) {
    auto image = RunIsb(Isb(7, 3, [](TISBWriter&) {}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 7);
    EXPECT_EQ(image->Height(), 3);
    // The result carries no alpha even though palette entries start with a full alpha byte.
    EXPECT_FALSE(image->HasAlpha());
    EXPECT_TRUE(Lit(*image).empty());
}

TEST(ISBInterpreterTest, ProgramStopsAtEndByteOrAtItsEnd) {
    // Opcodes after 255 are not run; a program without 255 runs to its end;
    // 34-254 take no operands.
    auto afterEnd = RunIsb(Isb(2, 1, [](TISBWriter& w) {
        w.PixelRGB(0, 0, {255, 0, 0});
        w.End();
        w.PixelRGB(1, 0, {255, 0, 0});
    }));
    EXPECT_EQ(Lit(*afterEnd), (TPixelSet{{0, 0}}));

    auto noEnd = RunIsb(Isb(3, 1, [](TISBWriter& w) {
        // Opcodes 34, 200 and 254 are each a single byte: the PixelRGB calls after them would be
        // misread if these took any operands.
        w.Opcode(34);
        w.PixelRGB(0, 0, {255, 0, 0});
        w.Opcode(200);
        w.Opcode(254);
        w.PixelRGB(2, 0, {255, 0, 0});
    }, false));
    EXPECT_EQ(Lit(*noEnd), (TPixelSet{{0, 0}, {2, 0}}));
}

TEST(ISBInterpreterTest, PaletteEntriesFromRGBAndRaw) {
    TISBInterpreter isb;
    auto image = RunIsb(isb, Isb(1, 1, [](TISBWriter& w) {
        w.PaletteRGB(250, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}});
        // Raw entries are stored unchanged, alpha byte included, while RGB entries are stored as
        // the image's mapped value.
        w.PaletteRaw(3, {0x80FF0000, 0x12345678});
    }));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(isb.Palette[250 + i], Map(*image, uint8_t(1 + 3 * i), uint8_t(2 + 3 * i), uint8_t(3 + 3 * i)));
    EXPECT_EQ(isb.Palette[3], 0x80FF0000u);
    EXPECT_EQ(isb.Palette[4], 0x12345678u);
    // The untouched neighbours 2, 5 and 249 show that each opcode writes exactly its count of
    // entries, starting at its first index.
    EXPECT_EQ(isb.Palette[2], 0xFF000000u);
    EXPECT_EQ(isb.Palette[5], 0xFF000000u);
    EXPECT_EQ(isb.Palette[249], 0xFF000000u);
}

TEST(ISBInterpreterTest, PaletteEntriesPast255AreIgnored) {
    TISBInterpreter isb;
    TLogCapture cap;
    RunIsb(isb, Isb(1, 1, [](TISBWriter& w) {
        // Entries 254 and 255 are written and the other two fall past the end; the checked
        // warnings name the last index of each opcode: 254 + 4 - 1 = 257 and 255 + 255 - 1 = 509.
        w.PaletteRaw(254, {1, 2, 3, 4});
        w.PaletteRGB(255, std::vector<TISBColor>(255, TISBColor{9, 9, 9}));
    }));
    EXPECT_EQ(isb.Palette[254], 1u);
    EXPECT_NE(isb.Palette[255], 2u);  // overwritten by the second opcode
    // Entry 0 stays at its initial value, so out-of-range indices do not wrap around to the start
    // of the palette.
    EXPECT_EQ(isb.Palette[0], 0xFF000000u);
    EXPECT_TRUE(cap.Contains(RunTagW + "Palette index out of range! (257)"));
    EXPECT_TRUE(cap.Contains(RunTagW + "Palette index out of range! (509)"));
}

TEST(ISBInterpreterTest, PixelOpcodesWriteExactPixels) {
    TISBInterpreter isb;
    // Trace: the 3 x 2 block gives "rgr" over "g.g"; the keyed block at (3, 0) writes r, skips the
    // key value 2 at x 4, then writes r at x 5. The RGB block sets (4, 2) and (5, 2), and the
    // single pixels and point lists fill row 3 and the whites at (5, 1) and (3, 2).
    auto image = RunIsb(isb, Isb(6, 4, [](TISBWriter& w) {
        w.PaletteRGB(1, {{255, 0, 0}, {0, 255, 0}});  // 1 red, 2 green
        w.PixelBlock(0, 0, 3, 2, {1, 2, 1, 2, 0, 2});  // entry 0 was never set: black
        w.KeyedPixelBlock(3, 0, 3, 1, 2, {1, 2, 1});   // key 2 leaves the middle pixel
        w.PixelBlockRGB(4, 2, 2, 1, {{0, 0, 255}, {255, 255, 255}});
        w.Pixel(0, 3, 2);
        w.PixelRGB(1, 3, {0, 0, 255});
        w.Pixels(1, {{2, 3}, {3, 3}});
        w.PixelsRGB({255, 255, 255}, {{5, 1}, {3, 2}});
    }));
    const auto legend = std::vector<std::pair<uint32_t, char>>{{Map(*image, 255, 0, 0), 'r'},
                                                               {Map(*image, 0, 255, 0), 'g'},
                                                               {Map(*image, 0, 0, 255), 'b'},
                                                               {Map(*image, 255, 255, 255), 'w'}};
    EXPECT_EQ(Picture(*image, legend),
              "rgrr.r\n"
              "g.g..w\n"
              "...wbw\n"
              "gbrr..\n");
}

TEST(ISBInterpreterTest, PixelWritesOutsideThePictureAreDropped) {
    // On a 4 x 3 picture, (4, 0) and (0, 3) lie just outside, and 65535 coordinates must not wrap
    // to small values; only (3, 2) and (0, 0) remain.
    auto image = RunIsb(Isb(4, 3, [](TISBWriter& w) {
        w.PaletteRGB(1, {{255, 0, 0}});
        w.PixelBlock(3, 2, 3, 3, std::vector<uint8_t>(9, 1));     // only (3, 2) is inside
        w.KeyedPixelBlock(65535, 0, 2, 1, 0, {1, 1});              // far right: nothing
        w.PixelBlockRGB(2, 65535, 1, 2, {{255, 0, 0}, {255, 0, 0}});
        w.Pixel(4, 0, 1);
        w.PixelRGB(0, 3, {255, 0, 0});
        w.Pixels(1, {{65535, 65535}, {0, 0}});
        w.PixelsRGB({255, 0, 0}, {{100, 1}});
    }));
    EXPECT_EQ(Lit(*image), (TPixelSet{{3, 2}, {0, 0}}));
}

TEST(ISBInterpreterTest, FillsAndLinesIncludingClipping) {
    // Trace: the blue fill covers the red one; HLine and VLine take a start, a length and a
    // colour, so the white HLineRGB at (4, 4) with length 10 keeps only x 4 and 5. Later opcodes
    // overwrite earlier ones, for example the red rectangle over part of the green vertical line
    // at (0, 1..2) leaves x 0 green.
    auto image = RunIsb(Isb(6, 5, [](TISBWriter& w) {
        w.PaletteRGB(1, {{255, 0, 0}, {0, 255, 0}});
        w.Fill(1);
        w.FillRGB({0, 0, 255});                    // covers the red fill
        w.HLine(1, 0, 3, 2);                       // g at (1..3, 0)
        w.VLine(0, 1, 2, 2);                       // g at (0, 1..2)
        w.HLineRGB(4, 4, 10, {255, 255, 255});     // clipped at the right edge
        w.VLineRGB(5, 0, 2, {255, 255, 255});
        w.Rect(1, 1, 2, 2, 1);
        w.RectRGB(3, 1, 1, 1, {255, 255, 255});
        w.HLines(1, {{0, 3, 1}, {2, 3, 1}});
        w.HLinesRGB({0, 255, 0}, {{4, 2, 1}});
        w.VLines(2, {{5, 2, 2}});
        w.VLinesRGB({255, 255, 255}, {{3, 3, 1}});
        // Both this rectangle and the following line start outside the picture, so neither may
        // draw anything.
        w.RectRGB(65535, 0, 10, 10, {255, 255, 255});  // entirely outside: nothing
        w.HLine(0, 65535, 65535, 1);
    }));
    const auto legend = std::vector<std::pair<uint32_t, char>>{{Map(*image, 255, 0, 0), 'r'},
                                                               {Map(*image, 0, 255, 0), 'g'},
                                                               {Map(*image, 0, 0, 255), 'b'},
                                                               {Map(*image, 255, 255, 255), 'w'}};
    EXPECT_EQ(Picture(*image, legend),
              "bgggbw\n"
              "grrwbw\n"
              "grrbgg\n"
              "rbrwbg\n"
              "bbbbww\n");
}

TEST(ISBInterpreterTest, RectangleListOpcodes28And29AreTheSame) {
    const auto program = [](uint8_t opcode) {
        return Isb(8, 6, [opcode](TISBWriter& w) {
            w.PaletteRGB(7, {{10, 200, 30}});
            // Rectangles are x, y, width, height: 3 x 2 = 6 pixels, then 9 x 9 clipped to columns
            // 5..7 and rows 0..5 = 18, then 1, with no overlap.
            w.Rects(7, {{1, 1, 3, 2}, {5, 0, 9, 9}, {0, 5, 1, 1}}, opcode);
        });
    };
    auto a = RunIsb(program(28));
    auto b = RunIsb(program(29));
    EXPECT_EQ(Pixels(*a), Pixels(*b));
    // 6 + 18 + 1 = 25 lit pixels, as traced for the three rectangles above.
    EXPECT_EQ(Lit(*a).size(), 6u + 18u + 1u);
}

TEST(ISBInterpreterTest, SubImagesBlendWithTheirAlpha) {
    // Raw sub-image values are red, green, blue, alpha from the lowest byte.
    TISBInterpreter isb;
    auto image = RunIsb(isb, Isb(4, 2, [](TISBWriter& w) {
        w.FillRGB({0, 0, 200});
        w.PaletteRaw(1, {0xFF0000FF, 0x0000FF00});  // 1 opaque red, 2 transparent green
        // Sub-images built from palette entries keep each entry's alpha, so entry 2 is a fully
        // transparent pixel.
        w.SubImage(0, 2, 1, {1, 2});
        w.DrawImage(0, 0, 0);
        w.SubImageRGB(1, 1, 1, {{0, 255, 0}});       // RGB sub-images are opaque
        w.DrawImage(2, 0, 1);
        // The 1 x 2 raw stamp at (3, 0) has an opaque top pixel and a transparent bottom one, so
        // only (3, 0) changes and (3, 1) keeps the blue fill.
        w.SubImageRaw(2, 1, 2, {0xFFFFFFFF, 0x00FFFFFF});
        w.DrawImage(3, 0, 2);
    }));
    ASSERT_NE(isb.Images[0], nullptr);
    EXPECT_TRUE(isb.Images[0]->HasAlpha());
    // Inside a slot the pixel values use the image's own layout, not the raw operand layout, so
    // these constants differ from the ones written.
    EXPECT_EQ(isb.Images[0]->GetPixel(0, 0), 0xFFFF0000u);  // the image's own layout: red above green
    EXPECT_EQ(isb.Images[0]->GetPixel(1, 0), 0x0000FF00u);
    EXPECT_EQ(isb.Images[1]->GetPixel(0, 0), 0xFF00FF00u);

    auto rgb = [&](int x, int y) {
        const uint32_t p = image->GetPixel(x, y);
        return std::vector<int>{PixelRed(p), PixelGreen(p), PixelBlue(p)};
    };
    // The alpha blend scales by alpha / 256, so opaque is within one step.
    EXPECT_GE(rgb(0, 0)[0], 254);                              // opaque red covers the blue
    EXPECT_LE(rgb(0, 0)[2], 1);
    EXPECT_EQ(rgb(1, 0), (std::vector<int>{0, 0, 200}));       // alpha 0 leaves the picture
    EXPECT_GE(rgb(2, 0)[1], 254);
    EXPECT_EQ(rgb(3, 1), (std::vector<int>{0, 0, 200}));
    EXPECT_EQ(rgb(0, 1), (std::vector<int>{0, 0, 200}));       // outside every stamp
}

TEST(ISBInterpreterTest, SlotsAreReplacedAndFreed) {
    TISBInterpreter isb;
    TLogCapture cap;
    auto image = RunIsb(isb, Isb(3, 1, [](TISBWriter& w) {
        w.SubImageRaw(4, 2, 1, {0xFFFFFFFF, 0xFFFFFFFF});
        // Writing to an occupied slot replaces its image, which is why only (0, 0) is lit and not
        // (1, 0).
        w.SubImageRaw(4, 1, 1, {0xFFFFFFFF});  // replaces the 2 x 1 image
        w.DrawImage(0, 0, 4);
        w.SubImageRaw(5, 1, 1, {0xFFFFFFFF});
        w.FreeImage(5);
        w.FreeImage(5);                        // freeing an empty slot is harmless
        w.DrawImage(2, 0, 5);                  // empty: nothing drawn
    }));
    EXPECT_EQ(Lit(*image), (TPixelSet{{0, 0}}));
    EXPECT_EQ(isb.Images[4]->Width(), 1);
    EXPECT_EQ(isb.Images[5], nullptr);
    // Exactly one warning: the second FreeImage logs nothing, and only drawing from the empty slot
    // 5 does.
    EXPECT_EQ(cap.Lines(), std::vector<std::string>{RunTagW + "Empty slot! (5)"});
}

// StampLine takes two point indices and a slot. It stamps one position per step along the major
// axis and leaves out the end point when the coordinate grows, or the start point when it shrinks.
// The minor axis moves by (i * delta) / steps, truncated toward zero. For example (3, 2) -> (0, 0)
// uses i = 1..3, giving y = 2 + (-2 / 3) = 2, then 2 + (-4 / 3) = 1, then 0.
TEST(ISBInterpreterTest, StampingAlongLinesFollowsItsRounding) {
    const struct {
        TPoint From, To;
        TPixelSet Expected;
    } cases[] = {
        {{10, 5}, {13, 5}, {{10, 5}, {11, 5}, {12, 5}}},   // growing: first point in, last out
        {{13, 5}, {10, 5}, {{12, 5}, {11, 5}, {10, 5}}},   // shrinking: first out, last in
        {{0, 0}, {3, 2}, {{0, 0}, {1, 0}, {2, 1}}},         // minor axis truncates
        {{3, 2}, {0, 0}, {{2, 2}, {1, 1}, {0, 0}}},         // ... toward zero
        {{5, 0}, {4, 3}, {{5, 0}, {5, 1}, {5, 2}}},         // steep, growing
        {{4, 3}, {6, 0}, {{4, 2}, {5, 1}, {6, 0}}},         // steep, shrinking
        {{2, 2}, {4, 4}, {{2, 2}, {3, 3}}},                 // diagonal counts as steep
        {{7, 7}, {7, 7}, {}},                               // equal points: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.From.X) + "," + std::to_string(c.From.Y) + " -> " + std::to_string(c.To.X) +
                     "," + std::to_string(c.To.Y));
        auto image = RunIsb(Isb(16, 8, [&](TISBWriter& w) {
            OnePixelStamp(w);
            w.SetPoints({c.From, c.To});
            w.StampLine(0, 1, 0);
        }));
        // Equal points give zero steps, so the last case expects an empty set.
        EXPECT_EQ(Lit(*image), c.Expected);
    }
}

TEST(ISBInterpreterTest, LinesReachingFarOutsideDrawTheirPartInside) {
    // Every step of the line, walked in full: the stamp rectangles that
    // fall inside the picture are what must be lit.
    const auto reference = [](TPoint p1, TPoint p2, int sw, int sh, int tw, int th) {
        TPixelSet out;
        // The reference works in 64-bit so that coordinates near 65535 and their products cannot
        // overflow, and it offsets each stamp by half its size, rounded down.
        const int64_t hw = sw / 2, hh = sh / 2, dx = int64_t(p2.X) - p1.X, dy = int64_t(p2.Y) - p1.Y;
        const auto stamp = [&](int64_t x, int64_t y) {
            for (int64_t v = y; v < y + sh; ++v)
                for (int64_t u = x; u < x + sw; ++u)
                    if (u >= 0 && v >= 0 && u < tw && v < th) out.insert({int(u), int(v)});
        };
        if (std::abs(dx) > std::abs(dy)) {
            const int64_t d = std::abs(dx), s = dx > 0 ? 1 : -1;
            for (int64_t k = 0; k < d; ++k) {
                // Mirrors the rounding cases: i runs 0..d-1 when growing and 1..d when shrinking.
                const int64_t i = dx > 0 ? k : k + 1;
                stamp(p1.X + s * i - hw, p1.Y + (i * dy) / d - hh);
            }
        } else {
            const int64_t d = std::abs(dy), s = dy > 0 ? 1 : -1;
            for (int64_t k = 0; k < d; ++k) {
                const int64_t i = dy > 0 ? k : k + 1;
                stamp(p1.X + (i * dx) / d - hw, p1.Y + s * i - hh);
            }
        }
        return out;
    };
    const struct {
        TPoint From, To;
    } lines[] = {
        {{65535, 2}, {0, 2}},   {{0, 3}, {65535, 3}},       {{1, 65535}, {1, 0}},     {{2, 0}, {2, 65535}},
        {{65535, 40}, {0, 1}},  {{3, 0}, {65535, 9000}},    {{20, 65535}, {0, 0}},    {{60000, 60000}, {0, 0}},
        {{15, 3}, {17, 3}},     {{17, 4}, {15, 4}},         {{5, 8}, {5, 10}},        {{6, 9}, {6, 7}},
    };
    // Stamp sizes include even sizes (4 wide, 2 tall) so that the rounding of the half size is
    // checked as well.
    for (const auto& stamp : {std::pair{1, 1}, std::pair{3, 2}, std::pair{4, 5}}) {
        for (const auto& c : lines) {
            SCOPED_TRACE(std::to_string(stamp.first) + "x" + std::to_string(stamp.second) + " " +
                         std::to_string(c.From.X) + "," + std::to_string(c.From.Y) + " -> " + std::to_string(c.To.X) +
                         "," + std::to_string(c.To.Y));
            // The lines start, end or run far outside the 16 x 8 picture; the interpreter must
            // light exactly the clipped union that the reference computes step by step.
            auto image = RunIsb(Isb(16, 8, [&](TISBWriter& w) {
                w.SubImageRaw(0, uint16_t(stamp.first), uint16_t(stamp.second),
                              std::vector<uint32_t>(size_t(stamp.first * stamp.second), 0xFFFFFFFF));
                w.SetPoints({c.From, c.To});
                w.StampLine(0, 1, 0);
            }));
            EXPECT_EQ(Lit(*image), reference(c.From, c.To, stamp.first, stamp.second, 16, 8));
        }
    }
}

TEST(ISBInterpreterTest, StampsAreCentredOnTheLine) {
    // A 3 x 2 stamp: half sizes 1 and 1, so every step draws at (x - 1, y - 1).
    auto image = RunIsb(Isb(12, 6, [](TISBWriter& w) {
        w.SubImageRaw(0, 3, 2, std::vector<uint32_t>(6, 0xFFFFFFFF));
        w.SetPoints({{5, 2}, {7, 2}});
        w.StampLine(0, 1, 0);
    }));
    // Steps at x 5 and 6 put top-left corners at (4, 1) and (5, 1); each 3 x 2 stamp then covers
    // columns 4..7 and rows 1..2, 8 pixels.
    EXPECT_EQ(Lit(*image), (TPixelSet{{4, 1}, {5, 1}, {6, 1}, {7, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}));
}

TEST(ISBInterpreterTest, PolylineStampsFromEachPointBackToThePreviousOne) {
    // Points a (0, 0), b (3, 2), c (6, 0): b -> a, then c -> b.
    auto image = RunIsb(Isb(8, 4, [](TISBWriter& w) {
        OnePixelStamp(w);
        w.SetPoints({{0, 0}, {3, 2}, {6, 0}});
        w.StampPolyline(0, {0, 1, 2});
    }));
    // b -> a lights (2, 2), (1, 1), (0, 0). c -> b shrinks in x with i = 1..3, giving (5, 0), (4,
    // 1) and (3, 2) since 4 / 3 = 1. The first point of the list draws nothing alone.
    EXPECT_EQ(Lit(*image), (TPixelSet{{2, 2}, {1, 1}, {0, 0}, {5, 0}, {4, 1}, {3, 2}}));
}

TEST(ISBInterpreterTest, StampsAtPointsAndCentredOnPoints) {
    TISBInterpreter isb;
    auto image = RunIsb(isb, Isb(20, 12, [](TISBWriter& w) {
        w.SubImageRaw(0, 7, 7, std::vector<uint32_t>(49, 0xFFFFFFFF));
        w.SubImageRaw(1, 2, 1, {0xFF0000FF, 0xFF0000FF});
        w.SetPoints({{10, 5}});
        w.DrawCentred(0);             // top-left (7, 2)
        w.ClearPoints();
        w.SetPoints({{0, 11}, {18, 0}});
        w.DrawAtPoints(1);            // top-left at each point
    }));
    TPixelSet expected;
    for (int y = 2; y < 9; ++y)
        for (int x = 7; x < 14; ++x) expected.insert({x, y});
    // The 2 x 1 stamp placed with its top-left at each point lights two pixels to the right of
    // each point.
    expected.insert({{0, 11}, {1, 11}, {18, 0}, {19, 0}});
    EXPECT_EQ(Lit(*image), expected);
    // After ClearPoints, only the two later points remain, in the order they were given.
    ASSERT_EQ(isb.Points.size(), 2u);
    EXPECT_EQ(isb.Points[1].X, 18);
}

TEST(ISBInterpreterTest, StampsPartlyOutsideThePictureAreClipped) {
    auto image = RunIsb(Isb(4, 4, [](TISBWriter& w) {
        w.SubImageRaw(0, 3, 3, std::vector<uint32_t>(9, 0xFFFFFFFF));
        w.SetPoints({{0, 0}, {65535, 65535}, {3, 3}});
        w.DrawCentred(0);
        w.DrawImage(65535, 0, 0);
    }));
    // The stamp centred at (0, 0) starts at (-1, -1) and keeps its 2 x 2 inner part; at (3, 3) it
    // starts at (2, 2). The stamps at 65535 add nothing.
    EXPECT_EQ(Lit(*image), (TPixelSet{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}}));
}

TEST(ISBInterpreterTest, StateCarriesOverToTheNextRun) {
    TISBInterpreter isb;
    // The first run only stores a stamp, a point and a palette entry; none of these draws
    // anything.
    RunIsb(isb, Isb(3, 3, [](TISBWriter& w) {
        OnePixelStamp(w);
        w.SetPoints({{1, 1}});
        w.PaletteRaw(9, {0x00ABCDEF});
    }));
    auto second = RunIsb(isb, Isb(3, 3, [](TISBWriter& w) {
        w.DrawAtPoints(0);
        w.Pixel(0, 0, 9);
    }));
    // Slots, points and palette entries survive loading a new program, and the raw entry with a
    // zero top byte is drawn with that exact value.
    EXPECT_EQ(Lit(*second), (TPixelSet{{0, 0}, {1, 1}}));
    EXPECT_EQ(second->GetPixel(0, 0), 0x00ABCDEFu);
}

TEST(ISBInterpreterTest, OperandsOutOfRangeAreSkippedWithAWarning) {
    const struct {
        const char* Name;
        std::function<void(TISBWriter&)> Body;
        std::string Warning;
    } cases[] = {
        {"3 slot 16", [](TISBWriter& w) { w.SubImage(16, 1, 1, {1}); }, "Slot out of range! (16)"},
        {"21 slot 200", [](TISBWriter& w) { w.SubImageRGB(200, 1, 1, {{1, 2, 3}}); }, "Slot out of range! (200)"},
        {"22 slot 255", [](TISBWriter& w) { w.SubImageRaw(255, 1, 1, {1}); }, "Slot out of range! (255)"},
        {"4 slot 16", [](TISBWriter& w) { w.DrawImage(0, 0, 16); }, "Slot out of range! (16)"},
        {"5 slot 99", [](TISBWriter& w) { w.FreeImage(99); }, "Slot out of range! (99)"},
        {"9 empty", [](TISBWriter& w) { w.DrawAtPoints(3); }, "Empty slot! (3)"},
        {"16 empty", [](TISBWriter& w) { w.DrawCentred(15); }, "Empty slot! (15)"},
        {"8 empty", [](TISBWriter& w) { w.StampLine(0, 1, 2); }, "Empty slot! (2)"},
        {"15 empty", [](TISBWriter& w) { w.StampPolyline(1, {0, 1}); }, "Empty slot! (1)"},
        {"8 point", [](TISBWriter& w) { OnePixelStamp(w); w.StampLine(0, 2, 0); }, "Point index out of range! (2)"},
        {"15 point", [](TISBWriter& w) { OnePixelStamp(w); w.StampPolyline(0, {1, 7}); },
         "Point index out of range! (7)"},
    };
    // Each case sets two points, so point index 2 is out of range. The bad opcode is skipped, and
    // the closing PixelRGB must still draw (3, 3) and nothing else.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TISBInterpreter isb;
        TLogCapture cap;
        auto image = RunIsb(isb, Isb(4, 4, [&](TISBWriter& w) {
            w.SetPoints({{0, 0}, {3, 0}});
            c.Body(w);
            w.PixelRGB(3, 3, {255, 0, 0});  // the run goes on afterwards
        }));
        EXPECT_TRUE(cap.Contains(RunTagW + c.Warning)) << cap.Text();
        EXPECT_EQ(Lit(*image), (TPixelSet{{3, 3}}));
    }
}

TEST(ISBInterpreterTest, ProgramsCutInsideAnOpcodeStopThere) {
    // One program with every opcode; each cut of it must run without
    // touching memory it does not own, drawing only what came before.
    const std::string full = Isb(8, 8, [](TISBWriter& w) {
        w.PaletteRGB(1, {{255, 0, 0}});
        w.PaletteRaw(2, {0xFFFFFFFF});
        w.PixelBlock(0, 0, 2, 2, {1, 1, 1, 1});
        w.SubImage(0, 2, 2, {2, 2, 2, 2});
        w.DrawImage(1, 1, 0);
        w.SubImageRGB(1, 1, 1, {{1, 2, 3}});
        w.FreeImage(1);
        w.SetPoints({{1, 1}, {6, 6}});
        w.StampLine(0, 1, 0);
        w.DrawAtPoints(0);
        w.Fill(1);
        w.FillRGB({1, 2, 3});
        w.HLine(0, 0, 8, 1);
        w.VLine(0, 0, 8, 1);
        w.KeyedPixelBlock(1, 1, 2, 1, 0, {0, 1});
        w.StampPolyline(0, {0, 1, 0});
        w.DrawCentred(0);
        w.Rect(2, 2, 2, 2, 1);
        w.HLineRGB(0, 7, 8, {9, 9, 9});
        w.VLineRGB(7, 0, 8, {9, 9, 9});
        w.PixelBlockRGB(3, 3, 1, 1, {{5, 5, 5}});
        w.SubImageRaw(2, 1, 1, {0xFF00FF00});
        w.RectRGB(4, 4, 2, 2, {7, 7, 7});
        w.Pixel(5, 5, 1);
        w.PixelRGB(6, 6, {8, 8, 8});
        w.Pixels(1, {{1, 6}});
        w.PixelsRGB({4, 4, 4}, {{2, 6}});
        w.Rects(1, {{0, 0, 1, 1}}, 28);
        w.Rects(1, {{1, 0, 1, 1}}, 29);
        w.HLines(1, {{0, 1, 3}});
        w.HLinesRGB({3, 3, 3}, {{0, 2, 3}});
        w.VLines(1, {{4, 0, 3}});
        w.VLinesRGB({3, 3, 3}, {{5, 0, 3}});
        w.ClearPoints();
    });
    // Every cut from the header alone (8 bytes) up to the full file must return an image; the
    // opcodes between them use each operand layout once.
    for (size_t cut = 8; cut <= full.size(); ++cut) {
        TISBInterpreter isb;
        auto image = RunIsb(isb, full.substr(0, cut));
        ASSERT_NE(image, nullptr) << cut;
    }
    // A block claiming far more pixels than the program holds is refused
    // before anything is allocated.
    TISBInterpreter isb;
    TLogCapture cap;
    std::string huge = Isb(2, 2, [](TISBWriter& w) { w.PixelRGB(0, 0, {255, 0, 0}); }, false);
    // The block claims 65535 x 65535 raw pixels but only 4 operand bytes follow, so the
    // interpreter must refuse it from the remaining length.
    huge += std::string("\x16\x03\xFF\xFF\xFF\xFF\x01\x02\x03\x04", 10);  // opcode 22, 65535 x 65535
    auto image = RunIsb(isb, huge);
    EXPECT_EQ(Lit(*image), (TPixelSet{{0, 0}}));
    // The refused opcode leaves slot 3 empty, while the pixel drawn before it remains.
    EXPECT_EQ(isb.Images[3], nullptr);
    EXPECT_TRUE(cap.Contains(RunTagW + "Program ends inside opcode 22 at 8!")) << cap.Text();
}

TEST(ISBInterpreterTest, RandomProgramsRunSafely) {
    // A fixed seed gives the same 300 programs on every run, so a failing round can be reproduced
    // from its number.
    TRandom random(4711);
    for (int round = 0; round < 300; ++round) {
        std::string file = "ISB0";
        // Width and height are single low bytes with a zero high byte, keeping pictures small; the
        // body bytes favour opcode values and small operands.
        file += static_cast<char>(1 + random.Next(24));
        file += '\0';
        file += static_cast<char>(1 + random.Next(24));
        file += '\0';
        const int length = 1 + random.Next(200);
        for (int i = 0; i < length; ++i) {
            // Mostly small values so that opcodes 0-33 and small sizes are common.
            const int kind = random.Next(4);
            file += static_cast<char>(kind == 0 ? random.Next(256) : (kind == 1 ? random.Next(34) : random.Next(8)));
        }
        TISBInterpreter isb;
        auto image = RunIsb(isb, file);
        ASSERT_NE(image, nullptr) << round;
    }
}

TEST(ISBInterpreterTest, ZeroSizedPicturesAndSubImagesDrawNothing) {
    TISBInterpreter isb;
    auto image = RunIsb(isb, Isb(3, 2, [](TISBWriter& w) {
        // A zero-sized sub-image is still stored in its slot, but stamping or drawing it lights
        // nothing.
        w.SubImageRaw(0, 0, 5, {});
        w.SubImage(1, 4, 0, {});
        w.DrawImage(0, 0, 0);
        w.SetPoints({{1, 1}, {2, 0}});
        w.StampLine(0, 1, 1);
        w.DrawCentred(0);
        w.PixelBlock(0, 0, 0, 0, {});
    }));
    EXPECT_TRUE(Lit(*image).empty());
    ASSERT_NE(isb.Images[0], nullptr);
    EXPECT_EQ(isb.Images[0]->Width(), 0);

    // A 0 x 0 picture still returns an image; fills, pixels and rectangles on it must simply draw
    // nothing.
    auto empty = RunIsb(Isb(0, 0, [](TISBWriter& w) {
        w.FillRGB({255, 255, 255});
        w.PixelRGB(0, 0, {255, 255, 255});
        w.RectRGB(0, 0, 5, 5, {255, 255, 255});
    }));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Width(), 0);
}

TEST(ISBInterpreterTest, LineStepsFollowTheFourCasesForAnyCoordinates) {
    struct Case {
        TPoint P1, P2;
        std::vector<std::pair<int32_t, int32_t>> Points;
    };
    const Case cases[] = {
        {{10, 5}, {13, 5}, {{10, 5}, {11, 5}, {12, 5}}},
        {{13, 5}, {10, 5}, {{12, 5}, {11, 5}, {10, 5}}},
        {{0, 0}, {2, 7}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {1, 6}}},
        {{0, 0}, {-3, -2}, {{-1, 0}, {-2, -1}, {-3, -2}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const Case& c : cases) {
        // First..Last is the inclusive range of step indices and At(i) gives the point of step i.
        // (0, 0) -> (2, 7) is steep, with x = (i * 2) / 7, which first reaches 1 at i = 4 (8 / 7).
        // (0, 0) -> (-3, -2) shrinks, so i = 1..3.
        TLineSteps steps(c.P1, c.P2);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (int64_t i = steps.First; i <= steps.Last; ++i) got.push_back({steps.At(i).X, steps.At(i).Y});
        EXPECT_EQ(got, c.Points) << c.P1.X << "," << c.P1.Y << " -> " << c.P2.X << "," << c.P2.Y;
    }
    // Far-apart 32-bit points: the products do not overflow, and only the
    // steps that can reach a 100 x 100 picture remain.
    TLineSteps far(TPoint{-2000000000, -1000000000}, TPoint{2000000000, 1000000000});
    EXPECT_EQ(far.Last - far.First + 1, 4000000000LL);
    const TPoint middle = far.At(2000000000);
    EXPECT_EQ(middle.X, 0);
    EXPECT_EQ(middle.Y, 0);
    // With a 7-wide stamp offset by 3, a step at x -3 covers columns -6..0 and one at 102 covers
    // 99..105, the outermost steps that still touch a 100-wide picture.
    far.KeepVisible(3, 3, 7, 7, 100, 100);
    EXPECT_EQ(far.At(far.First).X, -3);
    EXPECT_EQ(far.At(far.Last).X, 102);
}

// Bounded work: a canvas beyond the surface limits is refused with the
// surface error, and a program that would draw for minutes stops at its
// budget with a warning and the picture drawn so far.
TEST(ISBInterpreterTest, CanvasAndDrawingAreBounded) {
    // Both sizes are refused only when Run makes the canvas, while the 4096 x 4096 canvas below is
    // accepted.
    for (auto size : {std::pair<uint16_t, uint16_t>{16383, 43690}, {4097, 4096}}) {
        TISBInterpreter isb;
        TMemoryStream stream(Isb(size.first, size.second, [](TISBWriter& w) { w.Fill(0); }));
        isb.Load(stream);
        EXPECT_THROW(isb.Run(), ESurfaceError);
    }
    TLogCapture cap;
    TISBInterpreter isb;
    // Each fill of 4096 x 4096 adds 16777216 to Work; 40 fills go far past the budget, so the run
    // stops part of the way through with a warning.
    auto image = RunIsb(isb, Isb(4096, 4096, [](TISBWriter& w) {
        w.PaletteRGB(0, {{0, 0, 255}});
        for (int i = 0; i < 40; ++i) w.Fill(0);
    }));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(cap.Contains(RunTagW + "Drawing budget used up!"));
    EXPECT_GT(isb.Work, TISBInterpreter::MaxDrawWork);
    // Work ends above the budget by less than one fill, so the check happens after each opcode,
    // and the last fill that ran covered the whole picture.
    EXPECT_LT(isb.Work, TISBInterpreter::MaxDrawWork + 4096 * 4096 + 2);
    EXPECT_EQ(image->GetPixel(4095, 4095), Map(*image, 0, 0, 255));
    // Stamps along a long line count every step.
    TLogCapture stamps;
    TISBInterpreter lines;
    // Each line has 1999 steps of 64 x 64 = 4096 pixels. The bound of one stamp over the budget
    // shows that the budget is checked per step, not per whole line.
    RunIsb(lines, Isb(2000, 2000, [](TISBWriter& w) {
        w.SubImageRGB(0, 64, 64, std::vector<TISBColor>(64 * 64, TISBColor{1, 2, 3}));
        w.SetPoints({{0, 0}, {1999, 1999}});
        for (int i = 0; i < 100; ++i) w.StampLine(0, 1, 0);
    }));
    EXPECT_TRUE(stamps.Contains(RunTagW + "Drawing budget used up!"));
    EXPECT_LE(lines.Work, TISBInterpreter::MaxDrawWork + 64 * 64 + 1);
}
