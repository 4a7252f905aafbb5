/*
 * Checks the bytes a TISBWriter writes into a memory stream. One table gives, for each method, the
 * exact opcode and operand bytes it must produce. A second table lists calls whose operands cannot
 * be encoded; each must throw EWriteError before any byte reaches the stream.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "starmap/ISBWriterUnit.h"

namespace {

// Uses a fresh stream and writer on each call, so the result holds only the bytes of that case's
// own calls.
std::string Emit(const std::function<void(TISBWriter&)>& body) {
    TMemoryStream stream;
    TISBWriter writer(stream);
    body(writer);
    return stream.AsString();
}

// Each int is cut to a char, so 0 to 255 give one byte each, and letters and hex values can be
// mixed in one expected string.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Three different bytes, so a swapped red, green or blue order shows in the output.
const TISBColor Rgb{0x11, 0x22, 0x33};

}  // namespace

// Every opcode's operand layout, byte for byte (numbers little-endian).
TEST(ISBWriterTest, EncodesEveryOpcode) {
    struct Case {
        const char* Name;
        std::function<void(TISBWriter&)> Body;
        std::string Expected;
    };
    // Multi-byte numbers are little-endian: Header(1280, 320) gives 0x00 0x05 for 0x0500 and 0x40
    // 0x01 for 0x0140. Palette counts take one byte, while point, pixel, rect and line list counts
    // take two and come before the colour. Rects given 29 keeps the layout of 28 under another
    // first byte.
    const Case cases[] = {
        {"header", [](TISBWriter& w) { w.Header(1280, 320); }, Bytes({'I', 'S', 'B', '0', 0x00, 0x05, 0x40, 0x01})},
        {"0", [](TISBWriter& w) { w.PaletteRGB(250, {Rgb, {1, 2, 3}}); },
         Bytes({0, 250, 2, 0x11, 0x22, 0x33, 1, 2, 3})},
        {"1", [](TISBWriter& w) { w.PaletteRaw(7, {0xAABBCCDD}); }, Bytes({1, 7, 1, 0xDD, 0xCC, 0xBB, 0xAA})},
        {"2", [](TISBWriter& w) { w.PixelBlock(0x102, 3, 2, 1, {5, 6}); },
         Bytes({2, 0x02, 0x01, 3, 0, 2, 0, 1, 0, 5, 6})},
        {"3", [](TISBWriter& w) { w.SubImage(4, 1, 2, {8, 9}); }, Bytes({3, 4, 1, 0, 2, 0, 8, 9})},
        {"4", [](TISBWriter& w) { w.DrawImage(10, 20, 3); }, Bytes({4, 10, 0, 20, 0, 3})},
        {"5", [](TISBWriter& w) { w.FreeImage(15); }, Bytes({5, 15})},
        {"6", [](TISBWriter& w) { w.SetPoints({{1, 2}, {0x300, 4}}); }, Bytes({6, 2, 0, 1, 0, 2, 0, 0, 3, 4, 0})},
        {"7", [](TISBWriter& w) { w.ClearPoints(); }, Bytes({7})},
        {"8", [](TISBWriter& w) { w.StampLine(1, 0x201, 6); }, Bytes({8, 1, 0, 1, 2, 6})},
        {"9", [](TISBWriter& w) { w.DrawAtPoints(2); }, Bytes({9, 2})},
        {"10", [](TISBWriter& w) { w.Fill(9); }, Bytes({10, 9})},
        {"11", [](TISBWriter& w) { w.FillRGB(Rgb); }, Bytes({11, 0x11, 0x22, 0x33})},
        {"12", [](TISBWriter& w) { w.HLine(1, 2, 3, 4); }, Bytes({12, 1, 0, 2, 0, 3, 0, 4})},
        {"13", [](TISBWriter& w) { w.VLine(1, 2, 3, 4); }, Bytes({13, 1, 0, 2, 0, 3, 0, 4})},
        {"14", [](TISBWriter& w) { w.KeyedPixelBlock(1, 2, 1, 1, 0, {7}); },
         Bytes({14, 1, 0, 2, 0, 1, 0, 1, 0, 0, 7})},
        {"15", [](TISBWriter& w) { w.StampPolyline(1, {0, 0x102}); }, Bytes({15, 1, 2, 0, 0, 0, 2, 1})},
        {"16", [](TISBWriter& w) { w.DrawCentred(5); }, Bytes({16, 5})},
        {"17", [](TISBWriter& w) { w.Rect(1, 2, 3, 4, 5); }, Bytes({17, 1, 0, 2, 0, 3, 0, 4, 0, 5})},
        {"18", [](TISBWriter& w) { w.HLineRGB(1, 2, 3, Rgb); }, Bytes({18, 1, 0, 2, 0, 3, 0, 0x11, 0x22, 0x33})},
        {"19", [](TISBWriter& w) { w.VLineRGB(1, 2, 3, Rgb); }, Bytes({19, 1, 0, 2, 0, 3, 0, 0x11, 0x22, 0x33})},
        {"20", [](TISBWriter& w) { w.PixelBlockRGB(1, 2, 1, 1, {Rgb}); },
         Bytes({20, 1, 0, 2, 0, 1, 0, 1, 0, 0x11, 0x22, 0x33})},
        {"21", [](TISBWriter& w) { w.SubImageRGB(3, 1, 1, {Rgb}); }, Bytes({21, 3, 1, 0, 1, 0, 0x11, 0x22, 0x33})},
        {"22", [](TISBWriter& w) { w.SubImageRaw(3, 1, 1, {0x01020304}); }, Bytes({22, 3, 1, 0, 1, 0, 4, 3, 2, 1})},
        {"23", [](TISBWriter& w) { w.RectRGB(1, 2, 3, 4, Rgb); },
         Bytes({23, 1, 0, 2, 0, 3, 0, 4, 0, 0x11, 0x22, 0x33})},
        {"24", [](TISBWriter& w) { w.Pixel(1, 2, 3); }, Bytes({24, 1, 0, 2, 0, 3})},
        {"25", [](TISBWriter& w) { w.PixelRGB(1, 2, Rgb); }, Bytes({25, 1, 0, 2, 0, 0x11, 0x22, 0x33})},
        {"26", [](TISBWriter& w) { w.Pixels(9, {{1, 2}}); }, Bytes({26, 1, 0, 9, 1, 0, 2, 0})},
        {"27", [](TISBWriter& w) { w.PixelsRGB(Rgb, {{1, 2}}); }, Bytes({27, 1, 0, 0x11, 0x22, 0x33, 1, 0, 2, 0})},
        {"28", [](TISBWriter& w) { w.Rects(9, {{1, 2, 3, 4}}); }, Bytes({28, 1, 0, 9, 1, 0, 2, 0, 3, 0, 4, 0})},
        {"29", [](TISBWriter& w) { w.Rects(9, {{1, 2, 3, 4}}, 29); }, Bytes({29, 1, 0, 9, 1, 0, 2, 0, 3, 0, 4, 0})},
        {"30", [](TISBWriter& w) { w.HLines(9, {{1, 2, 3}}); }, Bytes({30, 1, 0, 9, 1, 0, 2, 0, 3, 0})},
        {"31", [](TISBWriter& w) { w.HLinesRGB(Rgb, {{1, 2, 3}}); },
         Bytes({31, 1, 0, 0x11, 0x22, 0x33, 1, 0, 2, 0, 3, 0})},
        {"32", [](TISBWriter& w) { w.VLines(9, {{1, 2, 3}}); }, Bytes({32, 1, 0, 9, 1, 0, 2, 0, 3, 0})},
        {"33", [](TISBWriter& w) { w.VLinesRGB(Rgb, {{1, 2, 3}}); },
         Bytes({33, 1, 0, 0x11, 0x22, 0x33, 1, 0, 2, 0, 3, 0})},
        {"nop", [](TISBWriter& w) { w.Opcode(34); }, Bytes({34})},
        {"end", [](TISBWriter& w) { w.End(); }, Bytes({255})},
    };
    // All cases share one EXPECT_EQ, so SCOPED_TRACE adds the case name to any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Emit(c.Body), c.Expected);
    }
}

TEST(ISBWriterTest, RefusesOperandsTheFormatCannotHoldAndWritesNothing) {
    // Each call breaks one limit of the layouts above. They are: a pixel list that does not match
    // width times height, 256 palette entries against a one-byte count, a negative coordinate,
    // 65536 past two bytes, and Rects given opcode 30.
    const std::function<void(TISBWriter&)> bad[] = {
        [](TISBWriter& w) { w.PixelBlock(0, 0, 2, 2, {1, 2, 3}); },
        [](TISBWriter& w) { w.SubImageRGB(0, 1, 1, {}); },
        [](TISBWriter& w) { w.SubImageRaw(0, 2, 1, {1}); },
        [](TISBWriter& w) { w.PaletteRGB(0, std::vector<TISBColor>(256)); },
        [](TISBWriter& w) { w.SetPoints({{-1, 0}}); },
        [](TISBWriter& w) { w.Pixels(0, {{0, 65536}}); },
        [](TISBWriter& w) { w.Rects(0, {}, 30); },
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(i);
        TMemoryStream stream;
        TISBWriter writer(stream);
        EXPECT_THROW(bad[i](writer), EWriteError);
        // A size of 0 shows the check runs before the opcode byte is written, so a refused call
        // leaves no partial command.
        EXPECT_EQ(stream.Size(), 0);
    }
}
