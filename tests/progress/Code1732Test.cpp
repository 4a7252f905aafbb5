#include <gtest/gtest.h>

#include <set>

#include "common/TestSupport.h"
#include "core/Exceptions.h"
#include "core/Random.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "progress/Code1732Unit.h"

TEST(Code1732, RoundTripKeepsTheSeventeenLowBits) {
    ASSERT_NE(Coder1732, nullptr);
    RandSeed(7);
    struct Case {
        int32_t value;
        int32_t decoded;
    } cases[] = {
        {0, 0},
        {1, 1},
        {5 * 1057, 5285},
        {30 * 1057, 31710},
        {0x1FFFF, 0x1FFFF},
        {0x10000, 0x10000},
        {-1057, 0x1FBDF},  // erased progress
        {0x12345678, 0x05678},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 20; ++i) {
            std::string text = Coder1732->Encode(c.value);
            ASSERT_EQ(text.size(), 8u) << c.value;
            EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
            EXPECT_EQ(Coder1732->Decode(text), c.decoded) << c.value << " " << text;
            EXPECT_EQ(Coder1732->Decode(LowerCase(text)), c.decoded) << text;
        }
    }
    // Erased progress never reads back as a level.
    EXPECT_NE(0x1FBDF % 1057, 0);
}

TEST(Code1732, FillerIsRandomAndFollowsTheGenerator) {
    RandSeed(99);
    std::set<std::string> texts;
    for (int i = 0; i < 50; ++i) texts.insert(Coder1732->Encode(5 * 1057));
    EXPECT_GT(texts.size(), 40u);  // 5285 has 2^5 * 3^6 codes
    // The same seed gives the same codes.
    RandSeed(1234);
    std::string a = Coder1732->Encode(5 * 1057) + Coder1732->Encode(30 * 1057);
    RandSeed(1234);
    std::string b = Coder1732->Encode(5 * 1057) + Coder1732->Encode(30 * 1057);
    EXPECT_EQ(a, b);
    // Pairs with a forced form: all seventeen bits set makes every AND pair
    // (bits 15, 12, 9, 6, 3) "11"; zero makes every OR pair (bits 13, 10,
    // 7, 4, 1) "00".
    for (int i = 0; i < 20; ++i) {
        uint32_t ones = static_cast<uint32_t>(HexToInt(Coder1732->Encode(0x1FFFF)));
        uint32_t zero = static_cast<uint32_t>(HexToInt(Coder1732->Encode(0)));
        EXPECT_EQ(ones >> 31, 1u);
        EXPECT_EQ(ones & 1u, 1u);
        for (int j : {15, 12, 9, 6, 3}) EXPECT_EQ((ones >> (2 * j - 1)) & 3u, 3u) << j;
        EXPECT_EQ(zero >> 31, 0u);
        EXPECT_EQ(zero & 1u, 0u);
        for (int j : {13, 10, 7, 4, 1}) EXPECT_EQ((zero >> (2 * j - 1)) & 3u, 0u) << j;
    }
}

TEST(Code1732, DecodeOfGivenTexts) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"00000000", 0},
        {"80000001", 0x10001},  // only the plain top and bottom bits
        // Every pair 11: AND and OR give 1, XOR (bits 14, 11, 8, 5, 2) 0.
        {"FFFFFFFF", 0x1FFFF - (1 << 14) - (1 << 11) - (1 << 8) - (1 << 5) - (1 << 2)},
        {"40000000", 0},        // bit 15 is an AND pair (code bits 30, 29): "10" gives 0
        {"20000000", 0},        // "01" gives 0 too
        {"60000000", 1 << 15},  // "11" gives 1
        {"08000000", 1 << 14},  // bit 14 is an XOR pair (28, 27): "01" gives 1
        {"18000000", 0},        // "11" gives 0
        {"02000000", 1 << 13},  // bit 13 is an OR pair (26, 25): "01" gives 1
        {"0000000", -1},
        {"000000000", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Coder1732->Decode(c.text), c.value) << c.text;
    try {
        Coder1732->Decode("0000G000");
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Not a hexadecimal expression! ('0000G000')");
    }
}
