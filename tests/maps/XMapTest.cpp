/*
 * Tests TXMap Save and Load. Save picks a form from a mode letter in either case: 'B' writes MAPB
 * with one-byte cells, 'W' MAPW with two-byte cells, 'T' MAPT rows of characters and 'X' MAPX rows
 * of hex numbers. It moves to MAPW or to the automatic choice where the cells or the letter
 * require, and returns false with nothing written when the map does not fit. Load dispatches on
 * the first four bytes and fills PhysicalTiles, then LogicalTiles, derived through the logical
 * wraps from physical to logical ID. The cases cover round trips, exact bytes, limits, and
 * truncated or malformed input.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "core/Exceptions.h"
#include "maps/XMapUnit.h"

namespace {

// Fails the calling test if Save refuses the map, but returns whatever bytes were written either
// way.
std::string Saved(TXMap& map, char mode) {
    TMemoryStream s;
    EXPECT_TRUE(map.Save(s, mode));
    return s.AsString();
}

void LoadBytes(TXMap& map, const std::string& bytes) {
    TMemoryStream s(bytes);
    map.Load(s);
}

// Cell blocks always match the size.
void ExpectConsistent(const TXMap& map) {
    EXPECT_EQ(map.PhysicalTiles.size(), size_t(map.Width) * size_t(map.Height));
    EXPECT_EQ(map.LogicalTiles.size(), map.PhysicalTiles.size());
}

// Only lines opening with '[' count as warnings, which leaves out Load's "<...> First 4 char" line
// and the pack's "(...)" lines.
std::vector<std::string> Warnings(const TLogCapture& cap) {
    std::vector<std::string> out;
    for (const std::string& l : cap.Lines())
        if (!l.empty() && l[0] == '[') out.push_back(l);
    return out;
}

// Builds a 3×2 map whose wraps send tiles[0] to 200 and tiles[1] to 7, applied so LogicalTiles
// already holds what a loaded copy must derive; 200 fits a MAPB byte and MAPT's three digits.
void MakeSample(TXMap& map, const std::vector<int32_t>& tiles) {
    ASSERT_TRUE(map.SetSize(3, 2));
    map.PhysicalTiles = tiles;
    map.Author = "Ann Author";
    map.MapName = "Unknown";
    map.Game = "";
    map.AddLogicalWrap(tiles[0], 200);
    map.AddLogicalWrap(tiles[1], 7);
    map.ApplyLogicalWraps();
    map.ExtraLines->Add("MapX=1237");
    map.ExtraLines->Add("Time=1800");
}

}  // namespace

TEST(XMap, SaveThenLoadRoundTripsInEveryForm) {
    // MAPB and MAPT carry tiles up to 255, including 13 and 32, while MAPW and MAPX carry 16-bit
    // values up to 65535.
    struct Case {
        char mode;
        std::string signature;
        std::vector<int32_t> tiles;
    } cases[] = {
        {'B', "MAPB", {0, 1, 255, 128, 13, 32}},
        {'T', "MAPT", {0, 1, 255, 128, 13, 32}},
        {'W', "MAPW", {300, 65535, 0, 32, 1, 256}},
        {'X', "MAPX", {300, 65535, 0, 32, 1, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        TXMap map;
        MakeSample(map, c.tiles);
        std::string bytes = Saved(map, c.mode);
        EXPECT_EQ(bytes.substr(0, 4), c.signature);

        TXMap back;
        LoadBytes(back, bytes);
        EXPECT_EQ(back.Status, "OK");
        EXPECT_EQ(back.Width, 3);
        EXPECT_EQ(back.Height, 2);
        EXPECT_EQ(back.PhysicalTiles, c.tiles);
        EXPECT_EQ(back.LogicalTiles, map.LogicalTiles);
        EXPECT_EQ(back.Author, "Ann Author");
        EXPECT_EQ(back.MapName, "Unknown");
        // The empty Game reads back as "Unknown", the same text MapName was given.
        EXPECT_EQ(back.Game, "Unknown");
        ASSERT_EQ(back.LogicalWraps.size(), 2u);
        EXPECT_EQ(back.LogicalWraps[0].PhysicalID, c.tiles[0]);
        EXPECT_EQ(back.LogicalWraps[0].LogicalID, 200);
        EXPECT_EQ(back.LogicalWraps[1].LogicalID, 7);
        EXPECT_EQ(back.ExtraLines->Text(), "MapX=1237\nTime=1800\n");

        // An empty map survives too.
        TXMap empty, emptyBack;
        LoadBytes(emptyBack, Saved(empty, c.mode));
        EXPECT_EQ(emptyBack.Status, "OK");
        EXPECT_EQ(emptyBack.Width, 0);
        EXPECT_EQ(emptyBack.Height, 0);
    }
}

// The largest MAPW map with the most wraps it can hold: every cell finds
// its wrap (the first one of an ID decides) in one pass, not cells x wraps.
TEST(XMap, LargestWideMapWithMostWraps) {
    // Width and height 255 give 65025 two-byte cells, and cell i holds tile i.
    std::string bytes = std::string("MAPW\xff\xff", 6);
    auto u16 = [&](uint32_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    };
    for (uint32_t i = 0; i < 255 * 255; ++i) u16(i);
    // Three empty texts follow the cells, then a 16-bit count of 65535 wraps.
    bytes += std::string(3, '\0');
    u16(65535);
    u16(5);
    u16(12345);  // first wrap of 5
    // k runs to 65533, so physical IDs fall from 65534 to 1 and none is 0. Physical 5 comes again
    // at k = 65529, but the earlier 12345 wins.
    for (uint32_t k = 0; k < 65534; ++k) {
        u16(65534 - k);  // physical 65534 down to 1 ...
        u16(k);          // ... becomes 65534 - physical
    }
    // A zero length byte ends the extra lines.
    bytes += '\0';
    TXMap map;
    LoadBytes(map, bytes);
    ASSERT_EQ(map.Status, "OK");
    ASSERT_EQ(map.LogicalWraps.size(), 65535u);
    ASSERT_EQ(map.LogicalTiles.size(), 65025u);
    EXPECT_EQ(map.LogicalTiles[0], 0);  // no wrap for 0
    EXPECT_EQ(map.LogicalTiles[5], 12345);
    // Cell 1 holds physical 1, reached at k = 65533; cell 65024 gets 65534 - 65024 = 510.
    EXPECT_EQ(map.LogicalTiles[1], 65533);
    EXPECT_EQ(map.LogicalTiles[65024], 65534 - 65024);
}

TEST(XMap, SavingWritesTheCellsWhateverTheOrigin) {
    for (char mode : {'B', 'T', 'W', 'X'}) {
        TXMap map;
        MakeSample(map, {1, 2, 3, 4, 5, 6});
        map.OriginX = 5;
        map.OriginY = -2;
        TXMap back;
        LoadBytes(back, Saved(map, mode));
        EXPECT_EQ(back.PhysicalTiles, (std::vector<int32_t>{1, 2, 3, 4, 5, 6})) << mode;
        // The check of what a form can hold looks at the same cells.
        map.PhysicalTiles[5] = -1;
        TMemoryStream s;
        EXPECT_FALSE(map.Save(s, mode)) << mode;
    }
}

TEST(XMap, ExactBytesOfEachForm) {
    TXMap map;
    ASSERT_TRUE(map.SetSize(2, 2));
    map.PhysicalTiles = {65, 32, 32, 66};
    map.Author = "Al";
    map.AddLogicalWrap(65, 1);
    map.ExtraLines->Add("T=1");
    // MAPB layout: signature, width and height bytes, cells row by row, the author with a length
    // byte, two empty texts, a wrap-count byte, each wrap as a physical and a logical byte, then
    // each extra line with a length byte and a zero length to end: 4 + 2 + 4 + 3 + 2 + 1 + 2 + 4 +
    // 1 = 23 bytes.
    EXPECT_EQ(Saved(map, 'b'), std::string("MAPB\x02\x02" "A  B" "\x02" "Al" "\x00\x00" "\x01" "A\x01" "\x03T=1" "\x00", 23));
    // MAPW keeps one-byte width and height but writes cells, the wrap count and both wrap IDs as
    // 16 bits, low byte first, for 30 bytes.
    EXPECT_EQ(Saved(map, 'w'), std::string("MAPW\x02\x02" "A\0 \0 \0B\0" "\x02" "Al" "\x00\x00" "\x01\x00" "A\0\x01\0"
                                           "\x03T=1" "\x00", 30));
    // MAPT writes a wrap as the physical tile's character and three decimal digits, and each row
    // as its characters.
    EXPECT_EQ(Saved(map, 't'), "MAPT\r\nWI2\r\nHE2\r\nAUAl\r\nLWA001\r\nMPA\r\nMP B\r\nEXT=1\r\nXX\r\n");
    // MAPX writes a wrap as two five-digit decimal IDs, 00065 and 00001, while a row gives each
    // cell as a space and four hex digits.
    EXPECT_EQ(Saved(map, 'x'),
              "MAPX\r\nWI2\r\nHE2\r\nAUAl\r\nLW0006500001\r\nMP 0041 0020\r\nMP 0020 0042\r\nEXT=1\r\nXX\r\n");
    // No wraps: no "LW" line in either text form.
    map.LogicalWraps.clear();
    EXPECT_EQ(Saved(map, 'T').find("LW"), std::string::npos);
    EXPECT_EQ(Saved(map, 'X').find("LW"), std::string::npos);
}

TEST(XMap, LongWrapListsSplitIntoLinesOf240Characters) {
    TXMap map;
    // Each MAPT wrap group is a character plus three digits, so 60 groups fill 240 characters and
    // the 61st opens a second LW line.
    for (int i = 0; i < 61; ++i) map.AddLogicalWrap(65, i);
    std::string t = Saved(map, 'T');
    size_t a = t.find("LW"), b = t.find("LW", a + 1);
    ASSERT_NE(b, std::string::npos);
    // The gap between the two LW lines is the "LW" key, 240 characters and CRLF.
    EXPECT_EQ(b - a, 2 + 240 + 2u);
    TXMap back;
    // Loading joins the groups of both lines into all 61 wraps.
    LoadBytes(back, t);
    EXPECT_EQ(back.LogicalWraps.size(), 61u);
    EXPECT_EQ(back.LogicalWraps[60].LogicalID, 60);
}

TEST(XMap, ModeChoiceAndItsWarnings) {
    const std::string below1 = "[XMapUnit, TXMap.Save] The tile map contains tiles only with ID below 256,";
    const std::string below2 = "[XMapUnit, TXMap.Save] so 8 bit binary mode will be used.";
    const std::string above1 = "[XMapUnit, TXMap.Save] The tile map contains tiles with ID above 255,";
    const std::string above2 = "[XMapUnit, TXMap.Save] so cannot use file formats with 8 bit tile size.";
    const std::string above3 = "[XMapUnit, TXMap.Save] Using 16 bit binary mode.";
    const std::string unknown1 = "[XMapUnit, TXMap.Save] Unknown mode specified, using automatic mode determination.";
    const std::string unknown2 = "[XMapUnit, TXMap.Save] (Always binary, using 8 or 16 bit mode depending tile IDs in map.)";
    // 'a' picks MAPB or MAPW by the largest tile. 'x' holds 256 and 'w' stays MAPW for small
    // tiles, while 't' and 'B' move to MAPW once a tile exceeds 255. An unknown letter ('q', '\0')
    // falls back to the automatic choice and logs that first.
    struct Case {
        char mode;
        int32_t largest;
        std::string signature;
        std::vector<std::string> warnings;
    } cases[] = {
        {'a', 255, "MAPB", {below1, below2}},
        {'a', 256, "MAPW", {above1, above2, above3}},
        {'x', 256, "MAPX", {}},
        {'t', 256, "MAPW", {above1, above2, above3}},
        {'B', 256, "MAPW", {above1, above2, above3}},
        {'w', 5, "MAPW", {}},
        {'t', 5, "MAPT", {}},
        {'q', 5, "MAPB", {unknown1, unknown2, below1, below2}},
        {'\0', 300, "MAPW", {unknown1, unknown2, above1, above2, above3}},
    };
    for (const Case& c : cases) {
        TXMap map;
        ASSERT_TRUE(map.SetSize(2, 1));
        map.PhysicalTiles = {1, c.largest};
        TLogCapture cap;
        EXPECT_EQ(Saved(map, c.mode).substr(0, 4), c.signature) << c.mode;
        EXPECT_EQ(Warnings(cap), c.warnings) << c.mode;
    }
}

TEST(XMap, MapsTheFormCannotHoldAreRefused) {
    // Each case breaks one limit on a 1×1 map of tile 1. The limits are: one-byte width and height
    // in both binary forms, per-form tile ranges (above 65535 refused even by 'A'), one-byte text
    // lengths, and no line feeds in text forms. Also checked are a zero length, which already ends
    // binary extra lines, a one-byte wrap count and IDs in MAPB, three-digit MAPT wraps and
    // non-negative IDs.
    struct Case {
        const char* what;
        char mode;
        void (*change)(TXMap&);
    } cases[] = {
        {"wide", 'B', [](TXMap& m) { m.Resize(256, 1); }},
        {"tall", 'W', [](TXMap& m) { m.Resize(1, 256); }},
        {"negative tile", 'B', [](TXMap& m) { m.PhysicalTiles[0] = -1; }},
        {"line feed tile", 'T', [](TXMap& m) { m.PhysicalTiles[0] = 10; }},
        {"tile above 65535", 'X', [](TXMap& m) { m.PhysicalTiles[0] = 65536; }},
        {"tile above 65535", 'A', [](TXMap& m) { m.PhysicalTiles[0] = 65536; }},
        {"long text", 'B', [](TXMap& m) { m.Game = std::string(256, 'g'); }},
        {"line feed text", 'X', [](TXMap& m) { m.Author = "a\nb"; }},
        {"empty extra line", 'W', [](TXMap& m) { m.ExtraLines->Add(""); }},
        {"long extra line", 'B', [](TXMap& m) { m.ExtraLines->Add(std::string(256, 'e')); }},
        {"too many wraps", 'B', [](TXMap& m) { for (int i = 0; i < 256; ++i) m.AddLogicalWrap(1, 1); }},
        {"wrap above a byte", 'B', [](TXMap& m) { m.AddLogicalWrap(1, 256); }},
        {"wrap of four digits", 'T', [](TXMap& m) { m.AddLogicalWrap(1, 1000); }},
        {"negative wrap", 'X', [](TXMap& m) { m.AddLogicalWrap(-1, 1); }},
    };
    for (const Case& c : cases) {
        TXMap map;
        ASSERT_TRUE(map.SetSize(1, 1));
        map.PhysicalTiles[0] = 1;
        c.change(map);
        TMemoryStream s;
        TLogCapture cap;
        EXPECT_FALSE(map.Save(s, c.mode)) << c.what;
        // The refusal is decided before any byte is written, so the stream stays empty.
        EXPECT_EQ(s.Size(), 0) << c.what;
        EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.Save] Nothing was written.")) << c.what;
    }
    // A refused save to a file leaves the file as it was.
    std::string name = TestDir() + "refused.map";
    WriteFileBytes(name, "old");
    TXMap map;
    ASSERT_TRUE(map.SetSize(300, 1));
    // MAPB cannot hold 300 in its width byte, but MAPT writes the width as decimal text, so the
    // second save succeeds and reads back 300 wide.
    EXPECT_FALSE(map.Save(name, 'B'));
    EXPECT_EQ(ReadFileBytes(name), "old");
    EXPECT_TRUE(map.Save(name, 'T'));
    TXMap back;
    TMemoryStream file;
    file.LoadFromFile(name);
    back.Load(file);
    EXPECT_EQ(back.Width, 300);
}

// Size lines mixed with the rows: the rows read so far stay, each such line
// is ignored with a warning (it used to empty the whole map every time).
TEST(XMap, SizeLinesAfterTheRowsAreIgnored) {
    TXMap map;
    TLogCapture cap;
    LoadBytes(map, "MAPT\r\nWI2\r\nHE2\r\nMPab\r\nWI4000\r\nHE4000\r\nMPcd\r\nXX\r\n");
    EXPECT_EQ(map.Status, "OK");
    EXPECT_EQ(map.Width, 2);
    EXPECT_EQ(map.Height, 2);
    // The "cd" row still becomes row two, since the ignored size lines changed nothing.
    EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(Warnings(cap), (std::vector<std::string>{
                                 "[XMapUnit, TXMap.LoadMAPT] Size line after the map rows ignored in MAPT mode. (WI4000)",
                                 "[XMapUnit, TXMap.LoadMAPT] Size line after the map rows ignored in MAPT mode. (HE4000)"}));
}

TEST(XMap, TextRowsArePaddedCutAndLimitedToHeight) {
    TXMap map;
    TLogCapture cap;
    // With width 3, "a" is padded with spaces (32) and "bcdef" is cut to "bcd"; "xyz" would be a
    // third row of a two-row map, so it is dropped with one warning.
    LoadBytes(map, "MAPT\r\nWI3\r\nHE2\r\nMPa\r\nMPbcdef\r\nMPxyz\r\nXX\r\n");
    EXPECT_EQ(map.Status, "OK");
    EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{'a', 32, 32, 'b', 'c', 'd'}));
    EXPECT_EQ(Warnings(cap), (std::vector<std::string>{"[XMapUnit, TXMap.LoadMAPT] Too many map lines in MAPT mode."}));

    TXMap hex;
    TLogCapture cap2;
    // The four values are cut to three, and the second MP line exceeds the one-row height.
    LoadBytes(hex, "MAPX\r\nWI3\r\nHE1\r\nMP 0001 FFFF 0002 0003\r\nMP 0004\r\nXX\r\n");
    EXPECT_EQ(hex.PhysicalTiles, (std::vector<int32_t>{1, 65535, 2}));
    EXPECT_TRUE(cap2.Contains("[XMapUnit, TXMap.LoadMAPX] Too many map lines in MAPX mode."));
    // Lower-case hex digits are accepted, and the two missing cells are padded with 32 as in MAPT.
    LoadBytes(hex, "MAPX\r\nWI3\r\nHE1\r\nMP 00a1\r\nXX\r\n");
    EXPECT_EQ(hex.PhysicalTiles, (std::vector<int32_t>{0xA1, 32, 32}));

    // Bytes above 127 are tiles 128..255.
    LoadBytes(map, "MAPT\r\nWI2\r\nHE1\r\nMP\x80\xff\r\nXX\r\n");
    EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{128, 255}));
}

TEST(XMap, MissingWidthOrHeightTakeDefaults) {
    struct Case {
        std::string header;
        int32_t width, height;
        std::string status;
        std::vector<std::string> warnings;
    } cases[] = {
        {"WI3\r\n", 3, 20, "Map height is not specified in file!", {"Map height is not specified!"}},
        {"HE4\r\n", 32, 4, "Map width is not specified in file!", {"Map width is not specified!"}},
        {"", 32, 20, "Map width is not specified in file!",
         {"Map height is not specified!", "Map width is not specified!"}},
    };
    for (const Case& c : cases) {
        TXMap map;
        TLogCapture cap;
        LoadBytes(map, "MAPT\r\n" + c.header + "MPab\r\nXX\r\n");
        EXPECT_EQ(map.Width, c.width);
        EXPECT_EQ(map.Height, c.height);
        EXPECT_EQ(map.Status, c.status);
        ExpectConsistent(map);
        // The "ab" row still lands at the top left of the defaulted size.
        EXPECT_EQ(map.GetTile(0, 0), 'a');
        std::vector<std::string> expected;
        for (const std::string& w : c.warnings) expected.push_back("[XMapUnit, TXMap.LoadMAPT] " + w);
        EXPECT_EQ(Warnings(cap), expected);
    }
}

// A text map may name only one side; with no cells it must read back as the
// same empty map in every text form (its rows once came back as rows of a
// map without width, 32 cells wide and marked broken).
TEST(XMap, MapsWithoutColumnsOrRowsSaveAndLoadUnchanged) {
    const std::string fuzzed = "MAPT\r\nW\xc9" + std::string(61, '\0') +
                               std::string("5\r\nHE3\r\nMNSeed\r\nL0\xb7\x01\x00"
                                           "0`\x00\x00PS.#@1\r\nM12\r\nXX\r\n",
                                           42);
    // Unlike the defaults test these have no MP rows, so a missing WI leaves width 0 and Status
    // "OK" instead of 32.
    struct Case {
        std::string bytes;
        int32_t width, height;
    } cases[] = {
        {fuzzed, 0, 3},
        {"MAPT\r\nHE3\r\nXX\r\n", 0, 3},
        {"MAPX\r\nWI0\r\nHE2\r\nXX\r\n", 0, 2},
        {"MAPT\r\nWI4\r\nHE0\r\nXX\r\n", 4, 0},
    };
    for (const Case& c : cases) {
        TXMap map;
        LoadBytes(map, c.bytes);
        ASSERT_EQ(map.Status, "OK");
        ASSERT_EQ(map.Width, c.width);
        ASSERT_EQ(map.Height, c.height);
        // Each map must read back from all four forms with the same sides and matching cell
        // blocks.
        for (char mode : {'B', 'T', 'W', 'X'}) {
            TXMap again;
            LoadBytes(again, Saved(map, mode));
            EXPECT_EQ(again.Status, "OK") << mode;
            EXPECT_EQ(again.Width, c.width) << mode;
            EXPECT_EQ(again.Height, c.height) << mode;
            ExpectConsistent(again);
        }
    }
}

TEST(XMap, SignaturesThatAreNotReadableMaps) {
    struct Case {
        std::string bytes;
        std::string status;
        std::string warning;
    } cases[] = {
        {"MAPQ\x01\x02", "OK", "[XMapUnit, TXMap.Load] The MAPQ and other compressed formats are no longer supported."},
        {"MAPC", "OK", "[XMapUnit, TXMap.Load] The MAPC and other compressed formats are no longer supported."},
        {"MAPP", "OK", "[XMapUnit, TXMap.Load] The MAPP and other compressed formats are no longer supported."},
        {"MAPZ", "OK", "[XMapUnit, TXMap.Load] XMAP.Load: Unknown DFS byte! (Z)"},
        {"RIFF\x10\0\0\0MPCK", "Not an XMAP file!", ""},
        {"map", "Not an XMAP file!", ""},
        {"MAP", "Not an XMAP file!", ""},
        {"", "Not an XMAP file!", ""},
    };
    for (const Case& c : cases) {
        TXMap map;
        ASSERT_TRUE(map.SetSize(2, 2));
        map.Author = "before";
        TMemoryStream s(c.bytes);
        TLogCapture cap;
        map.Load(s);
        EXPECT_EQ(map.Status, c.status) << c.bytes;
        // Every case resets the map, so the 2×2 size and the "before" author are gone.
        EXPECT_EQ(map.Width, 0);
        EXPECT_EQ(map.Height, 0);
        EXPECT_EQ(map.Author, "Unknown");
        // Reading stops after the four signature bytes, or at the end of shorter input.
        EXPECT_EQ(s.Position(), std::min<int64_t>(4, c.bytes.size())) << c.bytes;
        // That line starts with '<', so Warnings leaves it out.
        EXPECT_TRUE(cap.Contains("<XMapUnit, TXMap.Load> First 4 char: '" + c.bytes.substr(0, 4) + "'"));
        std::vector<std::string> expected;
        if (!c.warning.empty()) expected.push_back(c.warning);
        EXPECT_EQ(Warnings(cap), expected) << c.bytes;
    }
}

TEST(XMap, ConversionErrorsRaiseAndLeaveTheMapConsistent) {
    struct Case {
        std::string bytes;
        std::string message;
    } cases[] = {
        {"MAPT\r\nWI2\r\nHEx1\r\n", "\"x1\" is an invalid integer"},
        {"MAPT\r\nWI2\r\nHE1\r\nMPab\r\nLWa0y1\r\n", "\"0y1\" is an invalid integer"},
        {"MAPX\r\nWI2\r\nHE2\r\nMP 0001 0002\r\nMP 0003 00G4\r\n", "Not a hexadecimal expression! ('00G4')"},
        {"MAPX\r\nWI2\r\nHE1\r\nLW00001abcde\r\n", "\"abcde\" is an invalid integer"},
    };
    for (const Case& c : cases) {
        TXMap map;
        try {
            LoadBytes(map, c.bytes);
            ADD_FAILURE() << "no exception for " << c.bytes;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // Even after the throw, the cell blocks match the size and Status stays "OK".
        ExpectConsistent(map);
        EXPECT_EQ(map.Status, "OK");
    }
}

TEST(XMap, TruncatedBinaryMapsNeverReadPastTheEnd) {
    TXMap map;
    MakeSample(map, {1, 2, 3, 4, 5, 6});
    for (char mode : {'B', 'W'}) {
        const std::string bytes = Saved(map, mode);
        // Every prefix of a saved MAPB and MAPW is loaded; from four bytes on, each prefix carries
        // a signature, so it counts as truncated rather than not a map.
        for (size_t n = 0; n < bytes.size(); ++n) {
            TXMap cut;
            TLogCapture cap;
            LoadBytes(cut, bytes.substr(0, n));
            ExpectConsistent(cut);
            if (n < 4) {
                EXPECT_EQ(cut.Status, "Not an XMAP file!");
                continue;
            }
            EXPECT_EQ(cut.Status, "Map data is truncated!") << mode << n;
            EXPECT_TRUE(cap.Contains(std::string("[XMapUnit, TXMap.Load] Unexpected end of map data in MAP") + mode +
                                     " mode."));
        }
    }
    // Width x height larger than the bytes present: nothing is allocated.
    TXMap big;
    // 255 × 255 two-byte cells need 130050 bytes and only 100 follow, so the size is refused
    // before any cells are allocated.
    LoadBytes(big, std::string("MAPW\xff\xff", 6) + std::string(100, '\0'));
    EXPECT_EQ(big.Status, "Map data is truncated!");
    EXPECT_EQ(big.Width, 0);
    EXPECT_TRUE(big.PhysicalTiles.empty());
    // Cells present but texts missing: the cells stay.
    LoadBytes(big, std::string("MAPB\x01\x01\x07", 7));
    EXPECT_EQ(big.Status, "Map data is truncated!");
    EXPECT_EQ(big.GetTile(0, 0), 7);
    EXPECT_EQ(big.LogicalTiles, (std::vector<int32_t>{7}));
}

TEST(XMap, SizesOutOfRangeInTextFormsAreRefused) {
    // Two billion wide in either header order, a negative width, and 60000 by 60000 are each
    // refused with one warning; the map is emptied and Author stays "Unknown".
    for (const std::string header : {"WI2000000000\r\nHE3\r\n", "HE3\r\nWI2000000000\r\n", "WI-4\r\n",
                                     "WI60000\r\nHE60000\r\n"}) {
        TXMap map;
        TLogCapture cap;
        LoadBytes(map, "MAPT\r\n" + header + "AUx\r\nMPabc\r\nXX\r\n");
        EXPECT_EQ(map.Status, "Map size is out of range!") << header;
        EXPECT_EQ(map.Width, 0);
        EXPECT_EQ(map.Height, 0);
        EXPECT_EQ(map.Author, "Unknown");
        ExpectConsistent(map);
        EXPECT_EQ(Warnings(cap).size(), 1u);
    }
    // Sizes given again after the first row are ignored, each with a
    // warning: the rows stay, and no line costs map-sized work.
    {
        std::string text = "MAPT\r\nWI3\r\nHE2\r\nMPzz\r\n";
        // The 1000 pairs of oversized lines after the first row, plus WI3 and HE2 repeated after
        // them, give 2000 + 2 = 2002 warnings.
        for (int i = 0; i < 1000; ++i) text += "WI2000\r\nHE2000\r\n";
        TXMap map;
        TLogCapture cap;
        LoadBytes(map, text + "WI3\r\nHE2\r\nMPab\r\nXX\r\n");
        EXPECT_EQ(map.Width, 3);
        EXPECT_EQ(map.Height, 2);
        // Both rows, "zz" and "ab", are padded to width 3 with 32.
        EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{'z', 'z', 32, 'a', 'b', 32}));
        EXPECT_EQ(Warnings(cap).size(), 2002u);
        ExpectConsistent(map);
    }
    // The height lowered after rows were read is ignored as well.
    TXMap map;
    // HE1 is ignored, so "ef" is still read as the third row.
    LoadBytes(map, "MAPT\r\nWI2\r\nHE3\r\nMPab\r\nMPcd\r\nHE1\r\nMPef\r\nXX\r\n");
    EXPECT_EQ(map.Height, 3);
    EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
    ExpectConsistent(map);
}

TEST(XMap, TextFormDetails) {
    // No "XX": the map ends with the stream, wraps applied. LF-only line ends work.
    TXMap map;
    TLogCapture cap;
    // "LWa009b" is one group mapping 'a' to 9 plus a leftover "b". "QQ?" is reported by its first
    // two characters and the empty line as "()", and GM sets Game.
    LoadBytes(map, "MAPT\nWI2\nHE1\nLWa009b\nMPab\nEXTime=5\nQQ?\n\nGMgame");
    EXPECT_EQ(map.Status, "OK");
    EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{'a', 'b'}));
    // Only 'a' has a wrap, so the second cell keeps 'b' as its logical ID.
    EXPECT_EQ(map.LogicalTiles, (std::vector<int32_t>{9, 'b'}));
    EXPECT_EQ(map.ExtraLines->Text(), "Time=5\n");
    EXPECT_EQ(map.Game, "game");
    EXPECT_EQ(Warnings(cap), (std::vector<std::string>{
                                 "[XMapUnit, TXMap.LoadMAPT] Incomplete wrap group in MAPT mode. (b)",
                                 "[XMapUnit, TXMap.LoadMAPT] Unknown identifier in MAPT mode. (QQ)",
                                 "[XMapUnit, TXMap.LoadMAPT] Unknown identifier in MAPT mode. ()",
                                 "[XMapUnit, TXMap.LoadMAPT] Map data ends without an XX line in MAPT mode.",
                             }));

    // A wrap line shorter than one group adds nothing; reading stops at "XX".
    TXMap hex;
    // LW0001 is shorter than one ten-digit MAPX group, so no wrap is added.
    TMemoryStream s(std::string("MAPX\r\nWI1\r\nHE1\r\nLW0001\r\nMP 0005\r\nXX\r\ntrailing"));
    TLogCapture cap2;
    hex.Load(s);
    EXPECT_TRUE(hex.LogicalWraps.empty());
    EXPECT_TRUE(cap2.Contains("[XMapUnit, TXMap.LoadMAPX] Incomplete wrap group in MAPX mode. (0001)"));
    // Load stops after "XX\r\n", leaving the eight bytes of "trailing" unread.
    EXPECT_EQ(s.Position(), s.Size() - 8);
    EXPECT_EQ(hex.GetTile(0, 0), 5);
}

