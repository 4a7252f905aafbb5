#include <gtest/gtest.h>

#include "BuildPaths.h"

#include "LevelSources.h"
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
