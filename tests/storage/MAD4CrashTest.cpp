// Crash tests of the archive's writes: each operation runs once for every
// change it makes to the file, with that change (and all later ones) never
// happening or failing; the archive read afterwards holds either the old or
// the new files, is not damaged, and takes new files again.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "common/CrashFiles.h"
#include "common/TestSupport.h"
#include "core/SysUtils.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/MAD4TestBytes.h"

namespace {

using TFiles = std::map<std::string, std::string>;

std::string Path(const std::string& name) { return TestDir() + name; }

// The files of the archive (names upper-cased, as they are looked up), or
// "!" entries telling what is wrong.
TFiles ReadState(const std::string& file) {
    TFiles files;
    if (!FileExists(file)) return {{"!", "missing"}};
    TMAD4MidLevel a;
    a.Mount(file, true);
    if (a.Status != 0) return {{"!", "not an archive"}};
    if (a.Damaged) files["!"] = "damaged";
    for (int32_t i = 0; i < a.FileCount(); ++i) {
        std::string name = UpperCase(a.GetFile(i)->Name);
        if (files.count(name)) continue;  // the first of a name is the one read
        auto s = a.Open(name);
        files[name] = s ? s->AsString() : "(nil)";
    }
    return files;
}

std::string Show(const TFiles& files) {
    std::string r;
    for (const auto& [k, v] : files) r += k + "=" + std::to_string(v.size()) + ":" + v.substr(0, 12) + " ";
    return r;
}

struct TScenario {
    std::string name;
    std::string bytes;  // the archive before; empty: no file
    std::function<void(TMAD4MidLevel&)> change;
    // States between the old and the new one that a stop may leave as well
    // (a change made of several operations).
    std::vector<TFiles> between = {};
};

// Runs change once without faults, then once per change to the file for
// each mode; the state after each run must be the old or the new one, and
// a later write must work.
void CrashTest(const TScenario& s) {
    std::string file = Path("crash.mad");
    auto setUp = [&] {
        std::remove(file.c_str());
        std::remove((file + ".new").c_str());
        if (!s.bytes.empty()) WriteFileBytes(file, s.bytes);
    };
    auto run = [&] {
        TMAD4MidLevel a;
        a.CompressionLevel = 0;
        a.Mount(file, false);
        s.change(a);
        a.Unmount();
    };
    setUp();
    const TFiles before = ReadState(file);
    run();
    const TFiles after = ReadState(file);
    ASSERT_NE(before, after) << s.name;
    ASSERT_EQ(after.count("!"), 0u) << s.name << ": " << Show(after);
    for (auto mode : {TCrashFileLayer::TMode::Stop, TCrashFileLayer::TMode::Fail}) {
        const char* modeName = mode == TCrashFileLayer::TMode::Stop ? "stop" : "fail";
        for (int64_t n = 1;; ++n) {
            setUp();
            bool hit;
            {
                TCrashFileLayer layer(mode, n);
                try {
                    run();
                } catch (const std::exception&) {
                }
                hit = layer.Hit();
            }
            TFiles state = ReadState(file);
            bool oldOrNew = state == before || state == after;
            for (const auto& b : s.between) oldOrNew = oldOrNew || state == b;
            EXPECT_TRUE(oldOrNew) << s.name << ", " << modeName << " at change " << n << ": " << Show(state)
                                  << "\nold: " << Show(before) << "\nnew: " << Show(after);
            if (FileExists(file)) {
                // The archive takes files again.
                TMAD4MidLevel a;
                a.CompressionLevel = 0;
                a.Mount(file, false);
                TMemoryStream more("more");
                EXPECT_GE(a.Add("more", more, -1), 0) << s.name << ", " << modeName << " at change " << n;
                a.Unmount();
                TFiles later = ReadState(file);
                EXPECT_EQ(later["MORE"], "more") << s.name << ", " << modeName << " at change " << n;
            }
            if (!hit) break;
        }
    }
}

void AddText(TMAD4MidLevel& a, const std::string& name, const std::string& text) {
    TMemoryStream s(text);
    a.Add(name, s, -1);
}

// Free chunks of these sizes between "keep" and the trailer (or, with
// behind, between "keep" and "last").
std::string WithFree(std::vector<int> free, bool behind = false) {
    std::vector<std::string> chunks = {Chunk("RAWD", Named("keep", "kept data"))};
    for (int f : free) chunks.push_back(Chunk("NULL", std::string(f, '\0')));
    if (behind) chunks.push_back(Chunk("RAWD", Named("last", "last one")));
    return Archive(chunks);
}

}  // namespace

TEST(MAD4Crash, AddNewFiles) {
    // "file" with "0123456789" stored is a body of 15 bytes.
    const std::string ten = "0123456789";
    TScenario scenarios[] = {
        {"create the archive", "", [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }, {TFiles{}}},
        {"append to the trailer", WithFree({}), [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }},
        {"exact fit", WithFree({15}, true), [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }},
        {"split", WithFree({40}, true), [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }},
        // Runs of free chunks at the end, each too small: the new chunk
        // ends far before, just before, at and just after the file's end.
        {"append over a long run", WithFree({6, 30}), [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }},
        {"append ending near the end", WithFree({6, 5}), [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }},
        {"append ending at the end", WithFree({0, 15}), [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }},
        {"append just past the end", WithFree({6}), [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }},
        {"append behind a data chunk", Archive({Chunk("RAWD", Named("keep", "kept data"))}).substr(0, 30),
         [&](TMAD4MidLevel& a) { AddText(a, "file", ten); }},
        {"two files", WithFree({3}), [&](TMAD4MidLevel& a) {
             AddText(a, "one", std::string(100, 'a'));
             AddText(a, "two", "second");
         },
         {TFiles{{"KEEP", "kept data"}, {"ONE", std::string(100, 'a')}}}},
    };
    for (const auto& s : scenarios) CrashTest(s);
}

TEST(MAD4Crash, ReplaceAndDelete) {
    std::string three = Archive({Chunk("RAWD", Named("a", "first file")), Chunk("RAWD", Named("b", "second")),
                                 Chunk("NULL", std::string(12, '\0')), Chunk("RAWD", Named("c", "third"))});
    TScenario scenarios[] = {
        {"replace, same size", three, [](TMAD4MidLevel& a) { AddText(a, "B", "SECOND"); }},
        {"replace into free space", three, [](TMAD4MidLevel& a) { AddText(a, "c", "3rd"); }},
        {"replace, larger", three, [](TMAD4MidLevel& a) { AddText(a, "a", std::string(300, 'x')); }},
        {"delete", three, [](TMAD4MidLevel& a) { a.Delete("b", false); }},
        {"delete two and merge", three,
         [](TMAD4MidLevel& a) {
             a.Delete("b", false);
             a.Delete("a", false);
         },
         {TFiles{{"A", "first file"}, {"C", "third"}}}},
    };
    for (const auto& s : scenarios) CrashTest(s);
}

// The trailer: a file without one, and one whose length is wrong, get it on
// unmount. The old and the new file hold the same files; the test is that
// no stop leaves a damaged archive.
TEST(MAD4Crash, WriteEnds) {
    std::string noTrailer = Archive({Chunk("RAWD", Named("a", "abc"))});
    noTrailer.resize(noTrailer.size() - 12);
    std::string wrongLength = Archive({Chunk("RAWD", Named("a", "abc"))});
    wrongLength.replace(wrongLength.size() - 4, 4, LE32(7));
    for (const std::string& bytes : {noTrailer, wrongLength}) {
        std::string file = Path("ends.mad");
        for (auto mode : {TCrashFileLayer::TMode::Stop, TCrashFileLayer::TMode::Fail}) {
            for (int64_t n = 1;; ++n) {
                WriteFileBytes(file, bytes);
                bool hit;
                {
                    TCrashFileLayer layer(mode, n);
                    try {
                        TMAD4MidLevel a;
                        a.Mount(file, false);
                        a.Unmount();
                    } catch (const std::exception&) {
                    }
                    hit = layer.Hit();
                }
                EXPECT_EQ(Show(ReadState(file)), "A=3:abc ") << n;
                if (!hit) break;
            }
        }
        TMAD4MidLevel a;
        a.Mount(file, false);
        a.Unmount();
        std::string repaired = ReadFileBytes(file);
        EXPECT_EQ(repaired.substr(repaired.size() - 12), "ENDS" + LE32(4) + LE32(repaired.size()));
    }
}

// A full disk while a file is replaced: the old copy stays, the error is
// raised, and nothing more is written until the next mount.
TEST(MAD4Crash, ReplaceOnAFullDiskKeepsTheOldFile) {
    std::string file = Path("full.mad");
    std::string bytes = Archive({Chunk("RAWD", Named("save", "old progress"))});
    WriteFileBytes(file, bytes);
    {
        TCrashFileLayer full(TCrashFileLayer::TMode::Fail, 1);
        TMAD4MidLevel a;
        a.CompressionLevel = 0;
        a.Mount(file, false);
        TMemoryStream s(std::string(5000, 'n'));
        EXPECT_THROW(a.Add("save", s, -1), EWriteError);
        EXPECT_TRUE(a.WriteFailed);
        EXPECT_EQ(a.Add("save", s, -1), -1);
        a.Unmount();
    }
    EXPECT_EQ(Show(ReadState(file)), "SAVE=12:old progress ");
    EXPECT_EQ(ReadFileBytes(file).substr(0, bytes.size() - 12), bytes.substr(0, bytes.size() - 12));
}

// A chunk refused as too large leaves the old file in place: an archive
// (sparse on the disk) whose next chunk would pass the 2 GB limit.
TEST(MAD4Crash, RefusedChunkKeepsTheOldFile) {
    std::string file = Path("refused.mad");
    const int64_t total = (int64_t(1) << 31) - 30;
    const int64_t padSize = total - 24 - 8 - 12;
    std::string head = "MAD4" + LE32(total - 8) + Chunk("RAWD", Named("save", "old")) + "RAWD" + LE32(padSize) +
                       Named("pad", "");
    {
        TFileStream f(file, TFileMode::Create);
        f.WriteString(head);
        f.SetSize(total - 12);
        f.Seek(0, TSeekOrigin::End);
        f.WriteString("ENDS" + LE32(4) + LE32(total));
    }
    {
        TLogCapture cap;
        TMAD4MidLevel a;
        a.CompressionLevel = 0;
        a.Mount(file, false);
        ASSERT_FALSE(a.Damaged);
        TMemoryStream s("new");
        EXPECT_EQ(a.Add("save", s, -1), -1);
        EXPECT_TRUE(cap.Contains("{MAD4LowLevelUnit, TMAD4LowLevel.Add} Chunk too large (8 bytes)")) << cap.Text();
        auto old = a.Open("save");
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->AsString(), "old");
    }
    EXPECT_EQ(TFileStream(file, TFileMode::OpenRead).Size(), total);
    std::remove(file.c_str());
}
