/*
 * Checks TRiffWriter, which writes chunk headers and fills in each size when EndChunk closes the
 * innermost open chunk. Forms, lists and data chunks therefore nest as a stack, whose height Depth
 * reports. The output is read back with TRiffReader, and misuse must raise EWriteError without
 * writing anything.
 */
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "storage/RiffReaderUnit.h"
#include "storage/RiffWriterUnit.h"

namespace {

std::string U32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

}  // namespace

TEST(RiffWriter, WritesExactBytesWithoutPadding) {
    TMemoryStream out;
    TRiffWriter w(out);
    w.BeginForm("MPCK");
    w.WriteChunk("VERS", U32(1));
    w.WriteChunk("MAPD", "odd");
    w.BeginList("SUBL");
    w.WriteChunk("NULL", "");
    // This closes SUBL, so CHND lands in the form itself.
    w.EndChunk();
    w.BeginChunk("CHND");
    w.Stream().WriteString("abcde");
    w.EndChunk();
    EXPECT_EQ(w.Depth(), 1);
    w.EndChunk();
    EXPECT_EQ(w.Depth(), 0);
    // The form size 60 is MPCK 4 + VERS 12 + MAPD 11 + the list's 20 + CHND 13. The list size 12
    // is SUBL plus the empty NULL header.
    const std::string expected = "RIFF" + U32(60) + "MPCK" + "VERS" + U32(4) + U32(1) + "MAPD" + U32(3) + "odd" +
                                 "LIST" + U32(12) + "SUBL" + "NULL" + U32(0) + "CHND" + U32(5) + "abcde";
    EXPECT_EQ(out.AsString(), expected);
}

TEST(RiffWriter, MapPackShapeReadsBack) {
    // The map pack's shape: a version, thirty maps of odd and even sizes
    // and a chain, read back by path and occurrence.
    TMemoryStream out;
    TRiffWriter w(out);
    w.BeginForm("MPCK");
    w.WriteChunk("VERS", U32(1));
    std::vector<std::string> maps;
    for (int i = 0; i < 30; ++i) {
        // Sizes cycle through 759, 762, 765 and 768, so odd and even lengths alternate.
        maps.push_back(std::string(static_cast<size_t>(759 + (i % 4) * 3), static_cast<char>('A' + i)));
        TMemoryStream map(maps.back());
        map.SetPosition(10);  // the whole stream is written regardless
        w.WriteChunk("MAPD", map);
    }
    w.WriteChunk("CHND", std::string(150, 'c'));
    w.EndChunk();

    TRiffReader r(&out);
    ASSERT_EQ(r.Elements.size(), 32u);
    EXPECT_EQ(r.Elements[0].Path, "/MPCK/VERS");
    EXPECT_EQ(r.Elements[0].Start, 20);
    EXPECT_EQ(r.Elements[1].Start, 32);
    EXPECT_EQ(r.Elements[2].Start, 32 + 759 + 8);
    EXPECT_EQ(r.Elements[31].Path, "/MPCK/CHND");
    EXPECT_EQ(r.Elements[31].Start, out.Size() - 150);
    // The file is 23321 bytes, under 65536, so the low two size bytes hold the whole form size,
    // which excludes the 8-byte RIFF header.
    EXPECT_EQ(out.Bytes()[4] | (out.Bytes()[5] << 8), out.Size() - 8);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(r.FindChunk("MPCK/MAPD", i + 1)->AsString(), maps[static_cast<size_t>(i)]);
    EXPECT_EQ(r.FindChunk("MPCK/MAPD", 31), nullptr);
}

TEST(RiffWriter, MisuseRaisesWriteErrors) {
    TMemoryStream out;
    TRiffWriter w(out);
    EXPECT_THROW(w.EndChunk(), EWriteError);
    EXPECT_THROW(w.WriteChunk("TOOLONG", "x"), EWriteError);
    EXPECT_THROW(w.BeginForm("ABC"), EWriteError);
    w.BeginChunk("DATA");
    // A data chunk takes no children, so opening a list or chunk inside it raises.
    EXPECT_THROW(w.BeginList("SUBL"), EWriteError);
    EXPECT_THROW(w.WriteChunk("MORE", "x"), EWriteError);
    w.EndChunk();
    // The failed calls wrote nothing, so only the empty DATA chunk is in the stream.
    EXPECT_EQ(out.AsString(), "DATA" + U32(0));
}
