/*
 * Checks that TRiffReader parses the whole chunk tree when constructed, into a flat Elements table
 * of path, payload start and payload size. It also checks that FindChunk returns a stream holding
 * one chunk's payload. The byte images are built by hand with little-endian sizes and no pad
 * bytes, so every expected offset can be counted. Truncated, deeply nested and null inputs end the
 * parse quietly instead of raising.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "storage/RiffReaderUnit.h"

namespace {

// Four little-endian bytes; for example 258 gives the bytes 2, 1, 0, 0.
std::string U32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
// Id, size and payload, with no pad byte after an odd payload, so the next header starts right
// after the last payload byte.
std::string Data(const std::string& id, const std::string& payload) { return id + U32(uint32_t(payload.size())) + payload; }
// The size counts the four-byte type plus the children. The reader uses the type, not the id, as
// the path component.
std::string List(const std::string& id, const std::string& type, const std::string& children) {
    return id + U32(uint32_t(children.size() + 4)) + type + children;
}

// One element reduced to fields that can be compared, so whole tables can be checked with
// EXPECT_EQ.
struct TElem {
    std::string Path;
    int64_t Start, Size;
    bool operator==(const TElem&) const = default;
};
std::vector<TElem> ElementsOf(const TRiffReader& r) {
    std::vector<TElem> out;
    for (const auto& e : r.Elements) out.push_back({e.Path, e.Start, e.Size});
    return out;
}
std::ostream& operator<<(std::ostream& o, const TElem& e) { return o << e.Path << "@" << e.Start << "+" << e.Size; }

// An empty payload gives "" and a missing chunk gives <nil>, so the two cases stay distinct.
std::string Found(TRiffReader& r, const std::string& path, int32_t n) {
    auto s = r.FindChunk(path, n);
    if (!s) return "<nil>";
    EXPECT_EQ(s->Position(), 0);
    return s->AsString();
}

// A small map-pack-like form: odd sizes, no pad bytes, repeated paths, a
// nested list and a zero-size chunk.
const std::string Pack = List("RIFF", "MPCK",
                              Data("VERS", U32(1)) + Data("MAPD", "abcde") + Data("MAPD", "xyz") +
                                  List("LIST", "SUBL", Data("INFO", "i") + Data("NULL", "")) + Data("CHND", "chain"));

}  // namespace

TEST(RiffReader, IndexesPathsStartsAndOddSizesWithoutPadding) {
    TMemoryStream s(Pack);
    TRiffReader r(&s);
    EXPECT_EQ(r.FileName, "*");
    EXPECT_EQ(r.Depth, 0);
    EXPECT_EQ(r.CurrentPath, "");
    // Form header and type take 12 bytes, so VERS data starts at 12 + 8 = 20 and ends at 24. The
    // first MAPD data starts at 32 and ends at 37 with no pad, and the second starts at 45. LIST
    // header plus SUBL type end at 60, which puts INFO at 68, NULL at 77 and CHND at 85.
    const std::vector<TElem> expected = {
        {"/MPCK/VERS", 20, 4},       {"/MPCK/MAPD", 32, 5},       {"/MPCK/MAPD", 45, 3},
        {"/MPCK/SUBL/INFO", 68, 1},  {"/MPCK/SUBL/NULL", 77, 0},  {"/MPCK/CHND", 85, 5},
    };
    EXPECT_EQ(ElementsOf(r), expected);
}

TEST(RiffReader, FindChunkByPathAndOccurrence) {
    TMemoryStream s(Pack);
    TRiffReader r(&s);
    // Occurrences count from 1. An occurrence of 0, a negative one or one past the end gives null.
    // The leading slash is optional but case must match, a list path is not a chunk, and a
    // zero-size chunk gives an empty stream.
    const struct {
        std::string path;
        int32_t n;
        std::string expected;
    } cases[] = {
        {"/MPCK/MAPD", 1, "abcde"}, {"MPCK/MAPD", 2, "xyz"},      {"MPCK/MAPD", 3, "<nil>"},
        {"MPCK/MAPD", 0, "<nil>"},  {"MPCK/MAPD", -1, "<nil>"},   {"mpck/mapd", 1, "<nil>"},
        {"MPCK/SUBL/INFO", 1, "i"}, {"/MPCK/SUBL/NULL", 1, ""},   {"/MPCK/CHND", 1, "chain"},
        {"/MPCK", 1, "<nil>"},      {"", 1, "<nil>"},             {"/MPCK/VERS", 1, U32(1)},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(r, c.path, c.n), c.expected) << c.path << " " << c.n;
}

// A size past the stream end is recorded as claimed, and a cut header or list type adds nothing. A
// 0xFFFFFFFF list size still has its children read. A list size below four drops its children, and
// a stream without RIFF reads as a top-level chunk.
TEST(RiffReader, SizesBeyondTheStreamEndTheParseThere) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<TElem> elements;
    } cases[] = {
        {"list claims more than present", "RIFF" + U32(1000) + "MPCK" + Data("VERS", "1234") + Data("MAPD", "ab"),
         {{"/MPCK/VERS", 20, 4}, {"/MPCK/MAPD", 32, 2}}},
        {"data chunk claims more than present", "RIFF" + U32(100) + "MPCK" + Data("VERS", "1234") + "MAPD" + U32(50) + "ab",
         {{"/MPCK/VERS", 20, 4}, {"/MPCK/MAPD", 32, 50}}},
        {"header cut", "RIFF" + U32(100) + "MPCK" + Data("VERS", "1234") + "MA", {{"/MPCK/VERS", 20, 4}}},
        {"list type cut", "RIFF" + U32(100) + "MP", {}},
        {"empty stream", "", {}},
        {"4 GiB list", "LIST" + U32(0xFFFFFFFF) + "ABCD" + Data("DATA", "x"), {{"/ABCD/DATA", 20, 1}}},
        {"list shorter than its type", "RIFF" + U32(2) + "MPCK" + Data("VERS", "1234"), {}},
        {"no RIFF signature: a data chunk", Data("VERS", "12"), {{"/VERS", 8, 2}}},
    };
    for (const auto& c : cases) {
        TMemoryStream s(c.bytes);
        TRiffReader r(&s);
        EXPECT_EQ(ElementsOf(r), c.elements) << c.name;
    }
    // The cut payload is copied as far as it goes.
    TMemoryStream s(cases[1].bytes);
    TRiffReader r(&s);
    EXPECT_EQ(Found(r, "MPCK/MAPD", 1), "ab");
}

TEST(RiffReader, DeepNestingEndsTheParseInsteadOfTheStack) {
    std::string inner = Data("LEAF", "z");
    // Each pass wraps the previous result, so the leaf ends up 5000 levels down. The parse stops
    // before reaching it and leaves Depth at 0.
    for (int i = 0; i < 5000; ++i) inner = List("LIST", "DEEP", inner);
    TMemoryStream s(inner);
    TRiffReader r(&s);
    EXPECT_TRUE(r.Elements.empty());
    EXPECT_EQ(r.Depth, 0);

    std::string ok = Data("LEAF", "z");
    // The last wrap is outermost, so the path starts with L9__.
    for (int i = 0; i < 10; ++i) ok = List("LIST", "L" + std::to_string(i) + "__", ok);
    TMemoryStream s2(ok);
    TRiffReader r2(&s2);
    ASSERT_EQ(r2.Elements.size(), 1u);
    EXPECT_EQ(r2.Elements[0].Path, "/L9__/L8__/L7__/L6__/L5__/L4__/L3__/L2__/L1__/L0__/LEAF");
}

TEST(RiffReader, NullStreamAndReparse) {
    TRiffReader none(nullptr);
    EXPECT_TRUE(none.Elements.empty());
    EXPECT_EQ(none.FindChunk("/MPCK/VERS", 1), nullptr);

    TMemoryStream s(Pack);
    TRiffReader r(&s);
    r.Parse();  // Parse does not clear the elements
    // The second Parse appends the six elements again. MAPD now occurs four times, and the fourth
    // occurrence is the second copy of xyz.
    EXPECT_EQ(r.Elements.size(), 12u);
    EXPECT_EQ(Found(r, "MPCK/MAPD", 4), "xyz");
}

TEST(RiffReader, ListWritesTheElementTable) {
    TMemoryStream s(List("RIFF", "MPCK", Data("VERS", U32(1)) + Data("MAPD", "abc")));
    TRiffReader r(&s);
    TLogCapture cap;
    r.List();
    const std::string tag = "<RiffReaderUnit, TRiffReader.List> ";
    // Each line carries the unit and class.method tag. Each element row gives path, start and
    // size, and the FileName * marks a reader built from a stream.
    const std::vector<std::string> expected = {tag + "RiffReader listing starts...", tag + "* Created from stream.",
                                               tag + "/MPCK/VERS, 20, 4", tag + "/MPCK/MAPD, 32, 3",
                                               tag + "RiffReader listing ends."};
    EXPECT_EQ(cap.Lines(), expected);
}
