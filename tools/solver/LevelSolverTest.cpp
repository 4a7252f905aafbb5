// The solver on small levels: what it finds wins when played again on the
// level state, a level that cannot be won is reported as such, and of two
// winning lines it keeps the one that survives a tick's shift.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/LevelSolver.h"
#include "levels/RobustSolver.h"
#include "game/KVLMapUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/LevelTestSupport.h"

namespace {

// A 26 x 26 level from the top rows given (the rest dots), walled around.
std::unique_ptr<TXMap> Level(const std::vector<std::string>& top, const std::string& time = "300") {
    std::vector<std::string> rows(26, "X" + std::string(24, '.') + "X");
    rows[0] = rows[25] = std::string(26, 'X');
    for (size_t r = 0; r < top.size(); ++r) rows[r + 1] = "X" + top[r] + std::string(24 - top[r].size(), '.') + "X";
    return TileMapFromRows(rows, time);
}

TReplayResult Replay(const TXMap& map, const TSolution& s) {
    TReplay replay;
    replay.MapChecksum = LevelChecksum(map);
    replay.Seed = 1;
    replay.Keys = s.Keys;
    TReplayResult result;
    std::string error;
    EXPECT_TRUE(SimulateReplay(replay, map, result, error)) << error;
    return result;
}

}  // namespace

TEST(LevelSolver, FindsWinsThatReplay) {
    struct Case {
        const char* What;
        std::vector<std::string> Top;
    } cases[] = {
        {"a bomb down a shaft onto a trigon's corridor",
         {"..S.. ", "....X X", "....X X", "XXXXX XXXXXXXX", "X  1        X", "XXXXXXXXXXXXX"}},
        {"a rock pushed off its ledge",
         {"XXXXXXXX", "S.@ X", "XX. X", "..X X", "XXX XXXXXXXX", "X 1        X", "XXXXXXXXXXXX"}},
        {"a bomb left in a circsaw's way",
         {"........", "...S....", "........", "..      ", "..2XXXX ", "..      "}},
    };
    for (const Case& c : cases) {
        auto map = Level(c.Top);
        TSolution s = SolveLevel(*map, 1, TSolverOptions{});
        ASSERT_TRUE(s.Found) << c.What << ": " << s.Message;
        EXPECT_EQ(s.Ticks, static_cast<int32_t>(s.Keys.size())) << c.What;
        TReplayResult r = Replay(*map, s);
        EXPECT_TRUE(r.Won) << c.What << ": " << ReplayResultText(r);
        EXPECT_TRUE(r.PlayerAlive) << c.What;
        EXPECT_EQ(r.Ticks, s.Ticks) << c.What;
        EXPECT_EQ(r.BombsUsed, s.BombsUsed) << c.What;
        EXPECT_EQ(Map, nullptr);  // the level state is freed again
    }
}

TEST(LevelSolver, ReportsWhatItCannotWin) {
    // The trigon is walled in by "X": nothing reaches it.
    auto map = Level({"S.....", "......", "XXX...", "X1X...", "XXX..."});
    TSolverOptions options;
    options.MaxRounds = 3;
    TSolution s = SolveLevel(*map, 1, options);
    EXPECT_FALSE(s.Found);
    EXPECT_NE(s.Message.find("no solution found within 3 moves"), std::string::npos) << s.Message;

    auto noTime = Level({"S"}, "");
    s = SolveLevel(*noTime, 1, options);
    EXPECT_FALSE(s.Found);
    EXPECT_NE(s.Message.find("not a level"), std::string::npos) << s.Message;
}

// A bomb dropped down the shaft (the player faces down) meets the trigon
// that runs along the corridor when it comes past. Dropped at tick 4 it
// wins at tick 10, but a tick earlier it misses: the line hangs on that
// tick. Dropped at tick 8 it wins later with either shift. The solver keeps
// the tolerant line; polishing moves the first drop a tick later, which
// wins as early and survives both shifts.
TEST(LevelSolver, KeepsTheMoreTolerantLine) {
    auto map = TileMapFromRows({"XXXXXXXXXXXX", "XSXXXXXXXXXX", "X XXXXXXXXXX", "X XXXXXXXXXX", "X         1X",
                                "XXXXXXXXXXXX"},
                               "300");
    auto dropAt = [](size_t tick) {
        std::vector<uint8_t> keys(40, 0);
        keys[tick] = rkFire;
        return keys;
    };
    TCandidate exact, loose;
    ASSERT_TRUE(MeasureCandidate(*map, 1, dropAt(4), exact));
    ASSERT_TRUE(MeasureCandidate(*map, 1, dropAt(8), loose));
    EXPECT_EQ(ToleranceText(exact.Tolerance), "1/2 (50 %)");
    EXPECT_EQ(ToleranceText(loose.Tolerance), "2/2 (100 %)");
    EXPECT_LT(exact.Ticks, loose.Ticks);

    std::vector<uint8_t> centred = dropAt(5);
    centred.resize(static_cast<size_t>(exact.Ticks));
    struct Case {
        const char* What;
        int32_t Polished;
        std::vector<uint8_t> Keys;  // the line kept
    } cases[] = {
        {"as found", 0, loose.Keys},
        {"polished", 2, centred},
    };
    for (const Case& c : cases) {
        TRobustOptions options;
        options.BeamWidths.clear();  // no search: only the given lines
        options.Given = {exact.Keys, loose.Keys};
        options.Polished = c.Polished;
        const TRobustSolution s = SolveRobustly(*map, 1, options);
        ASSERT_TRUE(s.Found) << c.What << ": " << s.Message;
        EXPECT_EQ(s.Best.Keys, c.Keys) << c.What;
        EXPECT_EQ(ToleranceText(s.Best.Tolerance), "2/2 (100 %)") << c.What;
        EXPECT_EQ(s.Best.InView, 1) << c.What;
        TSolution line;
        line.Keys = s.Best.Keys;
        TReplayResult r = Replay(*map, line);
        EXPECT_TRUE(r.Won && r.PlayerAlive) << c.What << ": " << ReplayResultText(r);
    }
}
