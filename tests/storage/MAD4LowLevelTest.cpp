/*
 * Tests TMAD4LowLevel, which keeps the chunk directory of a MAD4 archive. An archive is a "MAD4"
 * header with a size field, chunks framed by a four-character code and a 32-bit size, and an ENDS
 * trailer whose last field is the archive length. Mount finds where the archive begins and lists
 * every chunk that fits, marking the first one that does not fit as damage. Add places a chunk
 * into a free NULL chunk or at the end, DeleteChunk frees a chunk, and CombineNulls and Unmount
 * merge free runs and rewrite the trailer. Walk checks the written bytes independently of the
 * class.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "common/TestSupport.h"
#include "core/Exceptions.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4TestBytes.h"

namespace {

// Log lines are matched by this text inside brackets; the bracket kind differs between messages,
// so each check adds its own.
const std::string MountTag = "MAD4LowLevelUnit, TMAD4LowLevel.Mount";
const std::string AddTag = "MAD4LowLevelUnit, TMAD4LowLevel.Add";

// "TYPE:size@start" for every directory entry.
std::string DirOf(const TMAD4LowLevel& a) {
    // Starts are file positions, so an archive appended to other bytes shows them shifted by its
    // start.
    std::string r;
    for (int32_t i = 0; i < a.ChunkCount(); ++i) {
        const TMAD4ChunkData* c = a.GetChunk(i);
        if (!r.empty()) r += " ";
        r += FourCCToStr(c->FourCC) + ":" + std::to_string(c->Size) + "@" + std::to_string(c->Start);
    }
    return r;
}

// Walks standalone archive bytes independently of the class: header size,
// chunk frames and trailer must agree. Returns the directory as DirOf does,
// or a text starting with "BAD".
std::string Walk(const std::string& b) {
    // Reads four bytes, low byte first, as a signed 32-bit value, so a size such as -8 comes back
    // negative.
    auto rd = [&](size_t at) -> int64_t {
        return int32_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8) | (uint8_t(b[at + 2]) << 16) |
                       (uint32_t(uint8_t(b[at + 3])) << 24));
    };
    // The smallest archive is 20 bytes: the 8-byte header and the 12-byte trailer. The header size
    // must equal the file length minus 8.
    if (b.size() < 20 || b.substr(0, 4) != "MAD4") return "BAD magic";
    if (rd(4) != int64_t(b.size()) - 8) return "BAD header size";
    std::string r;
    size_t pos = 8;
    // The trailer is walked like any chunk and appears in the result, as in DirOf; a free chunk
    // must have an all-zero body.
    while (pos + 8 <= b.size()) {
        int64_t size = rd(pos + 4);
        if (size < 0 || pos + 8 + size > b.size()) return "BAD chunk at " + std::to_string(pos);
        if (!r.empty()) r += " ";
        r += b.substr(pos, 4) + ":" + std::to_string(size) + "@" + std::to_string(pos);
        if (b.substr(pos, 4) == "NULL" && b.substr(pos + 8, size) != std::string(size, '\0'))
            return "BAD free body at " + std::to_string(pos);
        pos += 8 + size;
    }
    // Chunks must end exactly at the file's end. The last 12 bytes must be ENDS, 4 and the file
    // length; a fresh archive is "MAD4", 12, "ENDS", 4, 20.
    if (pos != b.size()) return "BAD tail";
    if (b.substr(b.size() - 12, 8) != "ENDS" + LE32(4) || rd(b.size() - 4) != int64_t(b.size()))
        return "BAD trailer";
    return r;
}

int32_t AddBytes(TMAD4LowLevel& a, const std::string& fourCC, const std::string& body) {
    TMemoryStream s(body);
    uint32_t code = 0;
    // Puts the first letter in the low byte, so "COMP" becomes 0x504D4F43, the hex the Add log
    // prints.
    for (int i = 3; i >= 0; --i) code = (code << 8) | uint8_t(fourCC[i]);
    return a.Add(code, s);
}

uint32_t FC(const char (&s)[5]) { return FourCCOf(s); }

std::string Path(const std::string& name) { return TestDir() + name; }

}  // namespace

TEST(MAD4LowLevel, FreshMountCreatesTheEmptyArchive) {
    std::string file = Path("fresh.mad");
    std::remove(file.c_str());
    TLogCapture cap;
    TMAD4LowLevel a;
    // Status is -1 while nothing is mounted, 0 after a good mount and 2 for a file that is not an
    // archive.
    EXPECT_EQ(a.Status, -1);
    EXPECT_FALSE(a.Mounted);
    a.Mount(file, true);  // read-only is ignored for a new file
    EXPECT_TRUE(a.Mounted);
    EXPECT_EQ(a.Status, 0);
    EXPECT_EQ(DirOf(a), "ENDS:4@8");
    // The first entry's start is right-aligned in nine characters.
    EXPECT_EQ(a.Chunks->Strings(0), "        8");
    a.Unmount();
    EXPECT_EQ(a.Status, -1);
    EXPECT_EQ(ReadFileBytes(file), "MAD4" + LE32(12) + "ENDS" + LE32(4) + LE32(20));
    EXPECT_TRUE(cap.Contains("<" + MountTag + "> Mounting file: " + file));
    EXPECT_TRUE(cap.Contains("<" + MountTag + "> Mode: Read-only"));

    // Mounting it again finds the trailer as an ordinary entry.
    a.Mount(file, false);
    EXPECT_TRUE(cap.Contains("<" + MountTag + "> Mode: Read/Write"));
    EXPECT_EQ(DirOf(a), "ENDS:4@8");
    a.Unmount();
    // Mounting and unmounting an archive that needs no change keeps its 20 bytes, with no second
    // trailer.
    EXPECT_EQ(ReadFileBytes(file).size(), 20u);
}

TEST(MAD4LowLevel, FindsTheArchiveStart) {
    // 31 bytes: an 8-byte header, an 11-byte chunk and a 12-byte trailer.
    std::string archive = Archive({Chunk("RAWD", "abc")});
    std::string prefix(1000, 'x');
    struct Case {
        std::string name;
        std::string bytes;
        int32_t archiveStart;
        std::string dir;
    } cases[] = {
        {"appended", prefix + archive, 1000, "RAWD:3@1008 ENDS:4@1019"},
        {"standalone", archive, 0, "RAWD:3@8 ENDS:4@19"},
        // No trailer: read from offset 0.
        {"no trailer", "MAD4" + LE32(0) + Chunk("RAWD", "abc"), 0, "RAWD:3@8"},
        // Trailer length larger than the file: read from offset 0.
        {"long trailer", "MAD4" + LE32(0) + Chunk("RAWD", "abc") + "ENDS" + LE32(4) + LE32(5000), 0,
         "RAWD:3@8 ENDS:4@19"},
    };
    // In the appended case, the trailer's length 31 in the 1031-byte file gives start 1000, so the
    // chunk sits at 1008. A missing or too-long trailer leaves the start at 0, and a header size
    // of 0 still mounts.
    for (const auto& c : cases) {
        std::string file = Path("start.mad");
        WriteFileBytes(file, c.bytes);
        TMAD4LowLevel a;
        a.Mount(file, true);
        EXPECT_EQ(a.Status, 0) << c.name;
        EXPECT_EQ(a.ArchiveStart, c.archiveStart) << c.name;
        EXPECT_EQ(DirOf(a), c.dir) << c.name;
        a.Unmount();
        // A read-only mount and unmount leave the file byte for byte.
        EXPECT_EQ(ReadFileBytes(file), c.bytes) << c.name;
    }
}

TEST(MAD4LowLevel, LargeAppendedArchiveIsFoundThroughItsTrailer) {
    // A 572544-byte file whose trailer gives the length 155264.
    const int64_t total = 572544, length = 155264, start = total - length;
    // After the 8-byte header, the 8-byte frame and the 12-byte trailer, the chunk size is 155264
    // - 28 = 155236.
    std::string body(length - 8 - 8 - 12, '\0');
    std::string archive = "MAD4" + LE32(length - 8) + Chunk("RAWD", body) + "ENDS" + LE32(4) + LE32(length);
    ASSERT_EQ(int64_t(archive.size()), length);
    std::string file = Path("big.exe");
    WriteFileBytes(file, std::string(start, 'E') + archive);
    TLogCapture cap;
    TMAD4LowLevel a;
    a.Mount(file, true);
    // 572544 - 155264 = 417280. The chunk starts 8 bytes later, and the trailer 12 bytes before
    // the end, at 572532.
    EXPECT_EQ(a.ArchiveStart, 417280);
    ASSERT_GE(a.ChunkCount(), 1);
    EXPECT_EQ(a.GetChunk(0)->Start, 417288);
    // Chunk starts are file positions, not archive offsets.
    const std::string tag = "<MAD4LowLevelUnit, TMAD4LowLevel.ReadChunkData> ";
    EXPECT_TRUE(cap.Contains(tag + "Chunk found: RAWD (start: 417288, size: 155236)"));
    EXPECT_TRUE(cap.Contains(tag + "Chunk found: ENDS (start: 572532, size: 4)"));
}

TEST(MAD4LowLevel, NotAnArchive) {
    std::string file = Path("notmad.exe");
    // Foreign bytes, an empty file and a magic cut to three bytes all give Status 2.
    for (const std::string& bytes : {std::string("\x7f" "ELF and some more bytes here"), std::string(), std::string("MAD")}) {
        WriteFileBytes(file, bytes);
        TLogCapture cap;
        TMAD4LowLevel a;
        a.Mount(file, true);
        EXPECT_EQ(a.Status, 2);
        EXPECT_FALSE(a.Mounted);
        EXPECT_EQ(a.Stream, nullptr);
        EXPECT_TRUE(cap.Contains("{" + MountTag + "} Not a MAD4 file!"));
        a.Unmount();
        // A failed mount leaves no stream open and the file as it was.
        EXPECT_EQ(ReadFileBytes(file), bytes);
    }
}

TEST(MAD4LowLevel, MADUMagicIsAccepted) {
    std::string file = Path("madu.mad");
    std::string bytes = Archive({Chunk("RAWD", "x")});
    bytes[3] = 'U';
    WriteFileBytes(file, bytes);
    TMAD4LowLevel a;
    a.Mount(file, true);
    EXPECT_EQ(a.Status, 0);
    EXPECT_EQ(DirOf(a), "RAWD:1@8 ENDS:4@17");
}

// One free chunk of size F between two data chunks; a chunk of size n is added.
TEST(MAD4LowLevel, PlacementPolicy) {
    // The free chunk starts at 17, after the 9-byte "a" chunk, and the new chunk needs 18 bytes
    // with its frame. F = 10 fits exactly, and F of 18 or more is split, leaving F - 18 free. F
    // from 11 to 17 cannot hold the chunk plus a free frame, and F = 9 is too small, so the chunk
    // goes at 17 + 8 + F + 9, where the trailer was.
    struct Case {
        int free;
        int32_t start;
        std::string log;  // the placement line
        std::string dir;  // the resulting file
    } cases[] = {
        {10, 17, "  Replace whole NULL (Start=17, Size=10)", "RAWD:1@8 COMP:10@17 RAWD:1@35 ENDS:4@44"},
        {18, 17, "  Overwrite partial NULL (Start=17, Size=10)", "RAWD:1@8 COMP:10@17 NULL:0@35 RAWD:1@43 ENDS:4@52"},
        {30, 17, "  Overwrite partial NULL (Start=17, Size=10)", "RAWD:1@8 COMP:10@17 NULL:12@35 RAWD:1@55 ENDS:4@64"},
        // n + 1 ... n + 7: the free chunk is skipped.
        {11, 45, "  Put at the end (Start=45, Size=10)", "RAWD:1@8 NULL:11@17 RAWD:1@36 COMP:10@45 ENDS:4@63"},
        {17, 51, "  Put at the end (Start=51, Size=10)", "RAWD:1@8 NULL:17@17 RAWD:1@42 COMP:10@51 ENDS:4@69"},
        {9, 43, "  Put at the end (Start=43, Size=10)", "RAWD:1@8 NULL:9@17 RAWD:1@34 COMP:10@43 ENDS:4@61"},
    };
    for (const auto& c : cases) {
        std::string file = Path("place.mad");
        WriteFileBytes(file, Archive({Chunk("RAWD", "a"), Chunk("NULL", std::string(c.free, '\0')), Chunk("RAWD", "b")}));
        TLogCapture cap;
        TMAD4LowLevel a;
        a.Mount(file, false);
        // Add returns the file position of the new chunk's frame.
        EXPECT_EQ(AddBytes(a, "COMP", "0123456789"), c.start) << c.free;
        EXPECT_EQ(DirOf(a), c.dir) << c.free;
        EXPECT_TRUE(cap.Contains("<" + AddTag + "> 504D4F43")) << c.free;
        EXPECT_TRUE(cap.Contains("<" + AddTag + "> " + c.log)) << c.free << "\n" << cap.Text();
        a.Unmount();
        std::string bytes = ReadFileBytes(file);
        EXPECT_EQ(Walk(bytes), c.dir) << c.free;
        // The frame and body are checked at that position in the written file, not only in the
        // directory.
        EXPECT_EQ(bytes.substr(c.start, 18), "COMP" + LE32(10) + "0123456789") << c.free;
    }
}

TEST(MAD4LowLevel, AppendReplacesTheTrailingRunAndCutsLeftovers) {
    // Two free chunks too small for a split, then the trailer: the new chunk
    // takes the run's place and the file ends with the new trailer.
    std::string file = Path("append.mad");
    WriteFileBytes(file, Archive({Chunk("RAWD", "abc"), Chunk("NULL", std::string(7, '\0')),
                                  Chunk("NULL", std::string(20, '\0'))}));
    TLogCapture cap;
    TMAD4LowLevel a;
    a.Mount(file, false);
    // The trailer sits at 62, so the file is 74 bytes long.
    EXPECT_EQ(DirOf(a), "RAWD:3@8 NULL:7@19 NULL:20@34 ENDS:4@62");
    EXPECT_EQ(AddBytes(a, "RAWD", "xy"), 34);  // 20 >= 2 + 8: split wins over append
    EXPECT_EQ(DirOf(a), "RAWD:3@8 NULL:7@19 RAWD:2@34 NULL:10@44 ENDS:4@62");
    // Eleven bytes need a free body of 11 for an exact fit or 19 for a split; neither chunk has
    // one. The run from 44 to the trailer is replaced, and the new chunk ends at 63.
    EXPECT_EQ(AddBytes(a, "RAWD", "12345678901"), 44);
    EXPECT_TRUE(cap.Contains("<" + AddTag + ">   Put at the end (Start=44, Size=11)"));
    // The file size before the new trailer cuts the leftovers.
    EXPECT_TRUE(cap.Contains("<" + AddTag + "> Start=44, Size=11, Streamsize=74"));
    a.Unmount();
    // The trailer now follows the chunk at 63, giving 75 bytes; the logged 74 is the length before
    // it.
    EXPECT_EQ(Walk(ReadFileBytes(file)), "RAWD:3@8 NULL:7@19 RAWD:2@34 RAWD:11@44 ENDS:4@63");
}

TEST(MAD4LowLevel, AppendShorterThanTheRunKeepsTheFileWalkable) {
    std::string file = Path("short.mad");
    WriteFileBytes(file, Archive({Chunk("RAWD", "abc"), Chunk("NULL", std::string(5, '\0')),
                                  Chunk("NULL", std::string(6, '\0'))}));
    TMAD4LowLevel a;
    a.Mount(file, false);
    // 3 bytes: no exact fit, no free chunk of 11 or more.
    EXPECT_EQ(AddBytes(a, "COMP", "xyz"), 19);
    // The run of both free chunks, from 19 up to the trailer at 46, is replaced. The 11-byte chunk
    // ends at 30, the trailer follows, and the file shrinks to 42 bytes.
    EXPECT_EQ(DirOf(a), "RAWD:3@8 COMP:3@19 ENDS:4@30");
    // The file is read while still mounted and already walks clean, so Unmount then changes
    // nothing.
    std::string mid = ReadFileBytes(file);
    EXPECT_EQ(Walk(mid), "RAWD:3@8 COMP:3@19 ENDS:4@30");
    a.Unmount();
    EXPECT_EQ(ReadFileBytes(file), mid);
}

TEST(MAD4LowLevel, DeletedNeighboursMergeOnUnmount) {
    std::string file = Path("merge.mad");
    WriteFileBytes(file, Archive({Chunk("RAWD", "first"), Chunk("COMP", "second!"), Chunk("RAWD", "third"),
                                  Chunk("RAWD", "4")}));
    TLogCapture cap;
    TMAD4LowLevel a;
    a.Mount(file, false);
    // Chunks start at 8, 21, 36 and 49, and DeleteChunk needs an exact start.
    a.DeleteChunk(22);  // not a chunk start: nothing happens
    a.DeleteChunk(8);
    a.DeleteChunk(21);
    a.DeleteChunk(36);
    a.Unmount();
    EXPECT_TRUE(cap.Contains("<MAD4LowLevelUnit, TMAD4LowLevel.CombineNulls> Before combining NULLs"));
    EXPECT_TRUE(cap.Contains("<MAD4LowLevelUnit, TMAD4LowLevel.CombineNulls> After combining NULLs"));
    // The COMP chunk at 21 is freed with its 7-byte body.
    EXPECT_TRUE(cap.Contains("<MAD4LowLevelUnit, TMAD4LowLevel.WriteNull> Start: 21, Size: 7"));
    // 5 + 7 + 5 + 2 * 8 = 33, one free chunk with an all-zero body.
    std::string bytes = ReadFileBytes(file);
    EXPECT_EQ(Walk(bytes), "NULL:33@8 RAWD:1@49 ENDS:4@58");
    // The trailer at 58 plus 12 gives 70 bytes, the file's length before, so merging rewrites the
    // chunks in place.
    EXPECT_EQ(bytes.size(), 70u);
}

TEST(MAD4LowLevel, CombineNullsMergesEveryRun) {
    std::string file = Path("runs.mad");
    WriteFileBytes(file, Archive({Chunk("NULL", ""), Chunk("NULL", std::string(2, '\0')), Chunk("RAWD", "a"),
                                  Chunk("NULL", std::string(1, '\0')), Chunk("NULL", ""), Chunk("NULL", "")}));
    TMAD4LowLevel a;
    a.Mount(file, false);
    // Works without Unmount: the first run is 0 + 2 + 8 = 10 and the second 1 + 0 + 0 + 2 * 8 =
    // 17, while the RAWD chunk between keeps its start.
    a.CombineNulls();
    EXPECT_EQ(DirOf(a), "NULL:10@8 RAWD:1@26 NULL:17@35 ENDS:4@60");
    a.Unmount();
    EXPECT_EQ(Walk(ReadFileBytes(file)), "NULL:10@8 RAWD:1@26 NULL:17@35 ENDS:4@60");
}

TEST(MAD4LowLevel, RefusedAdds) {
    std::string file = Path("refuse.mad");
    std::string bytes = Archive({Chunk("NULL", std::string(4, '\0'))});
    WriteFileBytes(file, bytes);
    TLogCapture cap;
    TMAD4LowLevel a;
    a.Mount(file, false);
    // ENDS and NULL are refused as types for added data and logged in hex, first letter in the low
    // byte.
    EXPECT_EQ(AddBytes(a, "ENDS", "abcd"), -1);
    EXPECT_EQ(AddBytes(a, "NULL", "abcd"), -1);
    EXPECT_EQ(a.Add(FC("RAWD"), "abcd", 4), -1);
    EXPECT_TRUE(cap.Contains("{" + AddTag + "} Invalid FourCC! (53444E45)"));
    EXPECT_TRUE(cap.Contains("{" + AddTag + "} Invalid FourCC! (4C4C554E)"));
    EXPECT_TRUE(cap.Contains("[" + AddTag + "] Add untyped data currently only supported with WriteOnly archives!"));
    EXPECT_EQ(DirOf(a), "NULL:4@8 ENDS:4@20");
    // The file is unchanged both before and after Unmount.
    EXPECT_EQ(ReadFileBytes(file), bytes);
    a.Unmount();
    EXPECT_EQ(ReadFileBytes(file), bytes);
}

TEST(MAD4LowLevel, ReadOnlyMountNeverWrites) {
    std::string file = Path("ro.mad");
    std::string bytes = Archive({Chunk("RAWD", "abc"), Chunk("NULL", ""), Chunk("NULL", "")});
    WriteFileBytes(file, bytes);
    TMAD4LowLevel a;
    a.Mount(file, true);
    // A read-only Add still returns a start of 0 or more and DeleteChunk runs, yet the file keeps
    // every byte.
    EXPECT_GE(AddBytes(a, "COMP", "a longer body than any free chunk"), 0);
    a.DeleteChunk(8);
    a.Unmount();
    EXPECT_EQ(ReadFileBytes(file), bytes);
}

TEST(MAD4LowLevel, OpenChunkAndLookups) {
    std::string file = Path("open.mad");
    WriteFileBytes(file, std::string(5, 'p') + Archive({Chunk("RAWD", "hello"), Chunk("COMP", "xy")}));
    TMAD4LowLevel a;
    a.Mount(file, true);
    // The 5-byte prefix puts RAWD at 13 and COMP at 26; lookups need an exact chunk start.
    EXPECT_EQ(a.IndexOfChunk(26), 1);
    EXPECT_EQ(a.IndexOfChunk(27), -1);
    EXPECT_EQ(a.GetChunk(3), nullptr);
    EXPECT_EQ(a.GetChunk(-1), nullptr);
    int32_t size = -5;
    // 14 is inside a frame, so no stream comes back. size starts at -5 so the later call shows it
    // sets the body length.
    EXPECT_EQ(a.OpenChunk(14, size), nullptr);
    auto s = a.OpenChunk(13, size);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(size, 5);
    char buf[5];
    // The returned stream begins at the body, not at the frame.
    ASSERT_EQ(s->Read(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
}

TEST(MAD4LowLevel, MountAgainAfterUnmountAndAfterMount) {
    std::string file = Path("again.mad");
    WriteFileBytes(file, Archive({Chunk("RAWD", "abc")}));
    TMAD4LowLevel a;
    // Mounting again while mounted reloads the directory without duplicating entries.
    for (int i = 0; i < 2; ++i) {
        a.Mount(file, false);
        EXPECT_EQ(DirOf(a), "RAWD:3@8 ENDS:4@19");
    }
    a.Unmount();
    a.Mount(file, true);
    EXPECT_EQ(a.Status, 0);
}

// Truncated and damaged archives: the directory only ever holds chunks that
// lie inside the file, and mounting, adding and unmounting never fail. An
// archive cut inside a chunk is damaged: it is never written. One cut at a
// chunk's end takes a new chunk and a trailer.
TEST(MAD4LowLevel, TruncatedArchivesAtEveryLength) {
    // Chunks end at 22, 39 and 48, and the trailer ends at 60; every length from 0 to 60 is tried
    // in both modes.
    std::string full = Archive({Chunk("RAWD", "abcdef"), Chunk("NULL", std::string(9, '\0')), Chunk("COMP", "q")});
    std::string file = Path("trunc.mad");
    const size_t chunkEnds[] = {22, 39, 48, full.size()};
    for (size_t len = 0; len <= full.size(); ++len) {
        // A cut inside the header size leaves no chunk to lose.
        bool cutAtChunkEnd =
            len <= 8 || std::find(std::begin(chunkEnds), std::end(chunkEnds), len) != std::end(chunkEnds);
        for (bool readOnly : {true, false}) {
            std::string bytes = full.substr(0, len);
            WriteFileBytes(file, bytes);
            TMAD4LowLevel a;
            a.Mount(file, readOnly);
            // Fewer than 4 bytes cannot hold the magic.
            if (len < 4) {
                EXPECT_EQ(a.Status, 2) << len;
                continue;
            }
            ASSERT_EQ(a.Status, 0) << len;
            // A cut at 4 to 8 bytes or at a chunk end mounts clean; a cut anywhere else marks the
            // archive damaged.
            EXPECT_EQ(a.Damaged, !cutAtChunkEnd) << len;
            for (int32_t i = 0; i < a.ChunkCount(); ++i) {
                const TMAD4ChunkData* c = a.GetChunk(i);
                EXPECT_GE(c->Size, 0);
                EXPECT_LE(int64_t(c->Start) + 8 + c->Size, int64_t(len)) << len;
            }
            // Read-only and damaged mounts must leave the file exactly as cut, and a damaged
            // writable mount also refuses Add.
            if (readOnly || a.Damaged) {
                if (!readOnly) {
                    EXPECT_EQ(AddBytes(a, "RAWD", "new"), -1) << len;
                }
                a.Unmount();
                EXPECT_EQ(ReadFileBytes(file), bytes) << len;
            } else {
                // Otherwise the 3-byte chunk is added at 8 or later, and the written file walks
                // clean with the header size and trailer corrected.
                EXPECT_GE(AddBytes(a, "RAWD", "new"), 8) << len;
                a.Unmount();
                std::string after = Walk(ReadFileBytes(file));
                EXPECT_EQ(after.find("BAD"), std::string::npos) << len << ": " << after;
                EXPECT_NE(after.find("RAWD:3@"), std::string::npos) << len << ": " << after;
            }
        }
    }
}

// A chunk that does not fit ends the directory; the archive is then never
// written, so every byte behind the damage survives a read/write mount.
TEST(MAD4LowLevel, DamagedArchivesKeepEveryByte) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string dir;
        int32_t damageStart;
    } cases[] = {
        {"negative size", "MAD4" + LE32(0) + Chunk("RAWD", "ab") + "COMP" + LE32(-8) + "xxxxxxxx", "RAWD:2@8", 18},
        {"size past the end", "MAD4" + LE32(0) + Chunk("RAWD", "ab") + "COMP" + LE32(1000) + "xx", "RAWD:2@8", 18},
        {"huge size", "MAD4" + LE32(0) + "COMP" + LE32(0x7FFFFFFF) + "xx", "", 8},
        {"trailing bytes", "MAD4" + LE32(0) + Chunk("RAWD", "ab") + "xyz", "RAWD:2@8", 18},
        {"chunks behind a bad size",
         Archive({Chunk("RAWD", "one"), "RAWD" + LE32(5000) + "two", Chunk("RAWD", "three"), Chunk("NULL", "")}),
         "RAWD:3@8", 19},
    };
    // DamageStart is where the first chunk that does not fit begins. It is 18 after the 10-byte
    // RAWD chunk, 8 when the first chunk is bad, and 19 after the 11-byte "one" chunk. Three
    // trailing bytes, too short for a frame, count as damage as well.
    for (const auto& c : cases) {
        std::string file = Path("damaged.mad");
        WriteFileBytes(file, c.bytes);
        TLogCapture cap;
        TMAD4LowLevel a;
        a.Mount(file, false);
        ASSERT_EQ(a.Status, 0) << c.name;
        EXPECT_TRUE(a.Damaged) << c.name;
        EXPECT_EQ(a.DamageStart, c.damageStart) << c.name;
        EXPECT_EQ(DirOf(a), c.dir) << c.name;
        std::string warning = "[" + MountTag + "] Damaged archive " + file + ": ";
        EXPECT_NE(cap.Text().find(warning), std::string::npos) << c.name << "\n" << cap.Text();
        // The warning gives the count of kept bytes: the file length minus DamageStart.
        EXPECT_NE(cap.Text().find("the directory ends at " + std::to_string(c.damageStart) + ", the " +
                                  std::to_string(c.bytes.size() - c.damageStart) +
                                  " bytes from there on are kept unchanged and the archive is not written"),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(AddBytes(a, "RAWD", "new"), -1) << c.name;
        EXPECT_TRUE(cap.Contains("{" + AddTag + "} Damaged archive " + file + ": nothing is written")) << c.name;
        // Delete and CombineNulls act on the directory, yet Unmount still writes nothing.
        if (a.ChunkCount() > 0) a.DeleteChunk(8);
        a.CombineNulls();
        a.Unmount();
        EXPECT_EQ(ReadFileBytes(file), c.bytes) << c.name;
    }
}

TEST(MAD4LowLevel, WrongTrailerLengthIsRepaired) {
    std::string file = Path("trailer.mad");
    // The trailer gives -40 for a 28-byte file, and the header size is 0.
    WriteFileBytes(file, "MAD4" + LE32(0) + Chunk("RAWD", "") + "ENDS" + LE32(4) + LE32(-40));
    TMAD4LowLevel a;
    a.Mount(file, false);
    // A wrong trailer length alone is not damage. Unmount rewrites it, and Walk then checks header
    // size 20 and trailer length 28.
    EXPECT_FALSE(a.Damaged);
    EXPECT_EQ(DirOf(a), "RAWD:0@8 ENDS:4@16");
    a.Unmount();
    EXPECT_EQ(Walk(ReadFileBytes(file)), "RAWD:0@8 ENDS:4@16");
}
