#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>

#include "common/CrashFiles.h"
#include "common/TestSupport.h"
#include "core/Random.h"
#include "core/Streams.h"
#include "progress/Code1732Unit.h"
#include "progress/KVLVMUUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

namespace {

// Each test runs in a fresh directory of its own, which becomes the
// current directory (where the store keeps its file) for the test.
class ProgressStore : public ::testing::Test {
protected:
    void SetUp() override {
        Here = std::make_unique<TCurrentDirectory>("vmu");
        Dir = Here->Path();
        RandSeed(4711);
    }
    void TearDown() override { Here.reset(); }

    static int32_t StoredLevel() {
        TVMU vmu;
        return vmu.Level;
    }
    static void Store(int32_t n) {
        TVMU vmu;
        vmu.SetLevel(n);
    }
    // The entry's text as the file holds it ("" when there is none).
    static std::string EntryText() {
        TMAD4MidLevel archive;
        archive.Mount(TVMU::FileName, true);
        std::unique_ptr<TMemoryStream> s = archive.Open(TVMU::EntryName);
        if (!s) return "";
        std::string text(static_cast<size_t>(s->Size()), '\0');
        s->Read(text.data(), s->Size());
        return text;
    }
    // Replaces the entry by other bytes (method: the packing method).
    static void PutEntry(const std::string& bytes, int32_t method = 0) {
        TMAD4MidLevel archive;
        archive.Mount(TVMU::FileName, false);
        TMemoryStream s;
        s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        archive.Add(TVMU::EntryName, s, method);
    }

    std::unique_ptr<TCurrentDirectory> Here;
    std::string Dir;
};

const std::string CreateTag = "[KVLVMUUnit, TVMU.Create] ";
const std::string SetLevelTag = "[KVLVMUUnit, TVMU.SetLevel] ";

}  // namespace

TEST_F(ProgressStore, NoFileMeansNoProgressAndAnEmptyStore) {
    TLogCapture cap;
    EXPECT_EQ(StoredLevel(), -1);
    EXPECT_TRUE(cap.Contains("< Trace > Next level: -1")) << cap.Text();
    // The store made an empty archive, and reading it changes nothing.
    std::string empty = ReadFileBytes(TVMU::FileName);
    EXPECT_EQ(empty.substr(0, 4), "MAD4");
    EXPECT_EQ(StoredLevel(), -1);
    EXPECT_EQ(ReadFileBytes(TVMU::FileName), empty);
    EXPECT_EQ(VolumeManager->GetVolume(TVMU::FileName), nullptr);  // unmounted again
}

TEST_F(ProgressStore, LevelsSurviveANewStore) {
    struct Case {
        int32_t stored;
        int32_t read;
    } cases[] = {{5, 5}, {0, 0}, {30, 30}, {-1, -1}, {17, 17}};
    for (const auto& c : cases) {
        Store(c.stored);
        std::string bytes = ReadFileBytes(TVMU::FileName);
        TLogCapture cap;
        EXPECT_EQ(StoredLevel(), c.read) << c.stored;
        EXPECT_TRUE(cap.Contains("< Trace > Next level: " + std::to_string(c.read))) << cap.Text();
        // Reading leaves the file byte for byte as it was.
        EXPECT_EQ(ReadFileBytes(TVMU::FileName), bytes) << c.stored;
        std::string text = EntryText();
        ASSERT_EQ(text.size(), 8u);
        EXPECT_EQ(Coder1732->Decode(text), static_cast<int32_t>((c.stored * 1057) & 0x1FFFF));
        EXPECT_EQ(cap.Text().find('['), std::string::npos) << cap.Text();  // no warning
    }
}

TEST_F(ProgressStore, SetLevelWritesAtOnceAndDiffersEachTime) {
    TVMU vmu;
    EXPECT_EQ(vmu.Level, -1);
    std::set<std::string> texts;
    for (int i = 0; i < 6; ++i) {
        vmu.SetLevel(5);
        EXPECT_EQ(vmu.Level, 5);
        // Written while the store is still open.
        texts.insert(EntryText());
    }
    EXPECT_GT(texts.size(), 1u);
    vmu.SetLevel(6);
    EXPECT_EQ(Coder1732->Decode(EntryText()), 6 * 1057);
}

TEST_F(ProgressStore, HandEditedEntryReadsAsNoProgress) {
    Store(5);
    struct Case {
        const char* text;
        int32_t level;
    } cases[] = {
        {"12345678", -1},  // decodes to a number that is no multiple of 1057
        {"00000000", 0},   // 0 = 0 * 1057
        {"FFFFFFFF", -1},
    };
    for (const auto& c : cases) {
        PutEntry(c.text);
        TLogCapture cap;
        EXPECT_EQ(StoredLevel(), c.level) << c.text;
        EXPECT_EQ(cap.Text().find('['), std::string::npos) << cap.Text();
        EXPECT_FALSE(FileExists(TVMU::SetAsideName));
    }
    // A multiple of 1057 above 30 is no level either: 31 * 1057 = 32767,
    // bits 0 .. 14 set; pairs "11" for AND/OR and "01" for XOR.
    std::string code;
    {
        uint32_t n = 0;
        for (int j = 14; j >= 1; --j) n |= (j % 3 == 2 ? 1u : 3u) << (2 * j - 1);
        n |= 1u;
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08X", n);
        code = buf;
    }
    ASSERT_EQ(Coder1732->Decode(code), 31 * 1057);
    PutEntry(code);
    EXPECT_EQ(StoredLevel(), -1);
}

// A damaged file never stops the game nor later saves: one warning names
// the file, the file is kept aside byte for byte, and a new store starts.
TEST_F(ProgressStore, DamagedFileIsSetAsideAndSavingGoesOn) {
    Store(7);
    const std::string good = ReadFileBytes(TVMU::FileName);
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string problem;
    } cases[] = {
        {"not an archive", [] { WriteFileBytes(TVMU::FileName, "Hello, I am not an archive at all.\n"); },
         "not an archive"},
        {"empty", [] { WriteFileBytes(TVMU::FileName, ""); }, "not an archive"},
        {"cut short", [&] { WriteFileBytes(TVMU::FileName, good.substr(0, good.size() - 5)); },
         "the archive is cut short"},
        {"cut inside the entry", [&] { WriteFileBytes(TVMU::FileName, good.substr(0, good.size() - 16)); },
         "the archive is cut short"},
        {"entry too short", [] { PutEntry("1234"); }, "the entry is 4 bytes long instead of 8"},
        {"entry not hexadecimal", [] { PutEntry("12G45678"); },
         "the entry does not decode: Not a hexadecimal expression! ('12G45678')"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(TVMU::FileName, good);
        c.damage();
        const std::string damaged = ReadFileBytes(TVMU::FileName);
        TLogCapture cap;
        {
            TVMU vmu;
            EXPECT_EQ(vmu.Level, -1) << c.name;
            EXPECT_TRUE(cap.Contains(CreateTag + "Damaged progress file Quillmoor.vmu (" + c.problem +
                                     ") set aside as Quillmoor.vmu.bad; starting with no progress"))
                << c.name << "\n"
                << cap.Text();
            EXPECT_TRUE(cap.Contains("< Trace > Next level: -1")) << cap.Text();
            EXPECT_EQ(ReadFileBytes(TVMU::SetAsideName), damaged) << c.name;
            vmu.SetLevel(3);
        }
        // The one warning is all the log tells: no error of the archive
        // layer besides it.
        int warnings = 0, errors = 0;
        for (const auto& line : cap.Lines()) {
            warnings += line.rfind("[KVLVMUUnit", 0) == 0;
            errors += line.rfind("{", 0) == 0;
        }
        EXPECT_EQ(warnings, 1) << c.name << "\n" << cap.Text();
        EXPECT_EQ(errors, 0) << c.name << "\n" << cap.Text();
        EXPECT_EQ(StoredLevel(), 3) << c.name;
        EXPECT_FALSE(cap.Contains("< Trace > !NIL!"));
    }
}

TEST_F(ProgressStore, PackedEntryThatDoesNotUnpack) {
    Store(2);
    PutEntry(std::string(8, '0'), 64);  // zlib-packed
    {
        TMAD4MidLevel archive;
        archive.Mount(TVMU::FileName, true);
        TMAD4FileData* f = archive.GetFile(archive.IndexOf(TVMU::EntryName));
        ASSERT_NE(f, nullptr);
        ASSERT_GT(f->DataSize, 4);
        std::string bytes = ReadFileBytes(TVMU::FileName);
        for (int i = 3; i < f->DataSize; ++i) bytes[f->DataStart + i] = '\xFF';  // keep the method byte
        archive.Unmount();
        WriteFileBytes(TVMU::FileName, bytes);
    }
    TLogCapture cap;
    EXPECT_EQ(StoredLevel(), -1);
    EXPECT_NE(cap.Text().find(CreateTag + "Damaged progress file Quillmoor.vmu (the entry cannot be unpacked: "),
              std::string::npos)
        << cap.Text();
    EXPECT_TRUE(FileExists(TVMU::SetAsideName));
    Store(4);
    EXPECT_EQ(StoredLevel(), 4);
}

// A store that cannot be made at all (here a directory stands where the
// file belongs) warns at start and at every save instead of saving nothing
// silently.
TEST_F(ProgressStore, StoreThatCannotBeMadeWarnsAtEverySave) {
    ASSERT_EQ(mkdir(TVMU::FileName, 0700), 0);
    TLogCapture cap;
    {
        TVMU vmu;
        EXPECT_EQ(vmu.Level, -1);
        vmu.SetLevel(2);
        EXPECT_EQ(vmu.Level, 2);
        vmu.SetLevel(3);
    }
    auto lines = cap.Lines();
    int created = 0, notSaved = 0;
    for (const auto& line : lines) {
        created += line.rfind(CreateTag + "Progress file Quillmoor.vmu cannot be created (", 0) == 0;
        notSaved += line == SetLevelTag + "Progress not saved: Quillmoor.vmu is not mounted";
    }
    EXPECT_EQ(created, 3) << cap.Text();
    EXPECT_EQ(notSaved, 2) << cap.Text();
    EXPECT_TRUE(cap.Contains("< Trace > !NIL!"));
    ASSERT_EQ(rmdir(TVMU::FileName), 0);
    // Once the way is free, the next save makes the store.
    {
        TVMU vmu;
        vmu.SetLevel(9);
    }
    EXPECT_EQ(StoredLevel(), 9);
}

// A save stopped or failing at any change to the files leaves the old
// progress or the new one, never a damaged store; a failed save says so.
TEST_F(ProgressStore, SaveStoppedAtAnyPointKeepsOldOrNewProgress) {
    for (bool firstSave : {false, true}) {
        for (auto mode : {TCrashFileLayer::TMode::Stop, TCrashFileLayer::TMode::Fail}) {
            for (int64_t n = 1;; ++n) {
                std::remove(TVMU::FileName);
                if (!firstSave) Store(5);
                const int32_t old = firstSave ? -1 : 5;
                bool hit, hitInSave;
                TLogCapture cap;
                {
                    auto vmu = std::make_unique<TVMU>();
                    ASSERT_EQ(vmu->Level, old);
                    TCrashFileLayer layer(mode, n);
                    vmu->SetLevel(7);
                    hitInSave = layer.Hit();
                    // The game ends: the store is unmounted while the layer
                    // still stands (its streams need it).
                    vmu.reset();
                    hit = layer.Hit();
                }
                TLogCapture reopen;
                int32_t level = StoredLevel();
                EXPECT_TRUE(level == old || level == 7) << n << ": " << level;
                if (mode == TCrashFileLayer::TMode::Fail) {
                    // A failed save says so and keeps the old progress; a
                    // save that went through is kept, whatever fails later.
                    EXPECT_EQ(cap.Text().find(SetLevelTag + "Progress not saved: Quillmoor.vmu (") != std::string::npos,
                              hitInSave)
                        << n << "\n"
                        << cap.Text();
                    EXPECT_EQ(level, hitInSave ? old : 7) << n;
                }
                if (!hit) {
                    EXPECT_EQ(level, 7);
                }
                EXPECT_FALSE(FileExists(TVMU::SetAsideName)) << n << "\n" << reopen.Text();
                if (!hit) break;
            }
        }
    }
}

// A second game finds the store locked by the first (here an archive
// mounted for writing, as the first game's store is): it reads the progress
// but does not write it while the first runs, says so when it would, and
// saves at its next SetLevel once the first has quit.
TEST_F(ProgressStore, SecondGameSavesOnceTheFirstHasQuit) {
    Store(4);
    const std::string bytes = ReadFileBytes(TVMU::FileName);
    auto first = std::make_unique<TMAD4MidLevel>();
    first->Mount(TVMU::FileName, false);
    ASSERT_FALSE(first->ReadOnly);
    TLogCapture cap;
    {
        TVMU second;
        EXPECT_EQ(second.Level, 4);
        EXPECT_FALSE(second.LastSaveFailed);
        EXPECT_TRUE(cap.Contains("[MAD4LowLevelUnit, TMAD4LowLevel.Mount] Quillmoor.vmu is in use by another "
                                 "program: mounted read-only, nothing is written to it"));
        second.SetLevel(6);
        EXPECT_TRUE(cap.Contains(SetLevelTag + "Progress not saved: Quillmoor.vmu is in use by another game"));
        EXPECT_TRUE(second.LastSaveFailed);
        EXPECT_EQ(ReadFileBytes(TVMU::FileName), bytes);
        first.reset();  // the first game quits
        second.SetLevel(7);
        EXPECT_FALSE(second.LastSaveFailed);
        EXPECT_EQ(second.Level, 7);
    }
    EXPECT_EQ(StoredLevel(), 7);
}

// Progress the first game stored before it quit, beyond the second game's,
// is kept when the second takes the store; erasing still erases.
TEST_F(ProgressStore, SecondGameKeepsTheFirstGamesFurtherProgress) {
    Store(4);
    auto first = std::make_unique<TMAD4MidLevel>();
    first->Mount(TVMU::FileName, false);
    {
        TVMU second;
        second.SetLevel(5);
        EXPECT_TRUE(second.LastSaveFailed);
        first.reset();
        Store(12);  // the first game's last win, then it quits
        second.SetLevel(6);
        EXPECT_FALSE(second.LastSaveFailed);
        EXPECT_EQ(second.Level, 12);
        EXPECT_EQ(StoredLevel(), 12);
        second.SetLevel(13);
        EXPECT_EQ(StoredLevel(), 13);
    }
    first = std::make_unique<TMAD4MidLevel>();
    first->Mount(TVMU::FileName, false);
    {
        TVMU second;
        first.reset();
        second.SetLevel(-1);
        EXPECT_FALSE(second.LastSaveFailed);
    }
    EXPECT_EQ(StoredLevel(), -1);
}
