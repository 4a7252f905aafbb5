/*
 * Tests the byte filters (interleave into two or three planes, delta coding and move-to-front) in
 * three ways: exact expected outputs, round trips over many lengths, and a check that the in-place
 * delta decoder matches the stream decoder. Every filter runs through Apply. Apply hands the
 * filter a source stream left at its end and checks that the returned stream is rewound to
 * position zero.
 */
#include <gtest/gtest.h>

#include <functional>

#include "compression/CodingUnit.h"
#include "compression/CompressionTestSupport.h"

namespace {

using TFilter = std::function<std::unique_ptr<TMemoryStream>(TStream&)>;

// Runs one filter over the whole input and returns the bytes it produced. If a filter honoured the
// source's current position it would see nothing here, so the exact-output cases would catch it.
std::string Apply(const TFilter& filter, const std::string& input) {
    TMemoryStream source(input);
    source.SetPosition(static_cast<int64_t>(input.size()));  // filters read from 0 regardless
    auto out = filter(source);
    // The returned stream must already be rewound, because callers read it from position 0.
    EXPECT_EQ(out->Position(), 0);
    return out->AsString();
}

// These wrappers give every filter the same one-stream signature, so the case tables can mix them.
// Plane counts 2 and 3 are fixed here.
const TFilter Intl2 = [](TStream& s) { return Interleave(s, 2); };
const TFilter Intl3 = [](TStream& s) { return Interleave(s, 3); };
const TFilter Deintl2 = [](TStream& s) { return Deinterleave(s, 2); };
const TFilter Deintl3 = [](TStream& s) { return Deinterleave(s, 3); };
const TFilter Delta = [](TStream& s) { return DeltaEncode(s); };
const TFilter Undelta = [](TStream& s) { return DeltaDecode(s); };
const TFilter MTF = [](TStream& s) { return MTFEncode(s); };
const TFilter UnMTF = [](TStream& s) { return MTFDecode(s); };

}  // namespace

// Interleave by 3 of 0..7 takes every third byte from offsets 0, 1 and 2, giving 0 3 6, 1 4 7, 2
// 5; the earlier planes take any extra byte. Delta keeps the first byte and stores each difference
// mod 256: 12-10 = 2, and 11-12 = -1 becomes 255. MTF emits a byte's index in a list that starts
// in identity order, then moves that byte to the front. So 2,1,2,255,2 gives 2, then 2 (1 now sits
// behind 2 and 0), then 1, then 255, then 1.
TEST(Filters, ExactOutputs) {
    struct Case {
        const char* name;
        TFilter filter;
        std::string input;
        std::string expected;
    } cases[] = {
        {"Intl3 0..7", Intl3, Bytes({0, 1, 2, 3, 4, 5, 6, 7}), Bytes({0, 3, 6, 1, 4, 7, 2, 5})},
        {"Deintl3 0..7", Deintl3, Bytes({0, 3, 6, 1, 4, 7, 2, 5}), Bytes({0, 1, 2, 3, 4, 5, 6, 7})},
        {"Intl2 odd length", Intl2, Bytes({0, 1, 2, 3, 4}), Bytes({0, 2, 4, 1, 3})},
        {"Deintl2 odd length", Deintl2, Bytes({0, 2, 4, 1, 3}), Bytes({0, 1, 2, 3, 4})},
        {"Intl3 shorter than planes", Intl3, Bytes({9, 8}), Bytes({9, 8})},
        {"Delta", Delta, Bytes({10, 12, 11}), Bytes({10, 2, 255})},
        {"Undelta", Undelta, Bytes({10, 2, 255}), Bytes({10, 12, 11})},
        {"MTF aaab", MTF, "aaab", Bytes({0x61, 0, 0, 0x62})},
        {"UnMTF aaab", UnMTF, Bytes({0x61, 0, 0, 0x62}), "aaab"},
        {"MTF moves to front", MTF, Bytes({2, 1, 2, 255, 2}), Bytes({2, 2, 1, 255, 1})},
    };
    // Comparing hex strings makes a failing case print readable bytes, with its name attached.
    for (const auto& c : cases) EXPECT_EQ(Hex(Apply(c.filter, c.input)), Hex(c.expected)) << c.name;
}

// Every encoder must keep the length, and its decoder must undo it exactly. Each length gets its
// own noise seed, length + 7.
TEST(Filters, InversesRestoreEveryLengthAndKeepIt) {
    const std::pair<TFilter, TFilter> pairs[] = {
        {Intl2, Deintl2}, {Intl3, Deintl3}, {Delta, Undelta}, {MTF, UnMTF}};
    // Lengths around the interleave planes and the 4096-byte delta blocks.
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(11), size_t(12), size_t(13),
                          size_t(4095), size_t(4096), size_t(4097), size_t(10000)}) {
        const std::string input = NoiseBytes(length, static_cast<uint32_t>(length) + 7);
        for (size_t p = 0; p < std::size(pairs); ++p) {
            const std::string coded = Apply(pairs[p].first, input);
            EXPECT_EQ(coded.size(), input.size()) << "pair " << p << " length " << length;
            EXPECT_EQ(Apply(pairs[p].second, coded), input) << "pair " << p << " length " << length;
        }
    }
}

// A ramp of i*7 over two 4096-byte blocks makes every difference 7 mod 256. At offset 4096 this
// holds only if the last byte of the first block is carried over as the predecessor of the second.
// The first byte is kept as is, 0.
TEST(Filters, DeltaCarriesThePreviousByteAcrossBlocks) {
    std::string input(8192, '\0');
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>(i * 7);
    const std::string coded = Apply(Delta, input);
    EXPECT_EQ(static_cast<uint8_t>(coded[0]), 0);
    for (size_t i = 1; i < coded.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(coded[i]), 7) << i;
}

// The in-place decoder must leave the stream rewound and byte-for-byte equal to the stream
// decoder's output. Re-encoding its result must give back the coded noise.
TEST(Filters, DeltaDecodesInPlaceAsItDoesIntoANewStream) {
    // Lengths around the sixteen-byte steps of the in-place decoder.
    for (size_t length : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(32),
                          size_t(33), size_t(1000)}) {
        const std::string coded = NoiseBytes(length, static_cast<uint32_t>(length) + 3);
        TMemoryStream stream(coded);
        stream.SetPosition(static_cast<int64_t>(length));
        DeltaDecodeInPlace(stream);
        EXPECT_EQ(stream.Position(), 0);
        EXPECT_EQ(Hex(stream.AsString()), Hex(Apply(Undelta, coded))) << length;
        EXPECT_EQ(Apply(Delta, stream.AsString()), coded) << length;
    }
}
