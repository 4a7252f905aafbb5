/*
 * Checks SPackUnit's packed integers. In every case shown, the top two bits of the first byte
 * select a one- to four-byte form, and the remaining bits hold the value big-endian, up to
 * MaxPackedInt. Reading must take exactly one form, writing must choose the shortest one, and
 * PackedIntSize must agree with what is written.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "core/Exceptions.h"
#include "storage/SPackUnit.h"

namespace {

std::string B(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

}  // namespace

TEST(SPack, ReadsEveryForm) {
    const std::pair<std::string, uint32_t> cases[] = {
        {B({0x05}), 5},
        {B({0x41, 0x02}), 258},
        {B({0x80, 0x01, 0x00}), 256},  // a longer form than needed is read all the same
        {B({0xC0, 0x12, 0x34, 0x56}), 0x123456},
        {B({0xFF, 0xFF, 0xFF, 0xFF}), MaxPackedInt},
        {B({0x3F}), 63},
        {B({0x7F, 0xFF}), 16383},
    };
    for (const auto& [bytes, value] : cases) {
        // The trailing ! must stay unread, so the position after reading equals the form's length.
        TMemoryStream s(bytes + "!");
        EXPECT_EQ(ReadPackedInt(s), value);
        EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()));
    }
}

TEST(SPack, WritesTheShortestFormAndReadsItBack) {
    // Each value sits on a form boundary. For example, 258 = 1 * 256 + 2 gives 0x41, where the 1
    // shares a byte with the two-byte length bits.
    const std::pair<uint32_t, std::string> cases[] = {
        {0, B({0x00})},
        {63, B({0x3F})},
        {64, B({0x40, 0x40})},
        {258, B({0x41, 0x02})},
        {16383, B({0x7F, 0xFF})},
        {16384, B({0x80, 0x40, 0x00})},
        {(1u << 22) - 1, B({0xBF, 0xFF, 0xFF})},
        {1u << 22, B({0xC0, 0x40, 0x00, 0x00})},
        {MaxPackedInt, B({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& [value, bytes] : cases) {
        TMemoryStream s;
        WritePackedInt(s, value);
        EXPECT_EQ(s.AsString(), bytes) << value;
        EXPECT_EQ(PackedIntSize(value), static_cast<int32_t>(bytes.size())) << value;
        s.SetPosition(0);
        EXPECT_EQ(ReadPackedInt(s), value);
    }
}

TEST(SPack, TruncatedAndOutOfRangeValuesRaise) {
    // An empty stream, a two-byte form holding one byte, and a four-byte form holding three.
    for (const std::string& bytes : {std::string(), B({0x41}), B({0xC0, 1, 2})}) {
        TMemoryStream s(bytes);
        EXPECT_EQ(ErrorMessage<EReadError>([&] { ReadPackedInt(s); }), "Stream read error") << bytes.size();
    }
    TMemoryStream s;
    // The value is rejected before any byte reaches the stream.
    EXPECT_THROW(WritePackedInt(s, MaxPackedInt + 1), EWriteError);
    EXPECT_EQ(s.Size(), 0);
}
