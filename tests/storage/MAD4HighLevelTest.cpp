/*
 * Tests TMAD4HighLevel, which mounts several archive files as volumes and answers a name from the
 * first volume that holds it. Volumes are kept in descending priority, and a later mount of equal
 * priority is placed first. Each successful mount logs a listing of the volumes. Names are
 * resolved against CurrentDir and compared without regard to case, and Unmount or the destructor
 * writes back writable volumes with their free chunks merged.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "core/SysUtils.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4TestBytes.h"

namespace {

std::string Path(const std::string& name) { return TestDir() + name; }

// Returns the full path, which is also the name the volume is listed and looked up under.
std::string MakeArchive(const std::string& name, const std::vector<std::string>& chunks) {
    std::string file = Path(name);
    WriteFileBytes(file, Archive(chunks));
    return file;
}

// The "=" prefix keeps an empty file apart from a missing one, which gives "nil".
std::string OpenText(TMAD4HighLevel& v, const std::string& name) {
    auto s = v.Open(name);
    return s ? "=" + s->AsString() : "nil";
}

// The listing lines of the last ListVolumes in the capture.
std::vector<std::string> Listing(const TLogCapture& cap) {
    std::vector<std::string> lines = cap.Lines(), out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Each listing header clears what was kept, so out ends as the last listing plus the lines
        // logged after it.
        if (lines[i] == "----== MAD4 High Level - Volume listing ==----") out.clear();
        out.push_back(lines[i]);
    }
    // With no header logged at all, the search below runs to the end and an empty list is
    // returned.
    size_t first = 0;
    while (first < out.size() && out[first] != "----== MAD4 High Level - Volume listing ==----") ++first;
    return std::vector<std::string>(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

}  // namespace

TEST(MAD4HighLevel, PriorityOrderAndListing) {
    std::string data = MakeArchive("Quillmoor.data", {Chunk("RAWD", Named("circle.tga", "from data")),
                                                      Chunk("LINK", Named("gone", LE32(999)))});
    std::string vmu = MakeArchive("Quillmoor.vmu", {Chunk("RAWD", Named("CIRCLE.TGA", "from vmu")),
                                                    Chunk("RAWD", Named("gone", "in vmu")),
                                                    Chunk("RAWD", Named("only.vmu", "vmu only"))});
    TMAD4HighLevel v;
    TLogCapture cap;
    // vmu is mounted first, writable, at priority 90; data is mounted second at 100 and must still
    // list first.
    v.Mount(vmu, 90, false);
    v.Mount(data, 100, true);
    // Priorities are padded to three characters, as in "( 90)".
    EXPECT_EQ(Listing(cap), (std::vector<std::string>{
                                "----== MAD4 High Level - Volume listing ==----",
                                "Number of volumes mounted: 2",
                                "  1. (100) " + data,
                                "  2. ( 90) " + vmu,
                                "- -- --- --- Volume listing ends. --- --- -- -",
                            }));
    // Both volumes hold the name in different case, and the higher-priority data volume answers.
    EXPECT_EQ(OpenText(v, "circle.tga"), "=from data");
    EXPECT_EQ(OpenText(v, "only.VMU"), "=vmu only");
    // The first volume holding a name answers, even with nothing.
    EXPECT_EQ(OpenText(v, "gone"), "nil");
    EXPECT_EQ(OpenText(v, "missing"), "nil");
    // Volume names match ignoring case; vmu is second after the sort, so its index is 1.
    EXPECT_EQ(v.IndexOf(UpperCase(vmu)), 1);
    // GetVolume returns the archive owned by the volume entry itself.
    EXPECT_EQ(v.GetVolume(data), v.Volumes[0].Archive.get());
    EXPECT_EQ(v.GetVolume("nope"), nullptr);

    // Equal priority: the volume mounted last comes first.
    std::string extra = MakeArchive("extra.mad", {Chunk("RAWD", Named("circle.tga", "from extra"))});
    v.Mount(extra, 100, true);
    ASSERT_EQ(v.Volumes.size(), 3u);
    EXPECT_EQ(v.Volumes[0].Name, extra);
    EXPECT_EQ(v.Volumes[1].Name, data);
    EXPECT_EQ(OpenText(v, "circle.tga"), "=from extra");
    EXPECT_TRUE(cap.Contains("  1. (100) " + extra));

    // An unknown name leaves the volumes as they are; the upper-cased name still finds extra.
    v.Unmount("NOT MOUNTED");
    v.Unmount(UpperCase(extra));
    ASSERT_EQ(v.Volumes.size(), 2u);
    EXPECT_EQ(OpenText(v, "circle.tga"), "=from data");
}

TEST(MAD4HighLevel, WideNumbersAreWrittenWhole) {
    std::string a = MakeArchive("wide.mad", {});
    TMAD4HighLevel v;
    TLogCapture cap;
    // A priority wider than the field is written whole, and a negative one is padded like a
    // positive. The same file mounted twice gives two entries, with -5 sorting after 12345.
    v.Mount(a, 12345, true);
    EXPECT_TRUE(cap.Contains("  1. (12345) " + a));
    v.Mount(a, -5, true);
    EXPECT_TRUE(cap.Contains("  2. ( -5) " + a));
}

TEST(MAD4HighLevel, NotAnArchiveIsNotAdded) {
    std::string exe = Path("plain.exe");
    WriteFileBytes(exe, "\x7f" "ELF no archive appended here");
    TMAD4HighLevel v;
    TLogCapture cap;
    // The mount fails, so no volume is added and no listing is logged at all.
    v.Mount(exe, 100, true);
    EXPECT_TRUE(v.Volumes.empty());
    EXPECT_FALSE(cap.Contains("Number of volumes mounted: 0"));
    EXPECT_EQ(OpenText(v, "circle.tga"), "nil");
    EXPECT_FALSE(v.IsExists("circle.tga"));
}

TEST(MAD4HighLevel, ResolvePath) {
    // A leading backslash starts at the root and drops CurrentDir. Each ".." removes one
    // directory, and any above the root are dropped. Only one leading backslash is removed, so a
    // name starting with two keeps one.
    struct Case {
        std::string dir, name, resolved;
    } cases[] = {
        {"", "\\circle.tga", "circle.tga"},
        {"", "..\\..\\circle.tga", "circle.tga"},
        {"", "gfx\\circle.tga", "gfx\\circle.tga"},
        {"", "\\\\twice", "\\twice"},
        {"a\\b\\c\\", "..\\x", "a\\b\\x"},
        {"a\\b\\c\\", "..\\..\\x", "a\\x"},
        {"a\\b\\c\\", "..\\..\\..\\..\\x", "x"},
        {"a\\", "y", "a\\y"},
        {"a\\", "\\y", "y"},
    };
    TMAD4HighLevel v;
    for (const auto& c : cases) {
        v.CurrentDir = c.dir;
        EXPECT_EQ(v.ResolvePath(c.name), c.resolved) << c.dir << " " << c.name;
    }
}

TEST(MAD4HighLevel, LookupsResolveNames) {
    std::string file = MakeArchive("resolve.mad", {Chunk("RAWD", Named("circle.tga", "circle"))});
    TMAD4HighLevel v;
    v.Mount(file, 100, true);
    // Plain, rooted and over-climbing forms of the name, in either case, all find the same entry.
    for (const std::string name : {"circle.tga", "\\circle.tga", "..\\..\\CIRCLE.TGA"}) {
        EXPECT_TRUE(v.IsExists(name)) << name;
        EXPECT_EQ(OpenText(v, name), "=circle") << name;
    }
    TLogCapture cap;
    // An empty name is refused before any lookup and logs nothing; a resolved name is logged in
    // its final form.
    EXPECT_FALSE(v.IsExists(""));
    EXPECT_EQ(v.Open(""), nullptr);
    EXPECT_TRUE(cap.Lines().empty());
    EXPECT_TRUE(v.IsExists("..\\circle.tga"));
    EXPECT_TRUE(cap.Contains("<MAD4HighLevelUnit, TMAD4HighLevel.IsExists> Looking for circle.tga"));
}

TEST(MAD4HighLevel, UnmountAndDestructionCloseWritableVolumes) {
    std::string file = Path("closing.vmu");
    // The file is removed first, so the writable mount creates a new archive.
    std::remove(file.c_str());
    {
        TMAD4HighLevel v;
        v.Mount(file, 90, false);
        TMAD4MidLevel* a = v.GetVolume(file);
        ASSERT_NE(a, nullptr);
        TMemoryStream src("progress");
        a->Add("vmu", src, 0);
        a->Delete("vmu", false);
        // No data chunk is left, so the whole run from the free chunk on is replaced.
        a->Add("a", src, 0);
        a->Add("b", src, 0);
        // a's chunk runs from 8 to 26, that is 8 frame bytes and a 10-byte body, and b follows it
        // directly.
        EXPECT_EQ(a->GetFile(0)->ChunkStart, 8);
        EXPECT_EQ(a->GetFile(1)->ChunkStart, 26);
        a->Delete("a", false);
        a->Delete("b", false);
    }  // the destructor unmounts: the free chunks merge
    // The two 18-byte chunks merge into one free chunk of 36 bytes, which is 8 frame bytes and a
    // 28-byte body.
    EXPECT_EQ(ReadFileBytes(file), Archive({Chunk("NULL", std::string(28, '\0'))}));

    TMAD4HighLevel v;
    v.Mount(file, 90, false);
    TMemoryStream src("x");
    v.GetVolume(file)->Add("x", src, 0);
    v.Unmount(file);
    EXPECT_TRUE(v.Volumes.empty());
    // The new chunk takes the start of those 36 bytes, and a 17-byte free chunk with its frame
    // fills the rest, so the file keeps its length.
    EXPECT_EQ(ReadFileBytes(file), Archive({Chunk("RAWD", Named("x", "x")), Chunk("NULL", std::string(17, '\0'))}));
}
