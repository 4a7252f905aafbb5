/*
 * Exercises TMAD4MidLevel on archives built byte by byte with the MAD4TestBytes helpers. Mounting
 * should list the named entries with their chunk and data offsets. Add, Delete and Open are
 * checked in memory and also against the exact bytes left on disk after Unmount. Each test mounts
 * a file under TestDir, read-only to inspect it or read/write to change it, and often remounts
 * after Unmount to see what was kept. Log lines caught by TLogCapture show which path Add and
 * Delete took. Damaged, truncated and randomly altered archives check two things: mounting skips
 * what it cannot parse, and writing keeps the chunk chain whole.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/TestSupport.h"
#include "compression/CompressorUnit.h"
#include "core/Exceptions.h"
#include "core/Random.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/MAD4TestBytes.h"

namespace {

// Prefixes of the log lines that Add and Delete write; the tests match whole lines built from
// them.
const std::string AddTag = "<MAD4MidLevelUnit, TMAD4MidLevel.Add> ";
const std::string DeleteTag = "<MAD4MidLevelUnit, TMAD4MidLevel.Delete> ";

std::string Path(const std::string& name) { return TestDir() + name; }

// Packs data at level 1 with the given method, giving the exact bytes a COMP body holds after its
// name, so tests can build the archives they expect.
std::string Packed(const std::string& data, int32_t method) {
    TMemoryStream s(data);
    return Compressor->Compress(s, 1, method)->AsString();
}

// The "=" prefix keeps an empty file apart from a name that Open does not resolve, which gives
// "nil".
std::string OpenText(TMAD4MidLevel& a, const std::string& name) {
    auto s = a.Open(name);
    return s ? "=" + s->AsString() : "nil";
}

// One generator with a fixed seed for the whole run, so the bytes repeat from run to run; the Add
// test expects these 300 bytes to be stored raw at level 1.
std::string RandomBytes(size_t n) {
    static TRandom random(12345);
    std::string r(n, '\0');
    for (auto& c : r) c = static_cast<char>(random.Next(256));
    return r;
}

// Used packed with method 0x40 in the COMP fixtures; the Add test expects it to be stored packed
// at level 1.
const std::string Text = "The quick brown fox jumps over the lazy dog. The quick brown fox jumps again.";

// A chunk sequence with every entry type; chunk starts relative to the
// archive: COMP 8, RAWD 8+8+..., and so on (computed in the test).
std::vector<std::string> AllKinds(int32_t rawdOffset, int32_t linkOffset) {
    // Besides the five named entries, the version chunk and the NULL and XXXX chunks check that
    // free space and unknown types are walked over without being listed. "dangling" points at
    // offset 3, which is not the start of any chunk.
    return {
        Chunk("COMP", Named("circle.tga", Packed(Text, 0x40))),
        Chunk("RAWD", Named("raw.bin", "raw bytes")),
        Chunk("LINK", Named("alias.bin", LE32(rawdOffset))),
        Chunk("LINK", Named("alias2.bin", LE32(linkOffset))),
        Chunk("LINK", Named("dangling", LE32(3))),
        Chunk("FVER", Named("1.0", "") + Named("build 7", "")),
        Chunk("NULL", std::string(3, '\0')),
        Chunk("XXXX", Named("unknown", "zz")),
    };
}

}  // namespace

// Runs twice: once with the archive at the start of the file and once after 37 bytes of filler.
// Stored offsets are relative to the archive, so each expected position shifts by the prefix.
TEST(MAD4MidLevel, MountListsEveryKindOfEntry) {
    for (int32_t prefix : {0, 37}) {
        std::string comp = Chunk("COMP", Named("circle.tga", Packed(Text, 0x40)));
        // rawd is the RAWD chunk's offset in the archive: 8 bytes of magic and size, then the
        // whole COMP chunk. link adds the RAWD chunk: an 8-byte header, 8 bytes for the length
        // byte and "raw.bin", and 9 bytes for "raw bytes".
        int32_t rawd = 8 + static_cast<int32_t>(comp.size());
        int32_t link = rawd + 8 + 8 + 9;
        std::string file = Path("kinds.mad");
        WriteFileBytes(file, std::string(prefix, 'P') + Archive(AllKinds(rawd, link)));
        TMAD4MidLevel a;
        // CompressionLevel is 1 before any mount.
        EXPECT_EQ(a.CompressionLevel, 1);
        a.Mount(file, true);
        ASSERT_EQ(a.Status, 0);
        // Six entries: the five named ones plus "*V" for the version chunk; the NULL and XXXX
        // chunks give none.
        ASSERT_EQ(a.FileCount(), 6);
        // Worked offsets: circle.tga has its chunk at 8 and its data at 8 + 8 header + 11 (length
        // byte and 10 name characters). alias2 follows alias.bin's 8 + 14 bytes. dangling sits 45
        // past link, after alias2's 8 + 15. The FVER chunk at link + 66 holds 12 bytes: two names
        // with empty data, of 4 and 8 bytes. LinkTarget is the stored offset plus the prefix. Only
        // alias.bin, which points at a RAWD chunk, opens; a link to a link, or to an offset that
        // starts no chunk, gives nil.
        struct Expect {
            std::string name;
            int32_t chunk, dataStart, dataSize, link;
            std::string open;
        } expected[] = {
            {"circle.tga", 8, 8 + 8 + 11, int32_t(comp.size()) - 8 - 11, 0, "=" + Text},
            {"raw.bin", rawd, rawd + 8 + 8, 9, 0, "=raw bytes"},
            {"alias.bin", link, link + 8 + 10, 4, rawd + prefix, "=raw bytes"},
            {"alias2.bin", link + 8 + 14, link + 8 + 14 + 8 + 11, 4, link + prefix, "nil"},
            {"dangling", link + 45, link + 45 + 8 + 9, 4, 3 + prefix, "nil"},
            {"*V", link + 66, link + 66, 12, 0, "nil"},
        };
        for (int32_t i = 0; i < a.FileCount(); ++i) {
            const TMAD4FileData* f = a.GetFile(i);
            const Expect& e = expected[i];
            EXPECT_EQ(f->Name, e.name);
            // Files holds the names in the same order as GetFile.
            EXPECT_EQ(a.Files->Strings(i), e.name);
            EXPECT_EQ(f->ChunkStart, e.chunk + prefix) << e.name;
            EXPECT_EQ(f->DataStart, e.dataStart + prefix) << e.name;
            EXPECT_EQ(f->DataSize, e.dataSize) << e.name;
            EXPECT_EQ(f->LinkTarget, e.link) << e.name;
            EXPECT_EQ(OpenText(a, e.name), e.open) << e.name;
        }
        EXPECT_EQ(a.Version1, "1.0");
        EXPECT_EQ(a.Version2, "build 7");
        // Open and Exists match names ignoring letter case.
        EXPECT_EQ(OpenText(a, "CIRCLE.TGA"), "=" + Text);
        EXPECT_TRUE(a.Exists("*v"));
        EXPECT_FALSE(a.Exists("unknown"));
        EXPECT_EQ(OpenText(a, "missing"), "nil");
        // IndexOfFileChunk matches only an exact chunk start, shifted by the prefix; one byte past
        // it gives -1.
        EXPECT_EQ(a.IndexOfFileChunk(rawd + prefix), 1);
        EXPECT_EQ(a.IndexOfFileChunk(rawd + prefix + 1), -1);
        // An index one past the end gives nullptr rather than failing.
        EXPECT_EQ(a.GetFile(6), nullptr);
    }
}

// Each case starts with no file: a read/write mount, one Add, then the bytes on disk are compared
// after Unmount and read back after a read-only remount.
TEST(MAD4MidLevel, AddStoresPackedOrRawAndReadsBack) {
    std::string noise = RandomBytes(300);
    // method -1 lets CompressionLevel decide, and lastMethod -1 skips the LastMethod checks. Text
    // at level 1 is expected packed with 0x40, named ZLib; the random bytes and the empty file
    // stay RAWD; level 0 stores raw; an explicit 0x43 packs.
    struct Case {
        std::string name;
        std::string data;
        int32_t level;
        int32_t method;
        std::string fourCC;
        int32_t lastMethod;
        std::string methodName;
    } cases[] = {
        {"text.txt", Text, 1, -1, "COMP", 0x40, "ZLib"},
        {"noise.bin", noise, 1, -1, "RAWD", 0, "None"},
        {"stored.txt", Text, 0, -1, "RAWD", 0, "None"},
        {"delta.txt", Text, 1, 0x43, "COMP", -1, ""},
        {"empty", "", 1, -1, "RAWD", 0, "None"},
    };
    for (const auto& c : cases) {
        std::string file = Path("add.mad");
        std::remove(file.c_str());
        TMAD4MidLevel a;
        a.CompressionLevel = c.level;
        a.Mount(file, false);
        TMemoryStream src(c.data);
        // A nonzero start position: the checks after Add show that the whole stream is stored from
        // byte 0 and that the position is given back unchanged.
        src.SetPosition(3);
        TLogCapture cap;
        int32_t ratio = a.Add(c.name, src, c.method);
        EXPECT_EQ(src.Position(), 3) << c.name;
        EXPECT_TRUE(cap.Contains(AddTag + "ADD " + c.name + " (Size=" + std::to_string(c.data.size()) + ")"));
        // Add first deletes any entry of the same name, so a new name logs the inner delete
        // followed by "Not found!".
        EXPECT_TRUE(cap.Contains(DeleteTag + "DELETE (inner) \"" + c.name + "\""));
        EXPECT_TRUE(cap.Contains(DeleteTag + "  Not found!"));
        if (c.lastMethod >= 0) {
            EXPECT_EQ(a.LastMethod, c.lastMethod) << c.name;
            EXPECT_EQ(a.LastMethodName, c.methodName) << c.name;
        }
        ASSERT_EQ(a.FileCount(), 1);
        const TMAD4FileData* f = a.GetFile(0);
        EXPECT_EQ(f->ChunkStart, 8);
        // The data starts after the 8-byte chunk header, the length byte and the name.
        EXPECT_EQ(f->DataStart, 8 + 8 + 1 + int32_t(c.name.size()));
        // Add returns the ratio of stored size to source size on the 10000 scale tested below.
        EXPECT_EQ(ratio, TMAD4MidLevel::Ratio(f->DataSize, c.data.size())) << c.name;
        EXPECT_EQ(OpenText(a, c.name), "=" + c.data) << c.name;
        a.Unmount();

        std::string bytes = ReadFileBytes(file);
        // The expected body repacks the data with the method Add reported, so the case with an
        // explicit method is checked byte for byte too.
        std::string body = Named(c.name, c.fourCC == "RAWD" ? c.data : Packed(c.data, a.LastMethod));
        EXPECT_EQ(bytes, Archive({Chunk(c.fourCC, body)})) << c.name;
        a.Mount(file, true);
        EXPECT_EQ(OpenText(a, c.name), "=" + c.data) << c.name;
        // DataSize counts only the data after the name.
        EXPECT_EQ(a.GetFile(0)->DataSize, int32_t(body.size() - c.name.size() - 1));
    }
}

// Ratio is data * 10000 / source, rounded half to even. For 1, 3, 5 and 7 over 20000 the exact
// values are 0.5, 1.5, 2.5 and 3.5, giving 0, 2, 2 and 4. 2/3 is 6666.67, so 6667. Results above
// 10000 are not capped, and 0/0 counts as 10000.
TEST(MAD4MidLevel, RatioRoundsHalfToEven) {
    struct Case {
        int64_t data, source;
        int32_t ratio;
    } cases[] = {
        {1, 20000, 0}, {3, 20000, 2}, {5, 20000, 2}, {7, 20000, 4}, {2, 3, 6667},
        {1, 3, 3333},  {5, 5, 10000}, {6, 5, 12000}, {0, 0, 10000}, {0, 7, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TMAD4MidLevel::Ratio(c.data, c.source), c.ratio) << c.data << "/" << c.source;
}

// The new file is written before the old one is freed: a replacement never
// lands in the old place, and the next one of the same size reuses it.
TEST(MAD4MidLevel, AddReplacesAFileOfTheSameName) {
    // Worked layout at level 0: "Name.txt" with 4 bytes has a 13-byte body, so its chunk spans 8
    // to 29. "other" has an 8-byte body and spans 29 to 45. The replacement therefore goes at 45,
    // and the old place becomes a 13-byte NULL.
    std::string file = Path("replace.mad");
    std::remove(file.c_str());
    TMAD4MidLevel a;
    a.CompressionLevel = 0;
    a.Mount(file, false);
    TMemoryStream first("aaaa"), other("zz"), second("bbbb"), third("cccc");
    a.Add("Name.txt", first, -1);
    a.Add("other", other, -1);
    TLogCapture cap;
    // The names differ only in case, so this replaces Name.txt; the entry keeps the new spelling.
    a.Add("NAME.TXT", second, -1);
    EXPECT_TRUE(cap.Contains("<MAD4LowLevelUnit, TMAD4LowLevel.Add>   Put at the end (Start=45, Size=13)"));
    EXPECT_TRUE(cap.Contains(DeleteTag + "DELETE (inner) \"NAME.TXT\""));
    // This time the inner delete finds the old entry.
    EXPECT_FALSE(cap.Contains(DeleteTag + "  Not found!"));
    ASSERT_EQ(a.FileCount(), 2);
    EXPECT_EQ(a.GetFile(1)->Name, "NAME.TXT");
    EXPECT_EQ(a.GetFile(1)->ChunkStart, 45);
    EXPECT_EQ(OpenText(a, "name.txt"), "=bbbb");
    EXPECT_EQ(ReadFileBytes(file), Archive({Chunk("NULL", std::string(13, '\0')), Chunk("RAWD", Named("other", "zz")),
                                            Chunk("RAWD", Named("NAME.TXT", "bbbb"))}));
    // Same 13-byte body, so it fills the NULL at 8 exactly, and its earlier place at 45 is freed
    // in turn.
    a.Add("name.txt", third, -1);
    EXPECT_TRUE(cap.Contains("<MAD4LowLevelUnit, TMAD4LowLevel.Add>   Replace whole NULL (Start=8, Size=13)"));
    a.Unmount();
    // The freed chunk stays at the end as a NULL chunk ahead of the trailer.
    EXPECT_EQ(ReadFileBytes(file), Archive({Chunk("RAWD", Named("name.txt", "cccc")), Chunk("RAWD", Named("other", "zz")),
                                            Chunk("NULL", std::string(13, '\0'))}));
}

// Two entries of one name (what a replacement stopped between its two
// writes leaves): the first is read, and the next replacement frees both.
TEST(MAD4MidLevel, ReplacementFreesEveryEntryOfTheName) {
    std::string file = Path("twice.mad");
    // Two entries whose names differ only in case; Open returns the one that comes first in the
    // archive.
    WriteFileBytes(file, Archive({Chunk("RAWD", Named("x", "new")), Chunk("RAWD", Named("X", "old"))}));
    TMAD4MidLevel a;
    a.CompressionLevel = 0;
    a.Mount(file, false);
    EXPECT_EQ(OpenText(a, "x"), "=new");
    TMemoryStream newer("newer");
    a.Add("x", newer, -1);
    // Only one entry is left, so the replacement removed both old ones, and the remount confirms
    // it.
    ASSERT_EQ(a.FileCount(), 1);
    EXPECT_EQ(OpenText(a, "x"), "=newer");
    a.Unmount();
    a.Mount(file, true);
    ASSERT_EQ(a.FileCount(), 1);
    EXPECT_EQ(OpenText(a, "X"), "=newer");
}

// Deleting an entry turns its chunk into a NULL with the same body size (1 + 6 + 4 = 11). The LINK
// chunk still points at offset 8 but no longer opens.
TEST(MAD4MidLevel, DeleteFreesTheChunkAndLeavesLinks) {
    std::string file = Path("delete.mad");
    WriteFileBytes(file, Archive({Chunk("RAWD", Named("target", "data")), Chunk("LINK", Named("link", LE32(8)))}));
    TMAD4MidLevel a;
    a.Mount(file, false);
    EXPECT_EQ(OpenText(a, "link"), "=data");
    TLogCapture cap;
    // A missing name returns false and logs the plain DELETE line, not the inner one that Add
    // writes.
    EXPECT_FALSE(a.Delete("nothing", false));
    EXPECT_TRUE(cap.Contains(DeleteTag + "DELETE \"nothing\""));
    EXPECT_TRUE(cap.Contains(DeleteTag + "  Not found!"));
    EXPECT_TRUE(a.Delete("TARGET", false));
    EXPECT_FALSE(a.Exists("target"));
    EXPECT_TRUE(a.Exists("link"));
    EXPECT_EQ(OpenText(a, "link"), "nil");
    a.Unmount();
    EXPECT_EQ(ReadFileBytes(file),
              Archive({Chunk("NULL", std::string(11, '\0')), Chunk("LINK", Named("link", LE32(8)))}));
}

// The name length is stored in one byte. 256 characters make Add return -1 and list nothing; 255
// characters are kept, and the name is read back matched ignoring case.
TEST(MAD4MidLevel, NameLengthLimit) {
    std::string file = Path("names.mad");
    std::remove(file.c_str());
    TMAD4MidLevel a;
    a.Mount(file, false);
    TMemoryStream src("x");
    EXPECT_EQ(a.Add(std::string(256, 'n'), src, 0), -1);
    EXPECT_EQ(a.FileCount(), 0);
    EXPECT_GE(a.Add(std::string(255, 'n'), src, 0), 0);
    a.Unmount();
    a.Mount(file, true);
    ASSERT_EQ(a.FileCount(), 1);
    EXPECT_EQ(a.GetFile(0)->Name, std::string(255, 'n'));
    EXPECT_EQ(OpenText(a, std::string(255, 'N')), "=x");
}

// On a read-only mount, Add and Delete change only the in-memory list and the file keeps its
// bytes. Add returns 10000, the ratio for equal sizes.
TEST(MAD4MidLevel, ReadOnlyAddListsButDoesNotWrite) {
    std::string file = Path("roadd.mad");
    std::string bytes = Archive({Chunk("RAWD", Named("a", "1"))});
    WriteFileBytes(file, bytes);
    TMAD4MidLevel a;
    a.Mount(file, true);
    TMemoryStream src("new data");
    EXPECT_EQ(a.Add("b", src, 0), 10000);
    EXPECT_TRUE(a.Exists("b"));
    EXPECT_TRUE(a.Delete("a", false));
    a.Unmount();
    EXPECT_EQ(ReadFileBytes(file), bytes);
}

// Each malformed chunk is dropped at mount except the COMP one, whose damage only shows when Open
// inflates it. The cut FVER chunk leaves Version1 empty.
TEST(MAD4MidLevel, DamagedEntriesAreSkipped) {
    std::string file = Path("damaged-entries.mad");
    WriteFileBytes(file, Archive({
                             Chunk("RAWD", ""),                           // no name length
                             Chunk("RAWD", std::string(1, char(20)) + "short"),  // name beyond the chunk
                             Chunk("LINK", Named("l", "ab")),             // offset cut short
                             Chunk("FVER", Named("1", "") + "\x09" "ab"),  // second string cut short
                             Chunk("COMP", Named("bad", "\x40" "garbage")),  // corrupt packed data
                             Chunk("RAWD", Named("good", "ok")),
                         }));
    TMAD4MidLevel a;
    a.Mount(file, true);
    ASSERT_EQ(a.FileCount(), 2);
    EXPECT_EQ(a.GetFile(0)->Name, "bad");
    EXPECT_THROW(a.Open("bad"), EZlibError);
    EXPECT_EQ(OpenText(a, "good"), "=ok");
    EXPECT_EQ(a.Version1, "");
}

// Every prefix of a valid archive, down to zero bytes, is mounted. Listed entries must lie fully
// inside the bytes present, and Open may give the content or nil, or throw EZlibError.
TEST(MAD4MidLevel, TruncatedArchivesAtEveryLength) {
    std::string full = Archive({Chunk("COMP", Named("t", Packed(Text, 0x40))), Chunk("RAWD", Named("r", "raw")),
                                Chunk("LINK", Named("l", LE32(8))), Chunk("FVER", Named("v1", "") + Named("v2", ""))});
    std::string file = Path("midtrunc.mad");
    for (size_t len = 0; len <= full.size(); ++len) {
        WriteFileBytes(file, full.substr(0, len));
        TMAD4MidLevel a;
        a.Mount(file, true);
        for (int32_t i = 0; i < a.FileCount(); ++i) {
            const TMAD4FileData* f = a.GetFile(i);
            // Widened to 64 bits before adding, so the sum cannot overflow int32.
            EXPECT_LE(int64_t(f->DataStart) + f->DataSize, int64_t(len)) << len;
            try {
                auto s = a.Open(f->Name);
                if (s && f->Name == "r") {
                    EXPECT_EQ(s->AsString(), "raw");
                }
                if (s && f->Name == "t") {
                    EXPECT_EQ(s->AsString(), Text);
                }
            } catch (const EZlibError&) {
            }
        }
    }
}

// Random byte damage: reading never fails; a damaged archive is left as it
// is, and any other read/write mount with an added file leaves an archive
// whose chunks run from the header exactly to the trailer at the end.
TEST(MAD4MidLevel, RandomDamageLeavesAWalkableArchive) {
    std::string full = Archive({Chunk("COMP", Named("t", Packed(Text, 0x40))), Chunk("RAWD", Named("r", "raw")),
                                Chunk("NULL", std::string(6, '\0')), Chunk("LINK", Named("l", LE32(8))),
                                Chunk("FVER", Named("v1", "") + Named("v2", ""))});
    std::string file = Path("random.mad");
    // Fixed seed, so the 300 rounds of 1 to 4 overwritten bytes are the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = full;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
        WriteFileBytes(file, bytes);
        {
            TMAD4MidLevel a;
            // Read-only pass: every listed entry is opened with only EZlibError tolerated, and the
            // file must be unchanged afterwards.
            a.Mount(file, true);
            for (int32_t i = 0; i < a.FileCount(); ++i) {
                try {
                    a.Open(a.GetFile(i)->Name);
                } catch (const EZlibError&) {
                }
            }
        }
        ASSERT_EQ(ReadFileBytes(file), bytes) << round;
        TMAD4MidLevel a;
        a.Mount(file, false);
        // Rounds whose read/write mount reports a nonzero Status are skipped.
        if (a.Status != 0) continue;
        TMemoryStream src("added after damage");
        if (a.Damaged) {
            // A damaged archive is never written.
            EXPECT_EQ(a.Add("new", src, 0), -1) << round;
            a.Unmount();
            ASSERT_EQ(ReadFileBytes(file), bytes) << round;
            continue;
        }
        EXPECT_GE(a.Add("new", src, 0), 0) << round;
        a.Unmount();
        a.Mount(file, true);
        ASSERT_EQ(a.Status, 0) << round;
        std::string after = ReadFileBytes(file);
        int64_t size = static_cast<int64_t>(after.size());
        // The trailer's last 4 bytes hold the archive length counted from ArchiveStart. The size
        // field at ArchiveStart + 4 holds that length less 8.
        EXPECT_EQ(after.substr(after.size() - 4), LE32(size - a.ArchiveStart)) << round;
        EXPECT_EQ(after.substr(a.ArchiveStart + 4, 4), LE32(size - a.ArchiveStart - 8)) << round;
        // Each chunk must start where the previous chunk's 8-byte header and body end. The last
        // one must be the ENDS chunk, ending exactly at the end of the file.
        int64_t expectedStart = a.ArchiveStart + 8;
        for (int32_t i = 0; i < a.ChunkCount(); ++i) {
            EXPECT_EQ(a.GetChunk(i)->Start, expectedStart) << round;
            expectedStart = int64_t(a.GetChunk(i)->Start) + 8 + a.GetChunk(i)->Size;
        }
        EXPECT_EQ(expectedStart, size) << round;
        ASSERT_GE(a.ChunkCount(), 1);
        EXPECT_EQ(a.GetChunk(a.ChunkCount() - 1)->FourCC, FourCC_ENDS) << round;
        EXPECT_EQ(OpenText(a, "new"), "=added after damage") << round;
    }
}
