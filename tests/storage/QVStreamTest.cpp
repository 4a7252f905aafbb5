/*
 * Tests TQVStreamOpener, which resolves a name and then looks for it in its cache, the current
 * directory, BaseDir and the mounted MAD4 volumes, in that order. Found content goes into a cache
 * keyed without regard to case, held at 65 entries and ordered from least to most recently used,
 * so later opens skip the search until the entry is dropped, forgotten or cleared. Names ending in
 * .ZL, other than a bare ".ZL", are inflated, and a name found nowhere raises EOpenStreamError.
 * The fixture gives each test its own directories and volume and restores the working directory
 * afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "compression/MyZStreamUnit.h"
#include "core/Exceptions.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4TestBytes.h"
#include "storage/QVStream.h"

namespace {

// Prefix of OpenStream's log lines.
const std::string Tag = "<QVStream, TQVStreamOpener.OpenStream> ";

// zlib bytes of the whole input, the form the .ZL files in these tests hold.
std::string ZLib(const std::string& data) {
    TMemoryStream src(data), dst;
    ZCompress(src, dst, src.Size());
    return dst.AsString();
}

// Streams must come back at position 0; the whole size is read, and ReadBuffer is skipped for an
// empty stream.
std::string ReadAll(TStream& s) {
    EXPECT_EQ(s.Position(), 0);
    std::string r(static_cast<size_t>(s.Size()), '\0');
    if (!r.empty()) s.ReadBuffer(r.data(), static_cast<int64_t>(r.size()));
    return r;
}

// Runs in a private current directory with a private "Data" directory and
// one mounted volume holding "res.txt", "sub\deep.txt" and 70 numbered files.
class QVStreamTest : public ::testing::Test {
protected:
    // The counter gives each test its own root, so files left by one test never show up in another
    // during a run.
    void SetUp() override {
        static int serial = 0;
        Root = TestDir() + "opener" + std::to_string(++serial) + "/";
        mkdir(Root.c_str(), 0755);
        mkdir((Root + "cwd").c_str(), 0755);
        mkdir((Root + "Data").c_str(), 0755);
        char buf[4096];
        // The old directory is kept so TearDown can return to it; "/" is used if getcwd fails.
        OldDir = getcwd(buf, sizeof buf) ? buf : "/";
        ASSERT_EQ(chdir((Root + "cwd").c_str()), 0);
        std::vector<std::string> chunks = {Chunk("RAWD", Named("res.txt", "archive")),
                                           Chunk("RAWD", Named("sub\\deep.txt", "deep"))};
        // 70 small entries, more than the 65 the cache keeps, for the eviction tests.
        for (int i = 0; i < 70; ++i) chunks.push_back(Chunk("RAWD", Named("n" + std::to_string(i), "v" + std::to_string(i))));
        Volume = Root + "vol.mad";
        WriteFileBytes(Volume, Archive(chunks));
        VolumeManager->Mount(Volume, 100, true);
        Opener.BaseDir = Root + "Data/";
    }
    void TearDown() override {
        // Unmounts by the same path used in SetUp, so the next test's volume is the only one
        // mounted.
        VolumeManager->Unmount(Volume);
        EXPECT_EQ(chdir(OldDir.c_str()), 0);
    }
    std::string Open(const std::string& name) {
        auto s = Opener.OpenStream(name);
        return ReadAll(*s);
    }

    std::string Root, OldDir, Volume;
    TQVStreamOpener Opener;
};

}  // namespace

// Each step uses a fresh opener so its cache cannot answer; removing the copy found first exposes
// the next place searched.
TEST_F(QVStreamTest, SearchOrderCurrentDirThenDataThenVolumes) {
    WriteFileBytes(Root + "cwd/res.txt", "current");
    WriteFileBytes(Root + "Data/res.txt", "data dir");
    struct Step {
        std::string remove;  // file removed before the step ("" none)
        std::string expected;
    } steps[] = {{"", "current"}, {"cwd/res.txt", "data dir"}, {"Data/res.txt", "archive"}};
    for (const auto& step : steps) {
        if (!step.remove.empty()) std::remove((Root + step.remove).c_str());
        TQVStreamOpener fresh;  // an empty cache
        fresh.BaseDir = Opener.BaseDir;
        auto s = fresh.OpenStream("res.txt");
        EXPECT_EQ(ReadAll(*s), step.expected);
    }
    // Backslash names reach the disk with slashes.
    mkdir((Root + "Data/sub").c_str(), 0755);
    WriteFileBytes(Root + "Data/sub/deep.txt", "deep on disk");
    // The leading .. is dropped at the root and the backslashes become slashes for the disk
    // lookup, so the copy under Data wins over the volume's sub\deep.txt.
    EXPECT_EQ(Open("..\\sub\\deep.txt"), "deep on disk");
}

TEST_F(QVStreamTest, PlainFilesComeAsFileStreamsEverythingElseFromMemory) {
    WriteFileBytes(Root + "cwd/plain.txt", "plain");
    // The first open from disk hands back the file itself; the second is served from the cache as
    // a copy in memory.
    auto disk = Opener.OpenStream("plain.txt");
    EXPECT_NE(dynamic_cast<TFileStream*>(disk.get()), nullptr);
    auto cached = Opener.OpenStream("plain.txt");
    EXPECT_NE(dynamic_cast<TMemoryStream*>(cached.get()), nullptr);
    EXPECT_EQ(ReadAll(*cached), "plain");
    auto archived = Opener.OpenStream("res.txt");
    EXPECT_NE(dynamic_cast<TMemoryStream*>(archived.get()), nullptr);
}

TEST_F(QVStreamTest, SecondOpenComesFromTheCache) {
    TLogCapture cap;
    // The leading backslash is stripped and the cache key keeps the spelling of the first open.
    // The expected log shows the full search on the first open and only the cache check on the
    // second.
    std::string first = Open("\\RES.TXT");
    std::string second = Open("res.txt");
    EXPECT_EQ(first, "archive");
    EXPECT_EQ(second, first);
    std::vector<std::string> expected = {
        Tag + "OpenStream('\\RES.TXT')",
        Tag + "Check in cache (RES.TXT)",
        Tag + "Check on disk (RES.TXT)",
        Tag + "Check on disk - Base dir (" + Opener.BaseDir + "RES.TXT)",
        Tag + "Check in MAD4 (RES.TXT)",
        "<MAD4HighLevelUnit, TMAD4HighLevel.IsExists> Looking for RES.TXT",
        Tag + "OpenStream('res.txt')",
        Tag + "Check in cache (res.txt)",
    };
    EXPECT_EQ(cap.Lines(), expected);
    // A changed file on disk is still served from the cache.
    WriteFileBytes(Root + "cwd/res.txt", "changed");
    EXPECT_EQ(Open("res.txt"), "archive");
    EXPECT_EQ(Opener.Cache->Count(), 1);
    EXPECT_EQ(Opener.Cache->Items(0)->Name, "RES.TXT");
    EXPECT_EQ(Opener.Cache->Items(1), nullptr);
    // Forgotten (the program wrote the file): the next open reads it anew,
    // under any spelling of the name; an unknown name changes nothing.
    Opener.Forget("Res.Txt");
    Opener.Forget("never-opened.txt");
    EXPECT_EQ(Opener.Cache->Count(), 0);
    EXPECT_EQ(Open("res.txt"), "changed");
}

// The .ZL suffix is matched ignoring case in both directories. A resolved name of just ".ZL" comes
// back as stored, and bad packed data throws EZlibError and is not cached.
TEST_F(QVStreamTest, ZLFilesAreInflated) {
    WriteFileBytes(Root + "cwd/pack.zl", ZLib("inflated text"));
    WriteFileBytes(Root + "Data/PACK2.Zl", ZLib("from data"));
    WriteFileBytes(Root + "cwd/.ZL", ZLib("x"));
    mkdir((Root + "Data/d").c_str(), 0755);
    WriteFileBytes(Root + "Data/d/.ZL", ZLib("y"));
    WriteFileBytes(Root + "cwd/bad.ZL", "not zlib at all");
    TLogCapture cap;
    EXPECT_EQ(Open("pack.zl"), "inflated text");
    EXPECT_TRUE(cap.Contains("<QVStream, OpenZLStream> Decompressing .ZL file"));
    EXPECT_EQ(Open("PACK2.Zl"), "from data");
    EXPECT_EQ(Open(".ZL"), ZLib("x"));
    EXPECT_EQ(Open("d\\.ZL"), "y");  // the resolved name is longer than 3
    // The bare ".ZL" stays plain when it comes from the data directory too.
    std::remove((Root + "cwd/.ZL").c_str());
    WriteFileBytes(Root + "Data/.ZL", ZLib("z"));
    TQVStreamOpener fresh;
    fresh.BaseDir = Opener.BaseDir;
    EXPECT_EQ(ReadAll(*fresh.OpenStream(".ZL")), ZLib("z"));
    EXPECT_THROW(Opener.OpenStream("bad.ZL"), EZlibError);
    EXPECT_EQ(Opener.Cache->IndexOf("bad.ZL"), -1);
}

// Index 64 is the most recently used entry. After 65 entries, two more opens drop the oldest
// untouched ones, n1 and n2, while n0 survives because it was just used again.
TEST_F(QVStreamTest, CacheKeepsAtMost65ItemsDroppingTheLeastRecentlyUsed) {
    for (int i = 0; i < 65; ++i) Open("n" + std::to_string(i));
    EXPECT_EQ(Opener.Cache->Count(), 65);
    Open("n0");  // n0 becomes the most recently used
    EXPECT_EQ(Opener.Cache->Strings(64), "n0");
    Open("n65");
    EXPECT_EQ(Opener.Cache->Count(), 65);
    EXPECT_EQ(Opener.Cache->IndexOf("n1"), -1);
    EXPECT_GE(Opener.Cache->IndexOf("n0"), 0);
    Open("n66");
    EXPECT_EQ(Opener.Cache->IndexOf("n2"), -1);

    // A dropped entry is searched again.
    TLogCapture cap;
    EXPECT_EQ(Open("n1"), "v1");
    EXPECT_TRUE(cap.Contains(Tag + "Check in MAD4 (n1)"));
}

// Names found nowhere, including a UNC path that is kept as it is, raise EOpenStreamError and log
// the name, and they leave the cache empty.
TEST_F(QVStreamTest, MissingNameRaises) {
    for (const std::string name : {"..\\nowhere.txt", "nowhere", "\\\\server\\x"}) {
        TLogCapture cap;
        try {
            Opener.OpenStream(name);
            ADD_FAILURE() << name;
        } catch (const EOpenStreamError& e) {
            EXPECT_EQ(e.Message(), "OpenStream failed: " + name);
        }
        EXPECT_TRUE(cap.Contains("{QVStream, TQVStreamOpener.OpenStream} Openstream failed: " + name));
    }
    EXPECT_EQ(Opener.Cache->Count(), 0);
}

// A leading backslash restarts from the root, each .. removes one directory of CurrentDir and is
// dropped once none is left, and a UNC name is kept whole.
TEST(QVStream, ResolvePath) {
    struct Case {
        std::string dir, name, resolved;
    } cases[] = {
        {"", "\\\\server\\share\\f", "\\\\server\\share\\f"},
        {"", "\\abs.txt", "abs.txt"},
        {"", "..\\..\\up.txt", "up.txt"},
        {"", "plain.txt", "plain.txt"},
        {"a\\b\\", "..\\x", "a\\x"},
        {"a\\b\\", "..\\..\\..\\x", "x"},
        {"a\\b\\", "\\x", "x"},
    };
    TQVStreamOpener o;
    EXPECT_EQ(o.CurrentDir, "");
    for (const auto& c : cases) {
        o.CurrentDir = c.dir;
        EXPECT_EQ(o.ResolvePath(c.name), c.resolved) << c.dir << " " << c.name;
    }
}

// The unit creates a global opener at start whose BaseDir is the Data directory next to the
// executable.
TEST(QVStream, UnitStartsTheOpener) {
    ASSERT_NE(StreamOpener, nullptr);
    EXPECT_EQ(StreamOpener->BaseDir, ExecutableDir + "Data/");
    EXPECT_FALSE(ExecutableDir.empty());
    EXPECT_EQ(ExecutableDir.back(), '/');
}

// A hit moves the entry to the end whatever its spelling, and the stored name is kept. After the
// five hits the order is n1..n63 without n7 and n30, then n0, n64, n7 and n30, which puts n7 at
// 63.
TEST_F(QVStreamTest, HitsInAnyOrderKeepTheUseOrderAndDropTheLeastRecentlyUsed) {
    auto numbered = [](int i) { return std::string(1, 'n').append(std::to_string(i)); };
    for (int i = 0; i < 65; ++i) Open(numbered(i));
    // Hits in the middle, at the oldest and at the newest entry, in another letter case.
    for (const char* name : {"N30", "n0", "n64", "n7", "N30"}) Open(name);
    auto order = [&] {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Opener.Cache->Count(); ++i) names.push_back(Opener.Cache->Strings(i));
        return names;
    };
    std::vector<std::string> expected;
    for (int i = 1; i < 64; ++i)
        if (i != 7 && i != 30) expected.push_back(numbered(i));
    for (const char* name : {"n0", "n64", "n7", "n30"}) expected.push_back(name);
    EXPECT_EQ(order(), expected);
    EXPECT_EQ(Opener.Cache->IndexOf("N7"), 63);
    EXPECT_EQ(Opener.Cache->Items(63)->Name, "n7");

    // Two new names drop n1 and n2, the least recently used, and nothing else.
    Open("res.txt");
    Open("sub\\deep.txt");
    expected.erase(expected.begin(), expected.begin() + 2);
    expected.push_back("res.txt");
    expected.push_back("sub\\deep.txt");
    EXPECT_EQ(order(), expected);
    EXPECT_EQ(Opener.Cache->IndexOf("n1"), -1);
    EXPECT_EQ(Opener.Cache->IndexOf("n2"), -1);
    EXPECT_EQ(Opener.Cache->Count(), 65);

    // The list operations keep the index in step with the order.
    Opener.Cache->Move(0, 64);  // n3 becomes the newest
    EXPECT_EQ(Opener.Cache->Strings(64), "n3");
    Opener.Cache->Move(64, 1);
    EXPECT_EQ(Opener.Cache->Strings(1), "n3");
    EXPECT_EQ(Opener.Cache->IndexOf("N3"), 1);
    Opener.Cache->Delete(1);
    EXPECT_EQ(Opener.Cache->IndexOf("n3"), -1);
    EXPECT_EQ(Opener.Cache->IndexOf("res.TXT"), 62);
    EXPECT_EQ(Opener.Cache->Strings(65), "");
    EXPECT_EQ(Opener.Cache->Items(-1), nullptr);
    // After Clear, an open searches the volumes again.
    Opener.Cache->Clear();
    EXPECT_EQ(Opener.Cache->Count(), 0);
    TLogCapture cap;
    EXPECT_EQ(Open("n0"), "v0");
    EXPECT_TRUE(cap.Contains(Tag + "Check in MAD4 (n0)"));
}
