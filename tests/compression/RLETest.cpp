/*
 * Tests the run-length block coder against exact blocks, round trips and corrupt input. The
 * expected blocks show the layout: a mode byte (5 or 6), then a four-byte little-endian total that
 * counts the five header bytes, then tokens. The encoder consumes only the requested count from
 * the source and appends the block; the decoder stops at the block's end. Each corrupt block must
 * raise an ECodingError with the exact message.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressionTestSupport.h"
#include "compression/RLEUnit.h"

namespace {

// Encodes the whole source from position 0 and checks where the encoder leaves both streams: coded
// rewound to 0, source at its end.
std::string Encode(const std::string& input) {
    TMemoryStream source(input);
    TMemoryStream coded;
    RLEEncode(source, coded, source.Size());
    EXPECT_EQ(coded.Position(), 0);
    EXPECT_EQ(source.Position(), source.Size());
    return coded.AsString();
}

// Decodes one block and requires the output stream to be rewound.
std::string Decode(const std::string& block) {
    TMemoryStream source(block);
    TMemoryStream out;
    RLEDecode(source, out);
    EXPECT_EQ(out.Position(), 0);
    return out.AsString();
}

}  // namespace

// In these cases mode 6 appears for inputs below 0x80 and mode 5 for inputs holding high bytes. In
// mode 6 a byte 0x80+v starts a run of v, followed by count-1; "AAAAB" gives 0xC1 3 and a plain
// 'B', for a total of 5+3 = 8. In mode 5 a control byte below 0x80 starts a literal of n+1 bytes,
// and 0x80+n means a run of n+1. So 300 bytes of 0xC8 become runs of 128, 128 and 44 (0xAB - 0x80
// + 1).
TEST(RLE, ExactBlocks) {
    struct Case {
        const char* name;
        std::string input;
        std::string block;
    } cases[] = {
        {"mode 6 run and single", "AAAAB", Bytes({6, 8, 0, 0, 0, 0xC1, 3, 0x42})},
        {"mode 5 single byte", Bytes({0xC8}), Bytes({5, 7, 0, 0, 0, 0x00, 0xC8})},
        {"mode 5 long run then literals", std::string(300, '\xC8') + "xyz",
         Bytes({5, 15, 0, 0, 0, 0xFF, 0xC8, 0xFF, 0xC8, 0xAB, 0xC8, 0x02, 'x', 'y', 'z'})},
        {"empty", "", Bytes({6, 5, 0, 0, 0})},
        {"mode 6 run of two", "aab", Bytes({6, 8, 0, 0, 0, 0x80 + 'a', 1, 'b'})},
        {"mode 6 run of 257 splits 256 + 1", std::string(257, 'q'),
         Bytes({6, 9, 0, 0, 0, 0x80 + 'q', 0xFF, 0x80 + 'q', 0})},
        {"mode 5 literal between runs", Bytes({0x90, 0x90, 1, 2, 0x90, 0x90}),
         Bytes({5, 12, 0, 0, 0, 0x81, 0x90, 0x01, 1, 2, 0x81, 0x90})},
    };
    for (const auto& c : cases) {
        const std::string block = Encode(c.input);
        EXPECT_EQ(Hex(block), Hex(c.block)) << c.name;
        EXPECT_EQ(Decode(block), c.input) << c.name;
    }
}

// Bytes alternating 0x80 and 0x81 have no runs, so 300 literals split into 128 + 128 + 44. Each
// piece is a count byte (length - 1, so 0x7F, 0x7F, 43) followed by its bytes: 5 + 129 + 129 + 45.
TEST(RLE, LongLiteralsSplitIntoPiecesOf128) {
    std::string input(300, '\0');
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>(0x80 | (i & 1));  // no runs, mode 5
    const std::string block = Encode(input);
    ASSERT_EQ(block.size(), 5u + 129 + 129 + 45);
    EXPECT_EQ(static_cast<uint8_t>(block[5]), 0x7F);
    EXPECT_EQ(static_cast<uint8_t>(block[5 + 129]), 0x7F);
    EXPECT_EQ(static_cast<uint8_t>(block[5 + 258]), 43);
    EXPECT_EQ(Decode(block), input);
}

// The last input straddles the 0x7F/0x80 boundary, with runs of 128 and 129.
TEST(RLE, EveryInputDecodesBackToItself) {
    std::string mixed;
    for (int i = 0; i < 2000; ++i) mixed += std::string(static_cast<size_t>(i % 7 + 1), static_cast<char>(i * 37));
    const std::string inputs[] = {"x", "xy", std::string(1000, '\0'), NoiseBytes(5000), mixed,
                                  PictureBytes(40, 30), std::string(128, '\xFF') + std::string(129, '\x7F')};
    for (const auto& input : inputs) EXPECT_EQ(Decode(Encode(input)), input) << input.size();
}

// Only 4 bytes are taken, from the current source position 2 up to 6. The block is written after
// the existing "HDR" at position 3, yet the coded stream ends at 0, the start of the whole stream
// rather than of the block.
TEST(RLE, EncodesCountBytesFromThePositionAndAppends) {
    TMemoryStream source(std::string("..aaab.."));
    source.SetPosition(2);
    TMemoryStream coded(std::string("HDR"));
    coded.SetPosition(3);
    RLEEncode(source, coded, 4);
    EXPECT_EQ(source.Position(), 6);
    EXPECT_EQ(Hex(coded.AsString()), Hex("HDR" + Bytes({6, 8, 0, 0, 0, 0x80 + 'a', 2, 'b'})));
    EXPECT_EQ(coded.Position(), 0);
}

// A mode-6 block with a total of 6 holds one literal, 'a'. The trailing bytes stay unread, so the
// source stops at 6.
TEST(RLE, DecodeStopsAtTheBlocksEnd) {
    TMemoryStream source(Bytes({6, 6, 0, 0, 0, 'a', 'T', 'A', 'I', 'L'}));
    TMemoryStream out;
    RLEDecode(source, out);
    EXPECT_EQ(out.AsString(), "a");
    EXPECT_EQ(source.Position(), 6);
}

// An unknown mode byte (7), or no byte at all, writes nothing and restores the source to position
// 1 without raising.
TEST(RLE, UnknownModeLeavesEverythingAsItWas) {
    for (const std::string& input : {Bytes({7, 8, 0, 0, 0, 1, 2, 3}), std::string()}) {
        TMemoryStream source("x" + input);
        source.SetPosition(1);
        TMemoryStream out;
        RLEDecode(source, out);
        EXPECT_EQ(out.Size(), 0);
        EXPECT_EQ(source.Position(), 1);
    }
}

// The 4294967295 case shows the declared length is read and reported as an unsigned 32-bit value.
// A cut header is reported before any check on the length.
TEST(RLE, CorruptBlocksRaiseCodingErrors) {
    const struct {
        std::string Block;
        std::string Message;
    } cases[] = {
        {Bytes({5}), "RLE data error: block header truncated"},           // length missing
        {Bytes({5, 9, 0, 0}), "RLE data error: block header truncated"},  // length cut
        {Bytes({5, 20, 0, 0, 0, 0x00, 'a'}),
         "RLE data error: block of 20 bytes is truncated"},  // declared length beyond the data
        {Bytes({5, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}),
         "RLE data error: block of 4294967295 bytes is truncated"},                         // 4 GiB declared
        {Bytes({5, 6, 0, 0, 0, 0x85}), "RLE data error: run token cut off"},                // run without its byte
        {Bytes({5, 8, 0, 0, 0, 0x05, 'a', 'b'}), "RLE data error: literal token cut off"},  // literal of 6 with 2 bytes
        {Bytes({6, 6, 0, 0, 0, 0x85}), "RLE data error: run token cut off"},  // mode 6 run without its length
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessage<ECodingError>([&] { Decode(c.Block); }), c.Message) << Hex(c.Block);
}
