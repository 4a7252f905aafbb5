/*
 * Tests the text and stream helpers: line reading from streams, hex parsing, padding, lookup in
 * key,value lists, default extensions, number and RGB checks, replacing, trimming and counting.
 */
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "core/QVToolbox.h"

// ReadLine consumes through the line end and drops CR LF or LF. A lone "\n" gives one empty line,
// and at end of stream it yields "".
TEST(Toolbox, ReadLineHandlesCrLfAndEmptyLines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"x\n\ny", {"x", "", "y"}},
        {"\n", {""}},
        {"only", {"only"}},
    };
    for (const auto& c : cases) {
        TMemoryStream s(c.bytes);
        std::vector<std::string> got;
        while (s.Position() < s.Size()) {
            std::string line;
            ReadLine(s, line);
            got.push_back(line);
        }
        EXPECT_EQ(got, c.lines) << c.bytes;
        std::string after;
        ReadLine(s, after);
        EXPECT_EQ(after, "");
    }
}

TEST(Toolbox, ReadLineAcrossChunkBoundaries) {
    // Lines longer than the 512-byte buffer, and a CR LF split across two chunks.
    std::string first(511, 'a');
    std::string second(1300, 'b');
    // The CR is the last byte of the first 512-byte chunk and the LF the first byte of the next.
    // The pair still counts as one line end, so the position is 511 + 2 = 513.
    TMemoryStream s(first + "\r\n" + second + "\n" + "\ntail");
    std::string line;
    ReadLine(s, line);
    EXPECT_EQ(line, first);
    EXPECT_EQ(s.Position(), 513);
    ReadLine(s, line);
    EXPECT_EQ(line, second);
    ReadLine(s, line);
    EXPECT_EQ(line, "");
    ReadLine(s, line);
    EXPECT_EQ(line, "tail");
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(Toolbox, HexToInt) {
    EXPECT_EQ(HexToInt("ff"), 255);
    EXPECT_EQ(HexToInt(""), 0);
    // Eight F digits wrap to -1 in 32 bits. The error message shows the input upper-cased.
    EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
    try {
        HexToInt("1g2");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Not a hexadecimal expression! ('1G2')");
    }
}

TEST(Toolbox, TextHelpers) {
    // The width is a minimum; longer numbers are never cut.
    EXPECT_EQ(IntToStrPadded(8, 9, ' '), "        8");
    EXPECT_EQ(IntToStrPadded(-5, 4, ' '), "  -5");
    EXPECT_EQ(IntToStrPadded(12345, 3, '0'), "12345");

    // The list alternates keys and results and may end with a default. "left" falls to the default
    // "0", and a list with no default gives "".
    EXPECT_EQ(Translate("center", "CENTER,1,RIGHT,2,0"), "1");
    EXPECT_EQ(Translate("left", "CENTER,1,RIGHT,2,0"), "0");
    EXPECT_EQ(Translate("tga", "BMP,1,GSD,2,QVR,3,TGA,4,0"), "4");
    EXPECT_EQ(Translate("x", "A,1,B,2"), "");

    EXPECT_EQ(AddDefaultExtension("font", ".tga"), "font.tga");
    EXPECT_EQ(AddDefaultExtension("FONT.TGA", "tga"), "FONT.TGA");
    EXPECT_EQ(AddDefaultExtension("a.b", "tga"), "a.b");
    EXPECT_EQ(AddDefaultExtension(".x", "tga"), ".x.tga");
    EXPECT_EQ(AddDefaultExtension("mytga", "tga"), "mytga");

    EXPECT_TRUE(IsNumber("-12.5", 0));
    EXPECT_TRUE(IsNumber("1..2", '.'));
    EXPECT_FALSE(IsNumber("-", 0));
    EXPECT_FALSE(IsNumber("", 0));
    EXPECT_FALSE(IsNumber("1e5", 0));
    EXPECT_FALSE(IsNumber("--1", 0));

    // Replacing repeats until no match is left: "+++" becomes "++", then "+".
    EXPECT_EQ(ReplaceAll("+++", "++", "+"), "+");
    EXPECT_EQ(ReplaceAll("aXbXc", "X", "--"), "a--b--c");
    // Only spaces are trimmed; the tab stays.
    EXPECT_EQ(TrimBlanks("  a\t "), "a\t");
    EXPECT_EQ(TrimLeftBlanks("  a "), "a ");
    EXPECT_EQ(TrimRightBlanks("  a "), "  a");
    EXPECT_EQ(CountChar('.', "a.b.c"), 2);
    // Gives the 1-based position of the n-th match counted from the right, or 0 when there are
    // fewer matches.
    EXPECT_EQ(RPosN("\\", "a\\b\\c", 1), 4);
    EXPECT_EQ(RPosN("\\", "a\\b\\c", 2), 2);
    EXPECT_EQ(RPosN("\\", "a\\b\\c", 3), 0);
    // 0xB5 is 10110101 in binary, which has five set bits.
    EXPECT_EQ(CountBits(0xB5), 5);
    EXPECT_TRUE(IsHexRGB("00FF7A"));
    // Only upper-case hex digits count, and exactly six of them.
    EXPECT_FALSE(IsHexRGB("00ff7a"));
    EXPECT_FALSE(IsHexRGB("00FF7"));
}
