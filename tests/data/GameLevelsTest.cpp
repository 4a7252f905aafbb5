#include <gtest/gtest.h>

#include "BuildPaths.h"

#include "levels/LevelDynamics.h"
#include "levels/LevelSources.h"
#include "core/Streams.h"
#include "maps/XMapUnit.h"

namespace {
const std::string DataDir = std::string(QM_DATA_SOURCE_DIR);
}

// The level checker over the game's own sources: every level and the star
// table follow the rules.
TEST(GameLevels, AllRulesHold) {
    auto errors = CheckDataDirectory(DataDir);
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    EXPECT_TRUE(errors.empty()) << all;
}

TEST(GameLevels, MapOfTheFirstLevel) {
    TLevelSources s = LoadLevelSources(DataDir);
    ASSERT_EQ(s.Maps.size(), 30u);
    auto map = GameMap(*s.Maps[0], s.Stars[0]);
    EXPECT_EQ(map->Width, 26);
    EXPECT_EQ(map->Height, 26);
    EXPECT_EQ(map->MapName, "PLEIADES");
    EXPECT_EQ(map->Game, "Quillmoor");
    EXPECT_EQ(map->ExtraLines->Text(), "MapX=1237\nMapY=39\nTime=1800\n");
    EXPECT_EQ(map->PhysicalTiles, s.Maps[0]->PhysicalTiles);
}

// The rules that play the levels: left alone nothing is lost, and every
// committed solution wins within the level's time.
TEST(GameLevels, EveryLevelKeepsStillAndHasAWinningSolution) {
    auto errors = CheckDataDynamics(DataDir);
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    EXPECT_TRUE(errors.empty()) << all;
}

// One of the earlier levels, kept as it was: its circsaw saws into the bomb
// supply beside its pocket within a few ticks and blows itself up.
TEST(GameLevels, SelfDestructingLevelIsReported) {
    TFileStream f(std::string(QM_FIXTURES) + "/old-level-11.mapt", TFileMode::OpenRead);
    TXMap map;
    map.Load(f);
    ASSERT_EQ(map.Status, "OK");
    map.ExtraLines->Add("Time=2800");
    auto errors = CheckLevelIdle(map, "old 11");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "old 11: left alone, a bomb supply \"b\" is destroyed by tick 10 (1 at the start, 0 left)");
    // Of the rules that only read the tiles, just the view rule objects to it.
    for (const auto& e : CheckLevel(GridOfMap(map), "old 11"))
        EXPECT_NE(e.find("comes into view only"), std::string::npos) << e;
}

TEST(GameLevels, SolutionRules) {
    // The fixture has no solution; a replay of another level is refused.
    TFileStream f(std::string(QM_FIXTURES) + "/old-level-11.mapt", TFileMode::OpenRead);
    TXMap map;
    map.Load(f);
    map.ExtraLines->Add("Time=2800");
    int ticks = -1;
    auto errors = CheckSolution(map, 10, DataDir + "/" + SolutionFileName(10), "old 11", ticks);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("recorded on another map"), std::string::npos) << errors[0];
    EXPECT_EQ(ticks, 0);
    errors = CheckSolution(map, 10, DataDir + "/solutions/none.replay", "old 11", ticks);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no usable solution"), std::string::npos);

    std::vector<int> rising(30), flat(30, 100);
    for (int i = 0; i < 30; ++i) rising[i] = 20 + 5 * i + (i % 2 ? 15 : 0);
    EXPECT_TRUE(CheckSolutionLengths(rising).empty());
    auto e = CheckSolutionLengths(flat);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], "solution lengths do not rise: levels 1-10 take 100 ticks on average, levels 11-20 100");
}

// The fairness rules: every level at least half tolerant, all together at
// least 80 %, none far below the later levels of its third, every
// destruction in view.
TEST(GameLevels, FairnessRules) {
    const auto level = [](int32_t winning, int32_t shifts) {
        TFairness f;
        f.Tolerance = {shifts, winning};
        return f;
    };
    EXPECT_TRUE(CheckSolutionFairness({level(9, 10), level(1, 2), level(0, 0)}).empty());
    TFairness unseen = level(2, 5);
    TDestruction d;
    d.StartColumn = 17, d.StartRow = 14, d.Tick = 26, d.Action = 17, d.Column = 22, d.Row = 14, d.ViewColumn = 6;
    unseen.OutOfView.push_back(d);
    EXPECT_EQ(CheckSolutionFairness({level(9, 10), unseen}),
              (std::vector<std::string>{"levels/02.mapt: the solution hangs on exact ticks: 2/5 (40 %) of its actions shifted "
                                        "by a tick still win, fewer than half",
                                        "levels/02.mapt: out of view: the enemy from column 17, row 14 goes at tick 26 by "
                                        "the action at tick 17, taken while it was at column 22, row 14 and the window "
                                        "showed columns 6-20, rows 0-14",
                                        "the solutions hang on exact ticks: 11/15 (73 %) of all actions shifted by a "
                                        "tick still win, fewer than 80 %"}));
    // Thirds of three levels: the first of the second third is 40 points
    // below the two after it; the last of a third has none after it.
    std::vector<TFairness> thirds = {level(9, 10), level(9, 10), level(5, 10), level(6, 10), level(10, 10),
                                     level(10, 10), level(10, 10), level(9, 10), level(9, 10)};
    EXPECT_EQ(CheckSolutionFairness(thirds),
              std::vector<std::string>{"levels/04.mapt: harder than the levels after it: tolerance 6/10 (60 %), the later "
                                       "levels 5-6 100 % on average"});
}
