/*
 * Tests command-line option handling and the logger built on it: which file TLogger opens or
 * whether it logs at all, appending versus emptying, the bracket shape of each line kind, and the
 * gates set by levels and source patterns. TLogger reads and consumes options from the global
 * Parameters, so each test swaps in a command line of its own through CommandLine.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"

namespace {

// Runs the body with a command line of its own, restoring the real one after.
class CommandLine {
public:
    // Moves the global out before replacing it, and the destructor moves it back, so a test cannot
    // leave its options behind for the next one.
    explicit CommandLine(const std::vector<std::string>& args) : Saved(std::move(Parameters)) {
        Parameters = std::make_unique<TParameters>(TestDir() + "game.exe", args);
    }
    ~CommandLine() { Parameters = std::move(Saved); }

private:
    std::unique_ptr<TParameters> Saved;
};

std::string LogText(const std::string& file) { return ReadFileBytes(file); }

}  // namespace

TEST(Parameters, OptionLookupAndRemoval) {
    // Options start with '/' or '-' and match in any case. Count includes the program path, so 1 +
    // 5 = 6.
    TParameters p("/x/game", {"/NoLoG", "-mainlog", "a.log", "/nolog", "-mainlog"});
    EXPECT_EQ(p.Count(), 6);
    EXPECT_EQ(p.FindOption("nolog", false), 1);
    // With true, the found option is deleted, which moves "-mainlog" to index 1.
    EXPECT_EQ(p.FindOption("nolog", true), 1);
    EXPECT_EQ(p.Get(1), "-mainlog");
    EXPECT_EQ(p.FindOption("nolog", false), 3);  // the second occurrence stays
    std::string value;
    p.GetOptionValue("mainlog", false, value);
    EXPECT_EQ(value, "a.log");
    // With true, both the option and its value are removed: 5 entries drop to 3.
    p.GetOptionValue("mainlog", true, value);
    EXPECT_EQ(value, "a.log");
    EXPECT_EQ(p.Count(), 3);  // "/x/game", "/nolog", "-mainlog"
    p.GetOptionValue("mainlog", false, value);
    EXPECT_EQ(value, "");  // last parameter: no value
    // Index Count() is one past the end, so nothing is deleted.
    EXPECT_FALSE(p.Delete(p.Count()));
    EXPECT_FALSE(p.Delete(-1));
    EXPECT_EQ(p.FindOption("absent", true), -1);
}

// The default log is the program name with a .log extension, in its directory ("game.exe" gives
// "game.log"). A "-mainlog" with no value falls back to that default, and "/SAFELOG" wins over
// "-mainlog". An option that turns logging off also leaves SourceFilter null.
TEST(Logger, FileChoice) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;  // relative to TestDir(); "" = logging off
    } cases[] = {
        {{}, "game.log"},
        {{"-mainlog", TestDir() + "other.txt"}, "other.txt"},
        {{"-mainlog"}, "game.log"},
        {{"-mainlog", TestDir() + "other.txt", "/SAFELOG"}, "run.log"},
        {{"-NOLOG"}, ""},
        {{"/nolog"}, ""},
    };
    for (const auto& c : cases) {
        CommandLine cl(c.args);
        TLogger log("", false);
        if (c.expected.empty()) {
            EXPECT_FALSE(log.Active);
            EXPECT_EQ(log.SourceFilter, nullptr);
        } else {
            EXPECT_TRUE(log.Active);
            EXPECT_EQ(log.FileName(), TestDir() + c.expected);
        }
    }
    CommandLine cl({"-nolog", "-nolog"});
    TLogger log("", false);
    // One constructor call consumes only one "-nolog", so the program path and the second "-nolog"
    // remain.
    EXPECT_EQ(Parameters->Count(), 2);  // only the first "-nolog" is consumed
}

// By default an existing log is emptied. "-appendlog" keeps its contents and is consumed, leaving
// only the program path.
TEST(Logger, AppendOrEmpty) {
    std::string file = TestDir() + "append.log";
    WriteFileBytes(file, "old\r\n");
    {
        CommandLine cl({});
        TLogger log(file, false);
        log.WriteLine("new");
    }
    EXPECT_EQ(LogText(file), "new\r\n");
    {
        CommandLine cl({"-appendlog"});
        TLogger log(file, false);
        log.WriteLine("more");
        EXPECT_EQ(Parameters->Count(), 1);
    }
    EXPECT_EQ(LogText(file), "new\r\nmore\r\n");
}

TEST(Logger, UnwritableFileTurnsLoggingOffSilently) {
    CommandLine cl({});
    // The directory does not exist, so opening fails and the logger turns itself off instead of
    // throwing.
    TLogger log(TestDir() + "no/such/dir/x.log", false);
    EXPECT_FALSE(log.Active);
    log.Status("ignored", "src");  // must not crash
}

// Each kind has its own brackets: () for status, [] for warning, {} for error, <> for debug and "<
// Trace >" for trace. A headline sits between two dashed rules. SetLevels("we") keeps only
// warnings and errors.
TEST(Logger, LineShapesAndGates) {
    std::string file = TestDir() + "shapes.log";
    CommandLine cl({});
    TLogger log(file, false);
    log.Status("s", "Unit, TA.B");
    log.Warning("w", "Unit, TA.B");
    log.Error("e", "Unit, TA.B");
    log.Debug("d", "Unit, TA.B");
    log.Trace("t");
    log.Headline("Quillmoor V0.00 Build 0534", "KVLMainUnit, TMain.Create");
    log.SetLevels("we");
    log.Status("hidden", "x");
    log.Debug("hidden", "x");
    log.Warning("w2", "x");
    // A filter holding only exclusions enables no source, yet errors and traces still get through.
    log.SourceFilter->Add("-x");  // only excludes: nothing is enabled
    log.Warning("hidden", "x");
    log.Error("errors pass the filter", "x");
    log.Trace("traces pass too");
    EXPECT_EQ(LogText(file),
              "(Unit, TA.B) s\r\n"
              "[Unit, TA.B] w\r\n"
              "{Unit, TA.B} e\r\n"
              "<Unit, TA.B> d\r\n"
              "< Trace > t\r\n"
              "------------------------------------------------------\r\n"
              "<KVLMainUnit, TMain.Create> Quillmoor V0.00 Build 0534\r\n"
              "------------------------------------------------------\r\n"
              "[x] w2\r\n"
              "{x} errors pass the filter\r\n"
              "< Trace > traces pass too\r\n");
}

// Matching ignores case. A star at the start or end matches any run of characters, and text
// shorter than the pattern never matches.
TEST(Logger, SourceFilterPatterns) {
    struct Case {
        std::string pattern, text;
        bool match;
    } cases[] = {
        {"*", "anything", true},
        {"*level", "MAD4LowLevel", true},
        {"*LEVEL", "mad4lowlevel", true},
        {"*abc", "abc", false},  // shorter than the pattern
        {"mad4*", "MAD4HighLevelUnit", true},
        {"mad4*", "MAD", false},
        {"a*b", "a*b", true},  // a star in the middle is an ordinary character
        {"a*b", "axb", false},
        {"QV_SDL", "qv_sdl", true},
    };
    for (const auto& c : cases) EXPECT_EQ(TLogger::MatchPattern(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;

    CommandLine cl({});
    TLogger log(TestDir() + "filter.log", false);
    // An empty filter enables every source. Once an include pattern is set, a source that matches
    // no include is disabled, and an exclusion removes the sources it matches.
    EXPECT_TRUE(log.IsSourceEnabled("any"));
    log.SourceFilter->Add("MAD4*");
    log.SourceFilter->Add("-*HighLevelUnit");
    EXPECT_TRUE(log.IsSourceEnabled("MAD4LowLevelUnit"));
    EXPECT_FALSE(log.IsSourceEnabled("MAD4HighLevelUnit"));
    EXPECT_FALSE(log.IsSourceEnabled("QV_SDL"));
}
