/*
 * Tests TIniFile's parsing and lookup: section names and types, list sections, key lookup with a
 * fallback section, RGB parsing, logged warnings on misuse of list calls, hostile text, reading
 * from a stream position, and opening by name. Dump flattens a parsed file into its section-table
 * entries. Each entry is shown as name=type, where [*Name] headers give type 1 (list) and [Name]
 * headers give type 0, and is followed by its stored lines. Warnings are checked through
 * TLogCapture, which collects the log lines written while it is alive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "storage/QVStream.h"

namespace {

// The game's configuration, shaped as the data builder writes it (CR LF).
std::string GameIni() {
    // The comment line before the first header is dropped by the parser. The blank lines end each
    // block, and the ones after list items do not count as items.
    const char* lines[] = {
        "; Quillmoor configuration",
        "[*GFXList]",
        "explosion.tga:D,Explosion",
        "enemy3.tga,3",
        ".tiles.tga[4],@",
        ".tiles.tga[0],B",
        ".player.tga[0],S",
        ".player.tga[1],S2",
        ".player.tga[2],S3",
        ".player.tga[3],S4",
        ".enemy1.tga[0],1",
        ".enemy1.tga[1],12",
        ".enemy1.tga[2],13",
        ".enemy1.tga[3],14",
        ".enemy2.tga[0],2",
        ".enemy2.tga[1],22",
        ".enemy2.tga[2],23",
        ".enemy2.tga[3],24",
        ".tiles.tga[1],b",
        ".tiles.tga[2],+",
        ".tiles.tga[3],=",
        "tiles.tga[5],.",
        ".tiles.tga[6],X",
        ".tiles.tga[7],x",
        "",
        "[*Menu.Fonts]",
        "Original",
        "Red",
        "Blue",
        "",
        "[*Game.Fonts]",
        "Original",
        "Bluish",
        "Metro",
        "",
        "[Original]",
        "File=font.tga",
        "Type=TGA",
        "Color=FFFFFF",
        "Colorkey=000000",
        "",
        "[Blue]",
        "File=font.tga",
        "Type=TGA",
        "Color=4080D0",
        "Colorkey=000000",
        "",
        "[Bluish]",
        "File=font.tga",
        "Type=TGA",
        "Color=C0C0D0",
        "Colorkey=000000",
        "",
        "[Gray]",
        "File=font.tga",
        "Type=TGA",
        "Color=C0C0C0",
        "Colorkey=000000",
        "",
        "[Red]",
        "File=font.tga",
        "Type=TGA",
        "Color=D04040",
        "Colorkey=000000",
        "",
        "[Metro]",
        "File=font2.tga",
        "Type=TGA",
        "Color=B0C0D0",
        "Colorkey=000000",
        "",
        "[*Menu1]",
        "X=320|Y=240|Width=540|Height=192|AlignX=center|AlignY=center",
        "Font1=2|Font2=0|Font3=1|TextAlign=Center|TextOffsetY=0|RowHeight=48",
        "KeyUp=Up|KeyDown=Down|KeyLeft=Left|KeyRight=Right|KeySelect=Return|KeyEscape=Escape",
        ("ItemExt=\"Continue=C\" \"New game=N\" > \"@You will lose all progress!\" \"@Really start over?\" "
         "\"No=0\" \"Yes=1\" < \"Instructions=I\" \"Quit=Q\""),
        "",
        "[*Menu2]",
        "X=320|Y=240|Width=540|Height=144|AlignX=center|AlignY=center",
        "Font1=2|Font2=0|Font3=1|TextAlign=Center|TextOffsetY=0|RowHeight=48",
        "KeyUp=Up|KeyDown=Down|KeyLeft=Left|KeyRight=Right|KeySelect=Return|KeyEscape=Escape",
        "ItemExt=\"New game=N\" \"Instructions=I\" \"Quit=Q\"",
        "",
    };
    std::string text;
    // Every line, including the final blank one, ends in CR LF, so the parser must strip the CR
    // before each LF.
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

// Parses the given text from position 0 of a memory stream.
TIniFile ReadIni(const std::string& text) {
    TMemoryStream s(text);
    return TIniFile(s);
}

// Every section entry as "[entry]" followed by its stored lines.
std::vector<std::string> Dump(const TIniFile& ini) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < ini.Sections->Count(); ++i) {
        out.push_back("[" + ini.Sections->Strings(i) + "]");
        // The object of each section entry is the TStringList of that section's lines, listed here
        // exactly as stored.
        auto* lines = static_cast<TStringList*>(ini.Sections->Objects(i));
        for (int32_t j = 0; j < lines->Count(); ++j) out.push_back(lines->Strings(j));
    }
    return out;
}

using Lines = std::vector<std::string>;

}  // namespace

// Stored section names keep their written case and lose the leading *. SectionType, ListItemCount,
// ReadListItem and ReadString all match names without regard to case.
TEST(IniFile, GameIniSectionsAndLists) {
    TMemoryStream s(GameIni());
    TIniFile ini(s);
    Lines names;
    for (int32_t i = 0; i < ini.Sections->Count(); ++i) names.push_back(ini.Sections->Strings(i));
    EXPECT_EQ(names, (Lines{"GFXList=1", "Menu.Fonts=1", "Game.Fonts=1", "Original=0", "Blue=0", "Bluish=0", "Gray=0",
                            "Red=0", "Metro=0", "Menu1=1", "Menu2=1"}));
    // A file read from a stream has an empty FileName.
    EXPECT_EQ(ini.FileName, "");

    EXPECT_EQ(ini.SectionType("gfxlist"), 1);
    EXPECT_EQ(ini.SectionType("ORIGINAL"), 0);
    // For a missing section, the only check is that it is not reported as a list.
    EXPECT_NE(ini.SectionType("Nowhere"), 1);

    // The count is 22: the blank line after the last item is dropped because trailing empty lines
    // leave a list. Index 19 is the only item without a leading dot.
    EXPECT_EQ(ini.ListItemCount("GFXList"), 22);
    EXPECT_EQ(ini.ReadListItem("GFXList", 0), "explosion.tga:D,Explosion");
    EXPECT_EQ(ini.ReadListItem("GFXList", 19), "tiles.tga[5],.");
    EXPECT_EQ(ini.ReadListItem("GFXList", 21), ".tiles.tga[7],x");
    EXPECT_EQ(ini.ListItemCount("Game.Fonts"), 3);
    EXPECT_EQ(ini.ReadListItem("game.fonts", 2), "Metro");
    EXPECT_EQ(ini.ListItemCount("Menu1"), 4);
    EXPECT_EQ(ini.ReadListItem("Menu1", 0), "X=320|Y=240|Width=540|Height=192|AlignX=center|AlignY=center");
    EXPECT_EQ(ini.ListItemCount("Menu2"), 4);
    EXPECT_EQ(ini.ReadListItem("Menu2", 3), "ItemExt=\"New game=N\" \"Instructions=I\" \"Quit=Q\"");

    EXPECT_EQ(ini.ReadString("original", "FILE", ""), "font.tga");
    EXPECT_EQ(ini.ReadString("Metro", "file", ""), "font2.tga");
    int32_t r = -1, g = -1, b = -1;
    // Color=4080D0 splits into the hex pairs 0x40, 0x80 and 0xD0, so the 255 defaults go unused.
    ini.ReadRGB("Blue", "Color", 255, 255, 255, r, g, b);
    EXPECT_EQ((std::vector<int32_t>{r, g, b}), (std::vector<int32_t>{0x40, 0x80, 0xD0}));
    EXPECT_TRUE(ini.KeyExists("Red", "colorkey"));
    EXPECT_FALSE(ini.KeyExists("Red", "Size"));
    // List lines are not keys, so KeyExists finds nothing in a list section, even for a line it
    // holds.
    EXPECT_FALSE(ini.KeyExists("GFXList", "explosion.tga:D,Explosion"));
}

// Each case gives raw text with LF line ends and the full Dump expected. In normal sections a line
// without = is stored with =1 appended; in lists it is stored as written. A ; in the first column
// marks a comment, but a ; after blanks starts an ordinary line. Headers may carry blanks around
// them, and lines containing [ are trimmed, but a tab before [ means the line is not a header.
TEST(IniFile, ReadingRules) {
    // A repeated header, matched without case, sends its lines to the first section of that name
    // and keeps that section's type. It still adds an empty entry of its own, typed by its own
    // header. Empty lines are dropped only when nothing but exactly empty lines follows them to
    // the end of the list; a line of blanks is kept and stops this.
    struct Case {
        const char* what;
        std::string text;
        Lines dump;
    } cases[] = {
        {"bare word gets =1, nothing around = is trimmed", "[S]\nFlag\n  key = v  \nk=a=b\n\tTab=1\n",
         {"[S=0]", "Flag=1", "  key = v  ", "k=a=b", "\tTab=1"}},
        {"lines before the first header are dropped", "x=1\nplain\n\n[S]\ny=2\n", {"[S=0]", "y=2"}},
        {"blank lines skipped in normal sections, kept inside lists", "[S]\n\n   \na=1\n[*L]\na\n\n   \nb\n",
         {"[S=0]", "a=1", "[L=1]", "a", "", "   ", "b"}},
        {"comments; a ; after blanks is not one", "[S]\n;c\n  ;x\n[*L]\n;c\n  ;y\n",
         {"[S=0]", "  ;x=1", "[L=1]", "  ;y"}},
        {"headers with blanks around, lines with [ trimmed", "  [S]  \n  a[1] = 2  \n  [*L] \n  b[0]  \n  c  \n",
         {"[S=0]", "a[1] = 2", "[L=1]", "b[0]", "  c  "}},
        {"a tab before [ is kept, so the line is no header", "[S]\n\t[T]\n", {"[S=0]", "\t[T]=1"}},
        {"a bracketed line inside a list opens a new section", "[*L]\nitem\n[Next]\nk=v\n",
         {"[L=1]", "item", "[Next=0]", "k=v"}},
        {"repeated name continues the first section and keeps its type",
         "[A]\nx=1\n[*B]\nl1\n[a]\ny=2\n[b]\nz\n",
         {"[A=0]", "x=1", "y=2", "[B=1]", "l1", "z", "[a=0]", "[b=0]"}},
        {"only exactly empty trailing lines leave a list", "[*L]\na\n\n  \n\n\n[*M]\n\n\n",
         {"[L=1]", "a", "", "  ", "[M=1]"}},
        {"empty names ([*] continues [])", "[]\nk=v\n[*]\nitem\n", {"[=0]", "k=v", "item=1", "[=1]"}},
        {"an empty list name", "[*]\nitem\n", {"[=1]", "item"}},
        {"a name holding = is kept whole", "[a=b]\nk=v\n", {"[a=b=0]", "k=v"}},
        {"no line end at the end", "[*L]\nlast", {"[L=1]", "last"}},
        {"CR alone does not end a line", "[S]\rk=v\r\n[*L]\nx\ry\r\n", {"[L=1]", "x\ry"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump(ReadIni(c.text)), c.dump) << c.what;
}

TEST(IniFile, ReadStringAndFallbacks) {
    TIniFile ini = ReadIni(
        "[Font]\nFile=a.tga\nColor=\nName\n"
        "[Base]\nColor=102030\nSize=3\nFile=\n"
        "[*List]\nSize=9\nWidth=7\n");
    // The fourth argument names a fallback section. It is consulted only when the own value is
    // missing or empty, and only for that one key.
    struct Case {
        const char* section;
        const char* key;
        const char* fallback;
        std::string want;
    } cases[] = {
        {"font", "FILE", "", "a.tga"},
        {"Font", "Name", "", "1"},
        {"Font", "Color", "", "dflt"},       // empty value counts as missing
        {"Font", "Color", "Base", "102030"},  // ... and the fallback supplies it
        {"Font", "Size", "base", "3"},
        {"Font", "File", "Base", "a.tga"},  // own value wins
        {"Font", "Width", "List", "7"},     // a list fallback is searched the same way
        {"Font", "Missing", "Base", "dflt"},
        {"Font", "Size", "Nowhere", "dflt"},
        {"Base", "File", "", "dflt"},
        {"List", "Size", "", "dflt"},   // list sections have no keys
        {"Nowhere", "Size", "Base", "dflt"},
    };
    // None of these lookups writes to the log, whether it hits, misses or names a missing section.
    TLogCapture cap;
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt", c.fallback), c.want) << c.section << "." << c.key;
    EXPECT_TRUE(cap.Lines().empty());

    // ReadInteger follows the same fallback rule. The bare word Name reads as "1" and parses;
    // "a.tga" raises EConvertError instead of returning the default.
    EXPECT_EQ(ini.ReadInteger("Font", "Size", 5, "Base"), 3);
    EXPECT_EQ(ini.ReadInteger("Font", "Size", 5), 5);
    EXPECT_EQ(ini.ReadInteger("Font", "Name", 5), 1);
    EXPECT_THROW(ini.ReadInteger("Font", "File", 5), EConvertError);

    EXPECT_TRUE(ini.KeyExists("Font", "name"));
    EXPECT_FALSE(ini.KeyExists("Font", "Color"));
    EXPECT_FALSE(ini.KeyExists("Font", "Size"));  // KeyExists uses no fallback
}

// A value must be exactly six hex digits, read as pairs in R, G, B order. A missing key gives the
// defaults silently; a wrong length gives the defaults plus one warning naming section, key and
// value; a non-hex pair raises EConvertError.
TEST(IniFile, ReadRGB) {
    TIniFile ini = ReadIni("[C]\nLow=0a0b0c\nShort=12345\nLong=1234567\nBad=12G456\n");
    struct Case {
        const char* key;
        std::vector<int32_t> want;
        std::string warning;
    } cases[] = {
        {"Low", {10, 11, 12}, ""},
        {"Missing", {1, 2, 3}, ""},
        {"Short", {1, 2, 3},
         "[QVINIFile, TIniFile.ReadRGB] Invalid RGB value! (Section: C, Key: Short, Value: 12345)"},
        {"Long", {1, 2, 3},
         "[QVINIFile, TIniFile.ReadRGB] Invalid RGB value! (Section: C, Key: Long, Value: 1234567)"},
    };
    for (const auto& c : cases) {
        TLogCapture cap;
        int32_t r = -1, g = -1, b = -1;
        ini.ReadRGB("C", c.key, 1, 2, 3, r, g, b);
        EXPECT_EQ((std::vector<int32_t>{r, g, b}), c.want) << c.key;
        EXPECT_EQ(cap.Lines(), c.warning.empty() ? Lines{} : Lines{c.warning}) << c.key;
    }
    // "12G456" fails on its second pair, 'G4', which is the one named in the message.
    int32_t r, g, b;
    try {
        ini.ReadRGB("C", "Bad", 0, 0, 0, r, g, b);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Not a hexadecimal expression! ('G4')");
    }
    // The defaults' text goes through the fallback rules like any other value.
    TIniFile fb = ReadIni("[A]\n[B]\nColor=ABCDEF\n");
    // The color is missing in A and found in fallback B, so its digits decide the result rather
    // than the zero defaults.
    fb.ReadRGB("A", "Color", 0, 0, 0, r, g, b, "B");
    EXPECT_EQ((std::vector<int32_t>{r, g, b}), (std::vector<int32_t>{0xAB, 0xCD, 0xEF}));
}

// On every misuse ReadListItem returns "" and ListItemCount returns 0, each with exactly the
// listed warnings. A normal section logs two lines, the second naming the section and index. Valid
// indices run from 0 to count-1, and names match without case.
TEST(IniFile, ListCallsOnWrongSectionsWarn) {
    TIniFile ini = ReadIni("[Original]\nFile=font.tga\n[*L]\na\nb\n");
    struct Case {
        const char* what;
        std::function<std::string()> call;
        std::string result;
        Lines warnings;
    } cases[] = {
        {"item of a normal section", [&] { return ini.ReadListItem("Original", 0); }, "",
         {"[QVINIFile, TIniFile.ReadListItem] ReadListItem is not allowed on stNormal type Sections!",
          "[QVINIFile, TIniFile.ReadListItem] Section: Original Index: 0"}},
        {"item of a missing section", [&] { return ini.ReadListItem("Gone", 1); }, "",
         {"[QVINIFile, TIniFile.ReadListItem] Section not found! (Gone)"}},
        {"index past the end", [&] { return ini.ReadListItem("L", 2); }, "",
         {"[QVINIFile, TIniFile.ReadListItem] Index is out of range! (2)"}},
        {"negative index", [&] { return ini.ReadListItem("L", -1); }, "",
         {"[QVINIFile, TIniFile.ReadListItem] Index is out of range! (-1)"}},
        {"last item", [&] { return ini.ReadListItem("l", 1); }, "b", {}},
        {"count of a missing section", [&] { return std::to_string(ini.ListItemCount("Gone")); }, "0",
         {"[QVINIFile, TIniFile.ListItemCount] Section not found! (Gone)"}},
        {"count of a normal section", [&] { return std::to_string(ini.ListItemCount("original")); }, "0",
         {"[QVINIFile, TIniFile.ListItemCount] ListItemCount is only allowed on List type Sections! (original)"}},
    };
    for (const auto& c : cases) {
        TLogCapture cap;
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(cap.Lines(), c.warnings) << c.what;
    }
}

TEST(IniFile, HostileText) {
    // NUL bytes are ordinary characters.
    TIniFile nul = ReadIni(std::string("[S]\nk=a\0b\n[*L]\n\0\n", 17));
    EXPECT_EQ(nul.ReadString("S", "k", ""), std::string("a\0b", 3));
    EXPECT_EQ(nul.ReadListItem("L", 0), std::string(1, '\0'));

    // Lines far longer than any buffer.
    std::string longValue(200000, 'v');
    // The list item has no line end, so the text's last line is taken whole when the text ends.
    TIniFile big = ReadIni("[S]\nk=" + longValue + "\n[*L]\n" + longValue + longValue);
    EXPECT_EQ(big.ReadString("S", "k", ""), longValue);
    EXPECT_EQ(big.ReadListItem("L", 0), longValue + longValue);

    // Many headers: each is registered without walking the ones before it.
    std::string many;
    // 50000 distinct headers, then a repeat of the first in lower case. The repeat adds one entry,
    // giving 50001, while its key lands in S0.
    for (int i = 0; i < 50000; ++i) many += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    many += "[s0]\nextra=1\n";
    TIniFile wide = ReadIni(many);
    EXPECT_EQ(wide.Sections->Count(), 50001);
    EXPECT_EQ(wide.ReadString("s49999", "K", ""), "49999");
    EXPECT_EQ(wide.ReadString("S0", "extra", ""), "1");  // the repeated name continued the first

    // A text of CR line ends is one line with no header.
    EXPECT_EQ(ReadIni("[S]\rk=v\r[T]\r").Sections->Count(), 0);

    // Empty and header-only texts.
    EXPECT_EQ(ReadIni("").Sections->Count(), 0);
    // The lone "[" and "]" lines are not headers and come before any header, so they are dropped.
    // Only [] registers: an empty name of type 0.
    TIniFile brackets = ReadIni("[\n]\n[]");
    EXPECT_EQ(Dump(brackets), (Lines{"[=0]"}));
    EXPECT_EQ(brackets.SectionType(""), 0);
}

TEST(IniFile, ReadsFromTheStreamPosition) {
    TMemoryStream s("[Skipped]\na=1\n[Kept]\nb=2\n");
    // Offset 14 is the start of "[Kept]" (10 bytes for the first header line plus 4 for "a=1\n"),
    // so the skipped section is never read.
    s.SetPosition(14);
    TIniFile ini(s);
    EXPECT_EQ(Dump(ini), (Lines{"[Kept=0]", "b=2"}));
    // Reading consumes the stream to its end.
    EXPECT_EQ(s.Position(), s.Size());
}

// Opening by file name still leaves FileName empty. A missing file raises EOpenStreamError with
// the full path in its message.
TEST(IniFile, OpensByNameThroughTheStreamOpener) {
    std::string name = TestDir() + "byname.ini";
    WriteFileBytes(name, GameIni());
    TIniFile ini(name);
    EXPECT_EQ(ini.FileName, "");
    EXPECT_EQ(ini.Sections->Count(), 11);
    EXPECT_EQ(ini.ReadString("Red", "Color", ""), "D04040");
    try {
        TIniFile missing(TestDir() + "missing.ini");
        FAIL() << "no exception";
    } catch (const EOpenStreamError& e) {
        EXPECT_EQ(e.Message(), "OpenStream failed: " + TestDir() + "missing.ini");
    }
    // Without the stream opener (a tool that did not start it) the same
    // exception comes, not a crash.
    std::unique_ptr<TQVStreamOpener> opener = std::move(StreamOpener);
    EXPECT_THROW(TIniFile{name}, EOpenStreamError);
    StreamOpener = std::move(opener);
}
