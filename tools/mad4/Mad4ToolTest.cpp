/*
 * Tests the mad4 tool through Mad4Main with in-memory output and error streams. They check exact
 * listings, messages and exit codes for list, cat, extract, add, delete and append, plus
 * extraction path checks and refusal to write damaged archives. Each test starts in its own empty
 * directory from Dir. Archives with links, versions, unsafe names or damage are built byte by byte
 * with the Archive, Chunk and Named helpers. One test runs the built program through the shell,
 * and one injects stopped or failing file operations with TCrashFileLayer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "Mad4Tool.h"
#include "common/CrashFiles.h"
#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/SysUtils.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/MAD4TestBytes.h"

// Mad4Main requires the units of its subsystems to be running, so the tests name the storage and
// compression units they rely on.
QM_TEST_UNITS("MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
              "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit");

namespace {

// The result of one in-process run: exit code, everything written to out and everything written to
// err.
struct TRun {
    int Code;
    std::string Out, Err;
};

// Runs the tool without a process, so the checks can compare exact stream contents and codes.
TRun Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = Mad4Main(args, out, err);
    return {code, out.str(), err.str()};
}

// Deletes and recreates the directory so leftovers from an earlier run cannot satisfy or break a
// check; returns it with a trailing slash for plain concatenation.
std::string Dir(const std::string& name) {
    std::string d = TestDir() + name + "/";
    std::string cmd = "rm -rf '" + d + "' && mkdir -p '" + d + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return d;
}

// Four hundred equal bytes, which ZLib packs to the 15 bytes expected below.
const std::string Text(400, 'q');

}  // namespace

TEST(Mad4Tool, AddListCatExtract) {
    std::string d = Dir("roundtrip");
    WriteFileBytes(d + "text.txt", Text);
    WriteFileBytes(d + "tiny.bin", "\x01\x02\x03");
    std::string archive = d + "out.mad";

    TRun add = Tool({"add", archive, d + "text.txt", d + "tiny.bin"});
    EXPECT_EQ(add.Code, 0) << add.Err;
    EXPECT_EQ(add.Out, "added text.txt: ZLib, 400 -> 15 bytes (3.75%)\n"
                       "added tiny.bin: None, 3 -> 3 bytes (100.00%)\n");
    // --as stores the file under a new name with a backslash path, and --level 0 makes it a RAWD
    // entry with method None.
    TRun as = Tool({"add", archive, d + "tiny.bin", "--as", "gfx\\Tiny.bin", "--level", "0"});
    EXPECT_EQ(as.Code, 0) << as.Err;

    TRun list = Tool({"list", archive});
    EXPECT_EQ(list.Code, 0) << list.Err;
    // The name column fits the longest name: "gfx\Tiny.bin" has 12 characters, so the column is 14
    // wide.
    EXPECT_EQ(list.Out,
              "Name          Type  Method      Stored    Unpacked\n"
              "text.txt      COMP  ZLib            15         400\n"
              "tiny.bin      RAWD  None             3           3\n"
              "gfx\\Tiny.bin  RAWD  None             3           3\n"
              "3 entries\n");

    // Looking up an entry ignores case: TEXT.TXT finds text.txt.
    TRun cat = Tool({"cat", archive, "TEXT.TXT"});
    EXPECT_EQ(cat.Code, 0);
    EXPECT_EQ(cat.Out, Text);

    std::string target = d + "x/y";
    // The target x/y does not exist yet, so extract creates the missing directories, and the
    // backslash in gfx\Tiny.bin becomes a subdirectory.
    TRun extract = Tool({"extract", archive, "-C", target});
    EXPECT_EQ(extract.Code, 0) << extract.Err;
    EXPECT_EQ(ReadFileBytes(target + "/text.txt"), Text);
    EXPECT_EQ(ReadFileBytes(target + "/gfx/Tiny.bin"), "\x01\x02\x03");

    // With names given, only those entries are written.
    TRun one = Tool({"extract", archive, "tiny.bin", "-C", d + "one"});
    EXPECT_EQ(one.Out, "extracted tiny.bin (3 bytes)\n");
    EXPECT_FALSE(FileExists(d + "one/text.txt"));

    // An explicit method: a byte ramp packs best with the delta filter.
    std::string ramp;
    // A constant step of 7 (mod 256) gives equal differences between neighbouring bytes, which the
    // tool's method 0x43, reported as Delta+ZLib, exploits.
    for (int i = 0; i < 1000; ++i) ramp += static_cast<char>(i * 7);
    WriteFileBytes(d + "ramp", ramp);
    TRun method = Tool({"add", archive, d + "ramp", "--method", "0x43"});
    EXPECT_EQ(method.Code, 0) << method.Err;
    EXPECT_NE(method.Out.find("added ramp: Delta+ZLib, 1000 -> "), std::string::npos) << method.Out;
    EXPECT_EQ(Tool({"cat", archive, "ramp"}).Out, ramp);
}

TEST(Mad4Tool, ListShowsLinksVersionsAndAppendedArchives) {
    std::string d = Dir("links");
    // b's link resolves to a.txt and c's to no entry. The FVER chunk carries the two version
    // strings listed at the end.
    std::string bytes = Archive({Chunk("RAWD", Named("a.txt", "hello")), Chunk("LINK", Named("b", LE32(8))),
                                 Chunk("LINK", Named("c", LE32(99))), Chunk("FVER", Named("1.0", "") + Named("x", ""))});
    std::string exe = d + "game";
    // One hundred bytes in front of the archive stand for a program, so the tool must find an
    // archive that does not start at offset 0.
    WriteFileBytes(exe, std::string(100, 'E') + bytes);
    TRun list = Tool({"list", exe});
    EXPECT_EQ(list.Code, 0) << list.Err;
    // A link shows its 4 stored bytes and its target's unpacked size (5). A dangling link has "-"
    // there, and the version chunk is listed as *V.
    EXPECT_EQ(list.Out,
              "Name   Type  Method             Stored    Unpacked\n"
              "a.txt  RAWD  None                    5           5\n"
              "b      LINK  -> a.txt                4           5\n"
              "c      LINK  -> (dangling)           4           -\n"
              "*V     FVER  -                       6           -\n"
              "4 entries, archive starts at offset 100\n"
              "Version 1: 1.0\n"
              "Version 2: x\n");
    // cat follows the link, case-insensitively, to a.txt's bytes.
    EXPECT_EQ(Tool({"cat", exe, "B"}).Out, "hello");
    TRun dangling = Tool({"cat", exe, "c"});
    EXPECT_EQ(dangling.Code, 1);
    EXPECT_EQ(dangling.Err, "mad4: c: cannot be opened in " + exe + "\n");
}

TEST(Mad4Tool, ExtractRefusesNamesLeavingTheTarget) {
    std::string d = Dir("unsafe");
    // Parent steps with either separator, absolute paths and drive prefixes with or without a
    // separator must all be refused.
    std::vector<std::string> bad = {"..\\evil1", "../evil2", "/tmp/evil3", "\\evil4", "C:\\evil5", "c:evil6",
                                    "sub\\..\\..\\evil7", "a/../../evil8"};
    std::vector<std::string> chunks;
    for (const auto& n : bad) chunks.push_back(Chunk("RAWD", Named(n, "x")));
    chunks.push_back(Chunk("RAWD", Named("fine.txt", "ok")));
    WriteFileBytes(d + "bad.mad", Archive(chunks));
    // Refused entries make the run fail with code 1, but the safe entry is still extracted.
    TRun r = Tool({"extract", d + "bad.mad", "-C", d + "out/inner"});
    EXPECT_EQ(r.Code, 1);
    for (const auto& n : bad)
        EXPECT_NE(r.Err.find("mad4: refusing to extract \"" + n + "\""), std::string::npos) << n << "\n" << r.Err;
    EXPECT_EQ(ReadFileBytes(d + "out/inner/fine.txt"), "ok");
    EXPECT_EQ(r.Out, "extracted fine.txt (2 bytes)\n");
    // Nothing was written anywhere else.
    std::string listing;
    // Lists every regular file under the test directory to prove no refused name was written
    // anywhere, even within it.
    FILE* p = popen(("find '" + d + "' -type f | sort").c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) listing += buf;
    if (p) pclose(p);
    EXPECT_EQ(listing, d + "bad.mad\n" + d + "out/inner/fine.txt\n");
    EXPECT_FALSE(FileExists("/tmp/evil3"));

    struct Case {
        std::string name;
        bool safe;
    } cases[] = {{"a.txt", true}, {"gfx\\a.tga", true}, {"a..b", false}, {"", false},
                 {std::string("a\0b", 3), false}, {"1:x", true}, {"..", false}, {"/", false}};
    for (const auto& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(Mad4Tool, DeleteAndAppend) {
    std::string d = Dir("append");
    WriteFileBytes(d + "f1", "one");
    WriteFileBytes(d + "f2", "two");
    std::string archive = d + "data.mad";
    ASSERT_EQ(Tool({"add", archive, d + "f1", d + "f2"}).Code, 0);
    // delete goes on past a missing name: F1 is removed and echoed as given, then the missing name
    // makes the code 1.
    TRun del = Tool({"delete", archive, "F1", "nothere"});
    EXPECT_EQ(del.Code, 1);
    EXPECT_EQ(del.Out, "deleted F1\n");
    EXPECT_EQ(del.Err, "mad4: nothere: no such entry in " + archive + "\n");

    std::string exe = d + "program";
    std::string program = "\x7f" "ELF" + std::string(50, 'p');
    WriteFileBytes(exe, program);
    TRun app = Tool({"append", exe, archive});
    EXPECT_EQ(app.Code, 0) << app.Err;
    std::string archiveBytes = ReadFileBytes(archive);
    // The program is 4 + 50 = 54 bytes, so the appended archive starts at offset 54.
    EXPECT_EQ(app.Out, "appended " + archive + " (" + std::to_string(archiveBytes.size()) + " bytes) to " + exe +
                           " at offset 54\n");
    EXPECT_EQ(ReadFileBytes(exe), program + archiveBytes);
    EXPECT_EQ(Tool({"cat", exe, "f2"}).Out, "two");
    // The appended copy reflects the earlier delete, so f1 is not found.
    EXPECT_EQ(Tool({"cat", exe, "f1"}).Code, 1);

    // Only a standalone archive with its trailer can be appended.
    WriteFileBytes(d + "notrailer.mad", "MAD4" + LE32(0) + Chunk("RAWD", Named("z", "z")));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"append", exe, d + "f1"}, "mad4: " + d + "f1: not a MAD4 archive\n"},
        {{"append", exe, d + "notrailer.mad"},
         "mad4: " + d + "notrailer.mad: not a standalone MAD4 archive ending in its trailer\n"},
        {{"append", d + "missing", archive}, "mad4: " + d + "missing: no such file\n"},
        {{"append", archive, archive}, "mad4: " + archive + " and " + archive + " are the same file\n"},
    };
    for (const auto& c : cases) {
        // Each failing append must leave the file named first byte for byte as it was.
        std::string before = ReadFileBytes(c.args[1]);
        TRun r = Tool(c.args);
        EXPECT_EQ(r.Code, 1) << c.err;
        EXPECT_EQ(r.Err, c.err);
        EXPECT_EQ(ReadFileBytes(c.args[1]), before);
    }
}

TEST(Mad4Tool, CommandLineErrors) {
    std::string d = Dir("errors");
    WriteFileBytes(d + "f", "f");
    WriteFileBytes(d + "plain", "not an archive");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // start of the message
    } cases[] = {
        {{}, 2, "Usage: mad4"},
        {{"bogus"}, 2, "mad4: unknown command \"bogus\""},
        {{"list"}, 2, "mad4: list takes one ARCHIVE"},
        {{"cat", d + "a.mad"}, 2, "mad4: cat takes ARCHIVE and NAME"},
        {{"add", d + "a.mad"}, 2, "mad4: add takes ARCHIVE and at least one FILE"},
        {{"add", d + "a.mad", d + "f", "--level", "5"}, 2, "mad4: --level needs a number from 0 to 4, not \"5\""},
        {{"add", d + "a.mad", d + "f", "--method", "200"}, 2, "mad4: --method needs a number from 0 to 127"},
        {{"add", d + "a.mad", d + "f", "--level", "1", "--method", "64"}, 2, "mad4: --level and --method exclude"},
        {{"add", d + "a.mad", d + "f", d + "f", "--as", "x"}, 2, "mad4: --as names exactly one FILE"},
        {{"add", d + "a.mad", d + "nofile"}, 1, "mad4: " + d + "nofile: no such file"},
        {{"add", d + "a.mad", d + "f", "--as", std::string(256, 'n')}, 1, "mad4: \"" + std::string(256, 'n')},
        {{"extract", d + "a.mad", "-C"}, 2, "mad4: -C needs a directory"},
        {{"delete", d + "a.mad"}, 2, "mad4: delete takes ARCHIVE and at least one NAME"},
        {{"list", d + "a.mad"}, 1, "mad4: " + d + "a.mad: no such file"},
        {{"cat", d + "a.mad", "x"}, 1, "mad4: " + d + "a.mad: no such file"},
        {{"extract", d + "a.mad"}, 1, "mad4: " + d + "a.mad: no such file"},
        {{"delete", d + "a.mad", "x"}, 1, "mad4: " + d + "a.mad: no such file"},
        {{"list", d + "plain"}, 1, "mad4: " + d + "plain: not a MAD4 archive"},
        {{"add", d + "plain", d + "f"}, 1, "mad4: " + d + "plain: not a MAD4 archive"},
    };
    for (const auto& c : cases) {
        TRun r = Tool(c.args);
        std::string shown = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(r.Code, c.code) << shown << " " << r.Err;
        // Only the start of each message is compared; no failure may write anything to out.
        EXPECT_EQ(r.Err.compare(0, c.err.size(), c.err), 0) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
    // Failed commands create no archive and leave other files alone.
    EXPECT_FALSE(FileExists(d + "a.mad"));
    EXPECT_EQ(ReadFileBytes(d + "plain"), "not an archive");

    TRun help = Tool({"--help"});
    EXPECT_EQ(help.Code, 0);
    // Help exits with 0 and prints each command form on its own line, indented by two spaces.
    for (const std::string command : {"list ARCHIVE", "cat ARCHIVE NAME", "extract ARCHIVE [NAME...] [-C DIR]",
                                      "add ARCHIVE FILE... [--level N | --method M] [--as NAME]",
                                      "delete ARCHIVE NAME...", "append EXECUTABLE ARCHIVE"})
        EXPECT_NE(help.Out.find("  " + command + "\n"), std::string::npos) << command;
}

// The program itself: binary bytes on standard output, messages and exit
// codes from the process.
TEST(Mad4Tool, ProgramWritesBytesAndExitCodes) {
    std::string d = Dir("program");
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    WriteFileBytes(d + "bin", binary);
    std::string tool = MAD4_TOOL;
    // Returns the exit status, or -1 when the shell did not exit normally.
    auto sh = [&](const std::string& cmd) {
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(sh(tool + " add '" + d + "a.mad' '" + d + "bin' > /dev/null"), 0);
    // All 256 byte values must reach standard output unchanged.
    EXPECT_EQ(sh(tool + " cat '" + d + "a.mad' bin > '" + d + "out'"), 0);
    EXPECT_EQ(ReadFileBytes(d + "out"), binary);
    EXPECT_EQ(sh(tool + " cat '" + d + "a.mad' missing 2> '" + d + "err'"), 1);
    EXPECT_EQ(ReadFileBytes(d + "err"), "mad4: missing: no such entry in " + d + "a.mad\n");
    // --log comes before the command and writes a log file that records mounting the archive.
    EXPECT_EQ(sh(tool + " --log '" + d + "log' list '" + d + "a.mad' > /dev/null"), 0);
    EXPECT_NE(ReadFileBytes(d + "log").find("Mounting file: " + d + "a.mad"), std::string::npos);
    EXPECT_EQ(sh(tool + " 2> /dev/null"), 2);
}

// Four entries of 3000 bytes, the second with a size past the end of the
// file: the tool lists what it can read, says the archive is damaged, and
// never writes to it, so entries three and four survive.
TEST(Mad4Tool, DamagedArchiveKeepsEveryByte) {
    std::string d = Dir("damaged");
    std::string archive = d + "a.data";
    std::vector<std::string> chunks;
    for (char c = '1'; c <= '4'; ++c) chunks.push_back(Chunk("RAWD", Named(std::string("file") + c, std::string(3000, c))));
    std::string bytes = Archive(chunks);
    // The second chunk starts at 3022, so 12076 - 3022 = 9054 bytes follow it.
    ASSERT_EQ(bytes.size(), 12076u);
    // Bytes 3026 to 3029 are overwritten with 50000, which reaches past the 12076-byte file.
    bytes.replace(3022 + 4, 4, LE32(50000));
    WriteFileBytes(archive, bytes);
    const std::string damage = "its chunks end at offset 3022, 9054 bytes from there on cannot be read";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"delete", archive, "nosuchentry"}, {"delete", archive, "file1"}, {"add", archive, archive}}) {
        TRun r = Tool(args);
        EXPECT_EQ(r.Code, 1) << args[0];
        EXPECT_EQ(r.Err, "mad4: " + archive + ": damaged archive (" + damage + "); nothing is written\n");
        EXPECT_EQ(ReadFileBytes(archive), bytes) << args[0];
    }
    TRun list = Tool({"list", archive});
    EXPECT_EQ(list.Code, 0);
    // list still succeeds with code 0 and shows the one readable entry, followed by the damage
    // note.
    EXPECT_NE(list.Out.find("file1  RAWD"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("1 entry\nDamaged archive: " + damage + "; it is never written\n"), std::string::npos)
        << list.Out;
    EXPECT_EQ(ReadFileBytes(archive), bytes);
}

// mad4 append stopped or failing at any change to the files leaves the
// executable as it was or with the whole archive behind it.
TEST(Mad4Tool, AppendIsAllOrNothing) {
    std::string d = Dir("appendcrash");
    std::string archive = d + "data.mad";
    WriteFileBytes(d + "f1", "one");
    ASSERT_EQ(Tool({"add", archive, d + "f1"}).Code, 0);
    const std::string archiveBytes = ReadFileBytes(archive);
    const std::string program = "\x7f" "ELF" + std::string(500, 'p');
    std::string exe = d + "program";
    for (auto mode : {TCrashFileLayer::TMode::Stop, TCrashFileLayer::TMode::Fail}) {
        // n grows until the layer reports no hit, so every interruption point before a complete
        // run is tried once.
        for (int64_t n = 1;; ++n) {
            // The program is rewritten and made executable each round, so every round starts the
            // same and the final mode check is meaningful.
            WriteFileBytes(exe, program);
            ::chmod(exe.c_str(), 0755);
            bool hit;
            TRun r;
            {
                // The layer lives only in this block, so reading the result back happens outside
                // it.
                TCrashFileLayer layer(mode, n);
                r = Tool({"append", exe, archive});
                hit = layer.Hit();
            }
            std::string after = ReadFileBytes(exe);
            EXPECT_TRUE(after == program || after == program + archiveBytes) << n << ": " << after.size();
            // An injected failure must be reported as leaving the file unchanged, and it must
            // really be unchanged. A stop may leave either state allowed above.
            if (mode == TCrashFileLayer::TMode::Fail && hit) {
                EXPECT_EQ(r.Code, 1) << n;
                EXPECT_NE(r.Err.find("; the file is unchanged"), std::string::npos) << r.Err;
                EXPECT_EQ(after, program) << n;
            }
            if (!hit) {
                EXPECT_EQ(r.Code, 0) << r.Err;
                EXPECT_EQ(after, program + archiveBytes);
                struct stat st;
                ASSERT_EQ(::stat(exe.c_str(), &st), 0);
                // A full append keeps the executable's permission bits.
                EXPECT_EQ(st.st_mode & 0777, 0755u);
                break;
            }
        }
    }
}

// Entries whose names differ only in case are each extracted and listed
// with their own bytes.
TEST(Mad4Tool, NamesDifferingInCaseKeepTheirOwnBytes) {
    std::string d = Dir("case");
    std::string archive = d + "case.mad";
    WriteFileBytes(archive, Archive({Chunk("RAWD", Named("Read.me", "upper")), Chunk("RAWD", Named("read.me", "lower!"))}));
    // Both case variants are written as separate files with their own bytes, unlike the
    // case-insensitive lookup used by cat.
    TRun r = Tool({"extract", archive, "-C", d + "out"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(ReadFileBytes(d + "out/Read.me"), "upper");
    EXPECT_EQ(ReadFileBytes(d + "out/read.me"), "lower!");
    TRun list = Tool({"list", archive});
    EXPECT_NE(list.Out.find("Read.me  RAWD  None             5           5\n"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("read.me  RAWD  None             6           6\n"), std::string::npos) << list.Out;
}
