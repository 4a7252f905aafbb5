#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressionTestSupport.h"
#include "compression/HuffmanUnit.h"

namespace {

std::string Encode(const std::string& input) {
    TMemoryStream source(input);
    source.SetPosition(static_cast<int64_t>(input.size() / 2));
    TMemoryStream coded;
    Huffman->HuffEncode(source, coded);
    EXPECT_EQ(source.Position(), static_cast<int64_t>(input.size() / 2));
    return coded.AsString();
}

std::string Decode(const std::string& coded) {
    TMemoryStream source(coded);
    TMemoryStream out;
    Huffman->HuffDecode(source, out);
    return out.AsString();
}

}  // namespace

TEST(Huffman, ExactStreams) {
    struct Case {
        const char* name;
        std::string input;
        std::string coded;
    } cases[] = {
        // Tree 0 (1 0x42) (1 0x41): 0x42 is taken first (count 1) and goes
        // left; codes 1 for 0x41 and 0 for 0x42.
        {"nine A then B", std::string(9, 'A') + "B",
         Bytes({4, 10, 0, 0, 0, 10, 0, 0x50, 0xA8, 0x3F, 0xF0})},
        // A leaf root: bit 1 and the byte, no code bits.
        {"only zeros", std::string(5, '\0'), Bytes({4, 5, 0, 0, 0, 5, 0, 0x80, 0x00})},
        {"empty", "", Bytes({4, 0, 0, 0, 0})},
        // 32753 bytes: blocks of 32752 and 1.
        {"two blocks", std::string(32752, 'a') + "b",
         Bytes({4, 0xF1, 0x7F, 0, 0, 0xF0, 0x7F, 0xB0, 0x80, 1, 0, 0xB1, 0x00})},
    };
    for (const auto& c : cases) {
        const std::string coded = Encode(c.input);
        EXPECT_EQ(Hex(coded), Hex(c.coded)) << c.name;
        EXPECT_EQ(Decode(coded), c.input) << c.name;
    }
}

TEST(Huffman, TiesGoToTheLowestSlotAndParentsReuseFreeSlots) {
    // Counts a:1 b:1 c:2. a (slot 0x61) and b are joined first into slot 0;
    // then c (slot 0x63, count 2) and that parent (slot 0, count 2) tie and
    // the parent's lower slot wins: root = (ab) c. Codes a 00, b 01, c 1.
    const std::string coded = Encode("abcc");
    // bits: 0 0 1 0x61 1 0x62 1 0x63, then 00 01 1 1 and padding
    EXPECT_EQ(Hex(coded), Hex(Bytes({4, 4, 0, 0, 0, 4, 0, 0x2C, 0x36, 0x2B, 0x18, 0xE0})));
    EXPECT_EQ(Decode(coded), "abcc");
}

TEST(Huffman, EveryInputDecodesBackToItself) {
    std::string allValues;
    for (int i = 0; i < 256 * 3; ++i) allValues.push_back(static_cast<char>(i * 13 + i / 256));
    std::string skewed;  // deep trees: counts growing like Fibonacci numbers
    for (int v = 0, a = 1, b = 1; v < 20; ++v, std::swap(a, b), b += a) skewed += std::string(static_cast<size_t>(a), static_cast<char>('A' + v));
    const std::string inputs[] = {"x", "xy", allValues, NoiseBytes(70000), PictureBytes(100, 120), skewed};
    for (const auto& input : inputs) EXPECT_EQ(Decode(Encode(input)), input) << input.size();
}

TEST(Huffman, DecodeLeavesTheSourceAfterTheStream) {
    const std::string coded = Encode("hello, world");
    TMemoryStream source(coded + "TAIL");
    TMemoryStream out;
    Huffman->HuffDecode(source, out);
    EXPECT_EQ(out.AsString(), "hello, world");
    EXPECT_EQ(source.Position(), static_cast<int64_t>(coded.size()));
}

TEST(Huffman, CorruptStreamsRaiseCodingErrors) {
    const std::string valid = Encode(std::string(9, 'A') + "B");
    const struct {
        std::string Coded;
        std::string Message;
    } cases[] = {
        {"", "Huffman data error: data ends early"},                                 // nothing at all
        {Bytes({4, 10, 0}), "Huffman data error: data ends early"},                  // total cut
        {valid.substr(0, valid.size() - 1), "Huffman data error: data ends early"},  // codes cut
        {Bytes({4, 10, 0, 0, 0}), "Huffman data error: data ends early"},            // blocks missing
        {Bytes({4, 10, 0, 0, 0, 0, 0, 0x80, 0x00}),
         "Huffman data error: block length 0 does not fit the total"},  // block of 0 bytes never ends the total
        {Bytes({4, 1, 0, 0, 0, 2, 0, 0x80, 0x00}),
         "Huffman data error: block length 2 does not fit the total"},  // block longer than the total
        {Bytes({4, 0, 0, 0, 0x40, 1, 0, 0x80, 0x00}), "Huffman data error: unpacked data too large"},  // total of 1 GiB
        {Bytes({4, 1, 0, 0, 0, 1, 0}) + std::string(100, '\0'),
         "Huffman data error: Huffman tree error! (more than 512 nodes)"},  // tree of more than 512 nodes
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessage<ECodingError>([&] { Decode(c.Coded); }), c.Message) << Hex(c.Coded);
}

TEST(Huffman, RoundTripsAtBlockEdgesWithShortAndLongCodes) {
    // Sizes around one and two blocks of 32752; content with codes of one
    // bit, of all lengths up to 8 and of more than ten bits (a Fibonacci
    // skew), which the decoder's lookup table resolves in one step or
    // finishes bit by bit.
    auto skewed = [](size_t n) {
        std::string s;
        for (int v = 0, a = 1, b = 1; s.size() < n; ++v, std::swap(a, b), b += a)
            s += std::string(static_cast<size_t>(a), static_cast<char>(v % 256));
        s.resize(n);
        // Interleave the values so codes of all lengths follow one another.
        for (size_t i = 0; i + 1 < n; i += 7) std::swap(s[i], s[n - 1 - i]);
        return s;
    };
    for (size_t n : {size_t(1), size_t(2), size_t(17), size_t(32751), size_t(32752), size_t(32753), size_t(65504),
                     size_t(65505)}) {
        const std::string inputs[] = {NoiseBytes(n, static_cast<uint32_t>(n)), skewed(n),
                                      std::string(n / 2, 'a') + std::string(n - n / 2, 'b')};
        for (const auto& input : inputs) EXPECT_EQ(Decode(Encode(input)), input) << n;
    }
}

TEST(Huffman, CutsAnywhereRaiseCodingErrors) {
    const std::string coded = Encode(NoiseBytes(300, 5) + std::string(40, 'z'));
    for (size_t cut = 0; cut < coded.size(); ++cut)
        EXPECT_THROW(Decode(coded.substr(0, cut)), ECodingError) << cut;
}
