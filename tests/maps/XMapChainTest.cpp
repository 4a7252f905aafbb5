/*
 * Tests TXMapChain, which loads steps into Steps. Each step is a kind byte followed by four-byte
 * little-endian operands, and Steps is a string list whose strings show each step and whose
 * objects hold TXMapChainItem records. GetMapIndex gives the operand of an 'M' step and -1 for
 * every other kind and for any position outside the list.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "maps/XMapChainUnit.h"

namespace {

// Encodes a step as Load reads it: the kind byte, then each operand low byte first. Step('M',
// {-5}) becomes 'M', 0xFB, 0xFF, 0xFF, 0xFF through the unsigned cast.
std::string Step(char kind, std::initializer_list<int32_t> operands) {
    std::string s(1, kind);
    for (int32_t v : operands)
        for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

std::vector<std::string> Texts(const TXMapChain& chain) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < chain.Steps->Count(); ++i) out.push_back(chain.Steps->Strings(i));
    return out;
}

}  // namespace

TEST(XMapChain, StepTextsAndMapIndexes) {
    TXMapChain chain;
    // 'M' and 'G' take one operand and 'C' takes two, so the steps are 5 + 9 + 5 + 5 bytes, all of
    // them consumed.
    TMemoryStream s(Step('M', {7}) + Step('C', {1, 2}) + Step('G', {3}) + Step('M', {-5}));
    chain.Load(s);
    EXPECT_EQ(Texts(chain), (std::vector<std::string>{"M7", "C 1,2", "G 3", "M-5"}));
    EXPECT_EQ(s.Position(), s.Size());
    struct Case {
        int32_t position, index;
    } cases[] = {{0, 7}, {1, -1}, {2, -1}, {3, -5}, {4, -1}, {-1, -1}, {INT32_MIN, -1}};
    for (const Case& c : cases) EXPECT_EQ(chain.GetMapIndex(c.position), c.index) << c.position;
    auto* item = static_cast<TXMapChainItem*>(chain.Steps->Objects(1));
    EXPECT_EQ(item->Kind, 'C');
    EXPECT_EQ(item->A, 1);
    EXPECT_EQ(item->B, 2);
}

TEST(XMapChain, GameChainOfThirtyMapSteps) {
    std::string bytes;
    // Thirty steps of five bytes give 150 bytes, and each operand equals its step's position.
    for (int32_t i = 0; i < 30; ++i) bytes += Step('M', {i});
    ASSERT_EQ(bytes.size(), 150u);
    TXMapChain chain;
    TMemoryStream s(bytes);
    chain.Load(s);
    EXPECT_EQ(chain.GetMapIndex(0), 0);
    EXPECT_EQ(chain.GetMapIndex(29), 29);
    EXPECT_EQ(chain.GetMapIndex(30), -1);
    EXPECT_EQ(chain.GetMapIndex(-1), -1);
}

TEST(XMapChain, ReloadReplacesStepsFromThePosition) {
    TXMapChain chain;
    TMemoryStream first(Step('M', {1}) + Step('M', {2}));
    chain.Load(first);
    // Loading reads from the stream's position; an empty rest gives an empty chain.
    TMemoryStream second("xx" + Step('M', {9}));
    second.SetPosition(2);
    chain.Load(second);
    EXPECT_EQ(Texts(chain), (std::vector<std::string>{"M9"}));
    TMemoryStream empty;
    chain.Load(empty);
    EXPECT_EQ(chain.Steps->Count(), 0);
}

TEST(XMapChain, UnknownKindsAndTruncatedSteps) {
    TXMapChain chain;
    TMemoryStream s("Z" + Step('M', {4}) + "M\x01\x02");
    TLogCapture cap;
    chain.Load(s);
    // "Z" has no operand, so "M4" still parses after it; the last 'M' has only two of its four
    // operand bytes and reads as M0.
    EXPECT_EQ(Texts(chain), (std::vector<std::string>{"Z", "M4", "M0"}));
    EXPECT_EQ(chain.GetMapIndex(0), -1);
    EXPECT_EQ(chain.GetMapIndex(1), 4);
    EXPECT_TRUE(cap.Contains("[XMapChainUnit, TXMapChain.Load] The chain data ends inside a step."));
}
