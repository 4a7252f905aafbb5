/*
 * Tests TXMapPack, which reads packs in three forms into Entries of name, note and raw map bytes,
 * plus a TXMapChain. The forms are a RIFF "MPCK" form of VERS, MAPD and CHND chunks, an "MPKT"
 * text form, and an "MPKB" binary form with an offset directory. GetMap decodes an entry into a
 * new TXMap on every call, and GetChainMap serves the entry named by the step at ChainPosition. In
 * the cases checked, Load returns the stream to where it found it and logs a map count after every
 * attempt; a refused RIFF pack empties Entries but keeps the chain. TXMapPackWriter output is
 * compared with the same hand-built RIFF bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/TestSupport.h"
#include "core/Exceptions.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapPackWriterUnit.h"
#include "storage/SPackUnit.h"

namespace {

// Four bytes, least significant first, the order of the RIFF size fields and of the chain
// operands.
std::string U32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A chunk is its four-letter id, the payload size and the payload, with nothing written after it.
std::string Chunk(const std::string& id, const std::string& payload) { return id + U32(payload.size()) + payload; }

// A MAPD payload holds a length byte and the name, a length byte and the note, then the map bytes,
// which run to the end of the chunk.
std::string Mapd(const std::string& name, const std::string& note, const std::string& map) {
    return Chunk("MAPD", std::string(1, char(name.size())) + name + std::string(1, char(note.size())) + note + map);
}

// The RIFF size counts the "MPCK" form type as well as the children, hence the added 4.
std::string Riff(const std::string& children) { return "RIFF" + U32(4 + children.size()) + "MPCK" + children; }

// One 'M' step per index, in the step encoding that XMapChainTest builds.
std::string ChainOf(std::initializer_list<int32_t> indexes) {
    std::string s;
    for (int32_t i : indexes) s += "M" + U32(static_cast<uint32_t>(i));
    return s;
}

// A small text map whose single row is the given text.
std::string TextMap(const std::string& row) {
    return "MAPT\r\nWI" + std::to_string(row.size()) + "\r\nHE1\r\nMP" + row + "\r\nEXTime=9\r\nXX\r\n";
}

// A 1×1 MAPB map of the given tile with a one-letter author and no wraps or extra lines. It is 13
// bytes in all, which the directory arithmetic in BinaryPacks depends on.
std::string BinaryMap(char tile) { return std::string("MAPB\x01\x01", 6) + tile + std::string("\x01" "A\0\0\0\0", 6); }

std::vector<std::string> Names(const TXMapPack& pack) {
    std::vector<std::string> out;
    for (const auto& e : pack.Entries) out.push_back(e.Name);
    return out;
}

// Prefix of the count line that Load logs at the end of every attempt, accepted or refused.
const std::string LoadedTag = "(XMapPackUnit, TXMapPack.Load) ";

}  // namespace

TEST(XMapPack, RiffPackServesMapsAndChain) {
    // The chain M2, M0, G1 gives three steps; entry 03 holds only the signature "MAPQ", which
    // decodes to an empty map.
    const std::string pack = Riff(Chunk("VERS", U32(1)) + Mapd("01", "", BinaryMap('a')) +
                                  Mapd("02", "note", TextMap("xyz")) + Mapd("03", "", "MAPQ") +
                                  Chunk("CHND", ChainOf({2, 0}) + "G" + U32(1)));
    // The pack need not start the stream; the position is given back.
    TMemoryStream s("junk" + pack);
    s.SetPosition(4);
    TXMapPack p;
    TLogCapture cap;
    p.Load(s);
    // Load leaves the stream where the pack began, not after it.
    EXPECT_EQ(s.Position(), 4);
    EXPECT_TRUE(cap.Contains(LoadedTag + "3 maps loaded."));
    EXPECT_EQ(Names(p), (std::vector<std::string>{"01", "02", "03"}));
    EXPECT_EQ(p.Entries[1].Note, "note");
    EXPECT_EQ(p.Entries[1].Data->AsString(), TextMap("xyz"));
    EXPECT_EQ(p.Chain->Steps->Count(), 3);

    TLogCapture served;
    // Each call decodes the entry's bytes afresh, so the two maps are distinct objects and the
    // serve and decode lines are logged twice.
    std::unique_ptr<TXMap> a = p.GetMap(1), b = p.GetMap(1);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->PhysicalTiles, (std::vector<int32_t>{'x', 'y', 'z'}));
    EXPECT_EQ(b->PhysicalTiles, a->PhysicalTiles);
    EXPECT_EQ(b->ExtraLines->Text(), "Time=9\n");
    const std::string serve = "(XMapPackUnit, TXMapPack.GetMap) GetMap serves map having name \"02\".";
    const std::string decode = "<XMapUnit, TXMap.Load> First 4 char: 'MAPT'";
    EXPECT_EQ(served.Lines(), (std::vector<std::string>{serve, decode, serve, decode}));

    // Out of range: nothing, and nothing logged.
    TLogCapture quiet;
    EXPECT_EQ(p.GetMap(-1), nullptr);
    EXPECT_EQ(p.GetMap(3), nullptr);
    EXPECT_TRUE(quiet.Lines().empty());

    // An undecodable map is found out only when served.
    std::unique_ptr<TXMap> q = p.GetMap(2);
    ASSERT_TRUE(q);
    // A MAPQ signature is logged as unsupported rather than treated as a failure, so Status stays
    // "OK" with no cells.
    EXPECT_EQ(q->Status, "OK");
    EXPECT_EQ(q->Width, 0);

    // The chain picks the maps: position 0 -> map 2, 1 -> map 0, 2 -> a "G" step.
    std::unique_ptr<TXMap> first = p.GetChainMap();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width, 0);
    p.ChainPosition = 1;
    ASSERT_TRUE(p.GetChainMap());
    EXPECT_EQ(p.GetChainMap()->GetTile(0, 0), 'a');
    for (int32_t pos : {2, 3, -1}) {
        p.ChainPosition = pos;
        EXPECT_EQ(p.GetChainMap(), nullptr) << pos;
    }
}

// Many small map chunks: every one becomes an entry, in order, found in one
// walk over the chunks rather than one search per entry.
// The writer makes exactly the bytes the reader above is given by hand, and
// the reader serves them back.
TEST(XMapPack, WriterMakesTheRiffForm) {
    // With no AddStep call, Finish writes one 'M' step per map in the order added, as the expected
    // CHND shows.
    TMemoryStream out;
    TXMapPackWriter writer(out);
    writer.AddMap("01", BinaryMap('a'));
    writer.AddMap("02", TextMap("xyz"), "note");
    writer.Finish();
    writer.Finish();  // a second call adds nothing
    EXPECT_EQ(writer.MapCount(), 2);
    EXPECT_EQ(out.AsString(), Riff(Chunk("VERS", U32(1)) + Mapd("01", "", BinaryMap('a')) +
                                   Mapd("02", "note", TextMap("xyz")) + Chunk("CHND", ChainOf({0, 1}))));

    TMemoryStream steps;
    // Once steps are added explicitly, the chain holds only those four and no automatic 'M' steps;
    // 'X' carries no operand and 'G' carries one.
    TXMapPackWriter stepped(steps);
    stepped.AddMap("only", BinaryMap('b'));
    stepped.AddStep('C', 3, 4);
    stepped.AddStep('G', 1);
    stepped.AddStep('M', 0);
    stepped.AddStep('X');
    stepped.Finish();
    TXMapPack pack;
    // Load reads from the current position, so the stream the writer filled is rewound first.
    steps.SetPosition(0);
    pack.Load(steps);
    EXPECT_EQ(Names(pack), (std::vector<std::string>{"only"}));
    ASSERT_EQ(pack.Chain->Steps->Count(), 4);
    EXPECT_EQ(pack.Chain->Steps->Strings(0), "C 3,4");
    EXPECT_EQ(pack.Chain->Steps->Strings(1), "G 1");
    EXPECT_EQ(pack.Chain->GetMapIndex(2), 0);
    EXPECT_EQ(pack.Chain->Steps->Strings(3), "X");

    TMemoryStream bad;
    // Names and notes have a one-byte length in MAPD, so 256- and 300-byte texts throw
    // EWriteError, and neither refused map is counted.
    TXMapPackWriter refusing(bad);
    try {
        refusing.AddMap(std::string(256, 'n'), BinaryMap('c'));
        ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Map pack name longer than 255 bytes");
    }
    EXPECT_THROW(refusing.AddMap("n", BinaryMap('c'), std::string(300, 'x')), EWriteError);
    EXPECT_EQ(refusing.MapCount(), 0);
}

TEST(XMapPack, RiffPackWithManyMapChunks) {
    std::string chunks = Chunk("VERS", U32(1));
    const int32_t count = 50000;
    // Each payload is a length byte and a one-letter name, with no note byte and no map bytes.
    // Names cycle from a to z, so entry 49999 gets 'a' + 49999 mod 26 = 'a' + 1 = "b".
    for (int32_t i = 0; i < count; ++i) chunks += Chunk("MAPD", std::string(1, char(1)) + char('a' + i % 26));
    chunks += Chunk("MAPD", "\x05" "ab");  // a name cut short by the end of its chunk
    TMemoryStream s(Riff(chunks + Chunk("CHND", ChainOf({1}))));
    TXMapPack p;
    p.Load(s);
    ASSERT_EQ(p.Entries.size(), size_t(count) + 1);
    EXPECT_EQ(p.Entries[0].Name, "a");
    EXPECT_EQ(p.Entries[count - 1].Name, std::string(1, char('a' + (count - 1) % 26)));
    // The cut-short name keeps the two bytes present, and its entry has no data.
    EXPECT_EQ(p.Entries[count].Name, "ab");
    EXPECT_EQ(p.Entries[count].Data->Size(), 0);
    // CHND holds the single step M1, so position 0 maps to entry 1.
    EXPECT_EQ(p.Chain->GetMapIndex(0), 1);
}

TEST(XMapPack, RiffPacksThatAreRefused) {
    const std::string maps = Mapd("01", "", BinaryMap('a'));
    // Refused are a VERS of 2, a one-byte VERS payload that reads as version 0, and a pack missing
    // VERS or CHND.
    struct Case {
        std::string bytes;
        std::string error;
    } cases[] = {
        {Riff(Chunk("VERS", U32(2)) + maps + Chunk("CHND", "")), "Unknown RIFF MapPack version! (2)"},
        {Riff(Chunk("VERS", "\x01")+ maps + Chunk("CHND", "")), "Unknown RIFF MapPack version! (0)"},
        {Riff(maps + Chunk("CHND", "")), "RIFF MapPack without VERS chunk!"},
        {Riff(Chunk("VERS", U32(1)) + maps), "RIFF MapPack without CHND chunk!"},
    };
    for (const Case& c : cases) {
        TXMapPack p;
        // Loading a good pack first shows that a refused pack clears the entries while the chain
        // from the earlier load remains.
        TMemoryStream good(Riff(Chunk("VERS", U32(1)) + maps + Chunk("CHND", ChainOf({0}))));
        p.Load(good);
        ASSERT_EQ(p.Entries.size(), 1u);
        TMemoryStream bad(c.bytes);
        TLogCapture cap;
        p.Load(bad);
        EXPECT_TRUE(p.Entries.empty());
        EXPECT_EQ(p.Chain->Steps->Count(), 1) << "the chain stays";
        EXPECT_TRUE(cap.Contains("{XMapPackUnit, TXMapPack.LoadRiff} " + c.error)) << cap.Text();
        EXPECT_TRUE(cap.Contains(LoadedTag + "0 maps loaded."));
    }
}

TEST(XMapPack, TextPacks) {
    // In these cases "MPKT" is accepted in either letter case and the rest of its line is ignored.
    // The comment and blank lines add nothing, "[name]" is trimmed of spaces, a map with no header
    // gets an empty name, and "[c]" after "!end" is never loaded.
    struct Case {
        std::string bytes;
        std::vector<std::string> names;
        std::vector<std::string> rows;  // the first row of each map served
    } cases[] = {
        {"MPKT anything\r\n; comment\r\n[a]\r\n" + TextMap("ab") + "  [b]  \r\n" + TextMap("cd") + "!end\r\n[c]\r\n",
         {"a", "b"}, {"ab", "cd"}},
        {"mpkt\r\n\r\n[one]\r\n" + TextMap("q") + "!Chain\r\n", {"one"}, {"q"}},
        {"MPKT\r\n" + TextMap("zz"), {""}, {"zz"}},
        {"MPKT\n[x]\n" + TextMap("x1") + "[y]\n" + TextMap("y1"), {"x", "y"}, {"x1", "y1"}},
    };
    for (const Case& c : cases) {
        TMemoryStream s(c.bytes);
        TXMapPack p;
        TLogCapture cap;
        p.Load(s);
        // Like the RIFF form, a text pack leaves the stream position where it was.
        EXPECT_EQ(s.Position(), 0);
        EXPECT_EQ(Names(p), c.names) << c.bytes;
        EXPECT_TRUE(cap.Contains(LoadedTag + std::to_string(c.names.size()) + " maps loaded."));
        for (size_t i = 0; i < c.rows.size() && i < p.Entries.size(); ++i) {
            std::unique_ptr<TXMap> m = p.GetMap(static_cast<int32_t>(i));
            ASSERT_TRUE(m);
            EXPECT_EQ(m->Status, "OK");
            std::string row;
            // Reads the top row back as characters to compare it with the expected row text.
            for (int32_t x = 0; x < m->Width; ++x) row += static_cast<char>(m->GetTile(x, 0));
            EXPECT_EQ(row, c.rows[i]);
        }
    }
    // A map's data runs to the end of the next header line.
    TMemoryStream s("MPKT\r\n[a]\r\nMAPT\r\nXX\r\n[b]\r\nMAPT\r\n");
    TXMapPack p;
    p.Load(s);
    ASSERT_EQ(p.Entries.size(), 2u);
    EXPECT_EQ(p.Entries[0].Data->AsString(), "MAPT\r\nXX\r\n[b]\r\n");
    EXPECT_EQ(p.Entries[1].Data->AsString(), "MAPT\r\n");
}

namespace {

// "MPKB", count, directory offset, maps, directory of count + 1 offsets.
std::string BinaryPack(const std::vector<std::pair<std::string, std::string>>& maps) {
    TMemoryStream s;
    s.WriteString("MPKB");
    WritePackedInt(s, static_cast<uint32_t>(maps.size()));
    // The directory offset is known only after the maps are written, so a zero placeholder goes
    // here and is patched at the end.
    const int64_t dirField = s.Position();
    s.WriteU32(0);
    std::vector<uint32_t> offsets;
    // Each entry is one name-length byte, the name and the map bytes; the offsets are absolute
    // stream positions.
    for (const auto& [name, map] : maps) {
        offsets.push_back(static_cast<uint32_t>(s.Position()));
        s.WriteU8(static_cast<uint8_t>(name.size()));
        s.WriteString(name + map);
    }
    // The extra last offset marks the end of the final entry, so each entry's size is the gap
    // between neighbouring offsets.
    offsets.push_back(static_cast<uint32_t>(s.Position()));
    const uint32_t dir = static_cast<uint32_t>(s.Position());
    for (uint32_t o : offsets) WritePackedInt(s, o);
    s.SetPosition(dirField);
    s.WriteU32(dir);
    return s.AsString();
}

}  // namespace

TEST(XMapPack, BinaryPacks) {
    // The second entry shows that a name may be empty.
    const std::string bytes = BinaryPack({{"first", BinaryMap('f')}, {"", TextMap("gh")}});
    TMemoryStream s(bytes);
    TXMapPack p;
    p.Load(s);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"first", ""}));
    EXPECT_EQ(p.Entries[0].Data->AsString(), BinaryMap('f'));
    EXPECT_EQ(p.Entries[1].Data->AsString(), TextMap("gh"));
    EXPECT_EQ(p.GetMap(0)->GetTile(0, 0), 'f');

    // Directories that point outside the stream or run backwards.
    auto withDirectory = [&](const std::string& dirBytes, uint32_t count, uint32_t dirOffset) {
        // Writes the header with the given count and directory offset, the one entry "ab" at
        // offset 9, then the raw directory bytes.
        TMemoryStream b;
        b.WriteString("MPKB");
        WritePackedInt(b, count);
        b.WriteU32(dirOffset);
        b.WriteString("\x02" "ab" + BinaryMap('z'));
        b.WriteString(dirBytes);
        return b.AsString();
    };
    // Header is 4 + 1 + 4 = 9 bytes; the map entry is 3 + 13 = 16 bytes; the directory starts at 25.
    ASSERT_EQ(withDirectory("", 1, 25).size(), 25u);
    // 0x09 and 0x19 are 9 and 25, the start and end of the only entry, each fitting one packed
    // byte.
    TMemoryStream ok(withDirectory(std::string("\x09\x19", 2), 1, 25));
    p.Load(ok);
    ASSERT_EQ(Names(p), (std::vector<std::string>{"ab"}));
    // The cases break one thing each. 0x3f is 63, beyond the 27-byte stream; 25 then 9 runs
    // backwards; 9 to 10 leaves one byte for a two-byte name; 9999 lies past the stream; a count
    // of 60 needs 61 offsets where two exist; and the header stops inside its four-byte directory
    // field.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"end offset past the stream", withDirectory(std::string("\x09\x3f", 2), 1, 25)},
        {"offsets running backwards", withDirectory(std::string("\x19\x09", 2), 1, 25)},
        {"name longer than the entry", withDirectory(std::string("\x09\x0a", 2), 1, 25)},
        {"directory past the stream", withDirectory(std::string("\x09\x19", 2), 1, 9999)},
        {"count larger than the directory", withDirectory(std::string("\x09\x19", 2), 60, 25)},
        {"directory ends inside an integer", withDirectory(std::string("\x09\x80", 2), 1, 25)},
        {"header cut short", "MPKB\x01\x00"},
    };
    // The same pack is reused, so each refusal must leave it empty even after the successful "ab"
    // load.
    for (const Case& c : cases) {
        TMemoryStream b(c.bytes);
        TLogCapture cap;
        p.Load(b);
        EXPECT_TRUE(p.Entries.empty()) << c.what;
        EXPECT_TRUE(cap.Contains("[XMapPackUnit, TXMapPack.LoadBinary] Broken MapPack directory!")) << c.what;
        EXPECT_TRUE(cap.Contains(LoadedTag + "0 maps loaded.")) << c.what;
        EXPECT_EQ(b.Position(), 0);
    }
}

TEST(XMapPack, NotAPack) {
    // "MAPT" is a map rather than a pack, and "RIF" is shorter than any four-byte signature; each
    // logs exactly these two lines.
    for (const std::string bytes : {"MAPT\r\n", "", "RIF"}) {
        TXMapPack p;
        TMemoryStream s(bytes);
        TLogCapture cap;
        p.Load(s);
        EXPECT_TRUE(p.Entries.empty());
        EXPECT_EQ(cap.Lines(), (std::vector<std::string>{"[XMapPackUnit, TXMapPack.Load] Not a MapPack file!",
                                                         LoadedTag + "0 maps loaded."}));
    }
}

TEST(XMapPack, LoadByName) {
    const std::string name = TestDir() + "named.mpk";
    WriteFileBytes(name, Riff(Chunk("VERS", U32(1)) + Mapd("01", "", BinaryMap('n')) + Chunk("CHND", ChainOf({0}))));
    TXMapPack p;
    p.Load(name);
    ASSERT_EQ(p.Entries.size(), 1u);
    EXPECT_EQ(p.GetChainMap()->GetTile(0, 0), 'n');
    // A missing file throws EOpenStreamError instead of logging "Not a MapPack file!".
    EXPECT_THROW(p.Load(TestDir() + "missing.mpk"), EOpenStreamError);

    const std::string mapName = TestDir() + "named.map";
    WriteFileBytes(mapName, TextMap("st"));
    TXMap map;
    // TXMap loads by file name the same way.
    map.Load(mapName);
    EXPECT_EQ(map.GetTile(1, 0), 't');
}

// Opening fails before the map is touched, so size and author stay; a stream that opens but holds
// no map resets both, as XMapTest shows.
TEST(XMapPack, MissingResourceKeepsTheMap) {
    TXMap map;
    ASSERT_TRUE(map.SetSize(2, 1));
    map.Author = "kept";
    EXPECT_THROW(map.Load(TestDir() + "missing.map"), EOpenStreamError);
    EXPECT_EQ(map.Width, 2);
    EXPECT_EQ(map.Author, "kept");
}

// Random bytes behind every signature: the readers stay inside the data
// (the sanitizer build checks every access) and only conversion errors escape.
TEST(XMapPack, RandomBytesNeverCrashTheReaders) {
    // A fixed seed makes every run feed the same bytes; each call returns bits 16 to 23 of the new
    // state.
    uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    // Text signatures are followed by characters from this alphabet of letters, digits, spaces,
    // line ends and brackets, so their lines parse further than random bytes would; binary
    // signatures get any byte.
    const char* alphabet = "WIHEAUMNGMEXLWMPXX0123456789ABCDEF \r\n[];!";
    for (const std::string sig : {"MAPB", "MAPW", "MAPT", "MAPX", "MPKT", "MPKB", "RIFF"}) {
        for (int round = 0; round < 200; ++round) {
            std::string bytes = sig;
            const int n = next() % 64;
            const bool text = sig == "MAPT" || sig == "MAPX" || sig == "MPKT";
            for (int i = 0; i < n; ++i)
                bytes += text ? alphabet[next() % std::strlen(alphabet)] : static_cast<char>(next());
            TMemoryStream s(bytes);
            try {
                // Map signatures have 'A' second, as in "MAPB"; "MPKT", "MPKB" and "RIFF" do not
                // and go to the pack reader.
                if (sig[1] == 'A') {
                    TXMap map;
                    map.Load(s);
                    EXPECT_EQ(map.PhysicalTiles.size(), size_t(map.Width) * size_t(map.Height));
                } else {
                    TXMapPack pack;
                    pack.Load(s);
                    EXPECT_EQ(s.Position(), 0);
                    for (size_t i = 0; i < pack.Entries.size(); ++i) pack.GetMap(static_cast<int32_t>(i));
                }
            } catch (const EConvertError&) {
            }
        }
    }
}
