#include <gtest/gtest.h>

#include "levels/LevelFairness.h"
#include "game/LevelTestSupport.h"

namespace {

constexpr uint8_t F = rkFire, R = rkRight;

// The player stands over a shaft; a bomb dropped (the player faces down)
// falls to the bottom and its fire reaches the trigon shut in beside it.
const std::vector<std::string> Shaft = {
    "XXXXX",
    "XSXXX",
    "X XXX",
    "X XXX",
    "XX1XX",
    "XXXXX",
};

// Ticks: a wait, the drop, then waiting for the fire.
std::vector<uint8_t> ShaftKeys() {
    std::vector<uint8_t> keys(12, 0);
    keys[1] = F;
    return keys;
}

}  // namespace

TEST(LevelFairness, ActionsAndShifts) {
    const std::vector<uint8_t> keys = {0, R, R, 0, F, R, R, 0};
    EXPECT_EQ(SolutionActions(keys), (std::vector<int32_t>{1, 4, 5}));
    EXPECT_EQ(SolutionActions({R, R, F, F}), (std::vector<int32_t>{0, 2}));
    // Delayed: everything from the action on a tick later.
    EXPECT_EQ(ShiftedAction(keys, 5, false), (std::vector<uint8_t>{0, R, R, 0, F, 0, R, R, 0}));
    // Advanced: the idle tick before the action goes after its whole run.
    EXPECT_EQ(ShiftedAction(keys, 1, true), (std::vector<uint8_t>{R, R, 0, 0, F, R, R, 0}));
    // Nothing to advance over when the tick before is not idle.
    EXPECT_EQ(ShiftedAction(keys, 5, true), keys);
    EXPECT_EQ(WithoutAction(keys, 1), (std::vector<uint8_t>{0, 0, 0, 0, F, R, R, 0}));
}

// The same drop with time to spare survives any one-tick shift; with the
// time cut to the winning tick, the delay loses and only the advance wins.
// A missed drop is caught up by pressing again when there is time for it.
TEST(LevelFairness, ToleranceAndMissedDrop) {
    const std::vector<uint8_t> keys = ShaftKeys();
    std::unique_ptr<TXMap> roomy = TileMapFromRows(Shaft);
    const TLevelTrace run = TraceLevel(*roomy, 1, keys);
    ASSERT_TRUE(run.Won);
    EXPECT_TRUE(run.PlayerAlive);
    EXPECT_EQ(run.BombsUsed, 1);
    EXPECT_EQ(run.BombsAvailable, 8);

    const TTolerance loose = MeasureTolerance(*roomy, 1, keys);
    EXPECT_EQ(loose.Shifts, 2);
    EXPECT_EQ(loose.Winning, 2);
    EXPECT_EQ(ToleranceText(loose), "2/2 (100 %)");
    const TMissedDrops retried = MeasureMissedDrops(*roomy, 1, keys);
    EXPECT_EQ(retried.Drops, 1);
    EXPECT_EQ(retried.Retried, 1);
    EXPECT_EQ(retried.Unrecovered(), 0);

    std::unique_ptr<TXMap> tight = TileMapFromRows(Shaft, std::to_string(run.Ticks));
    const TTolerance strict = MeasureTolerance(*tight, 1, keys);
    EXPECT_EQ(strict.Shifts, 2);
    EXPECT_EQ(strict.Winning, 1);
    EXPECT_EQ(ToleranceText(strict), "1/2 (50 %)");
    int32_t asked = 0;
    const TMissedDrops lost = MeasureMissedDrops(*tight, 1, keys, [&](const std::vector<uint8_t>& start) {
        ++asked;
        EXPECT_EQ(start, (std::vector<uint8_t>{0, 0}));  // up to the missed tick
        return false;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lost.Unrecovered(), 1);
}

// One drop destroys two trigons: the one beside the shaft in the window,
// and one at the far end of a chain of placed bombs, outside the window
// (which shows columns 0-14 while the player stands at the left edge).
// A later walk that has nothing to do with either is not their cause.
TEST(LevelFairness, DestructionsInAndOutOfView) {
    const std::vector<std::string> rows = {
        "XXXXXXXXXXXXXXXXXXXXXXXXXX",
        "XS    XXXXXXXXXXXXXXXXXXXX",
        "X XXXXXXXXXXXXXXXXXXXXXXXX",
        "X BBBBBBBBBBBBBBBBBBBBBB1X",
        "XX1XXXXXXXXXXXXXXXXXXXXXXX",
        "XXXXXXXXXXXXXXXXXXXXXXXXXX",
    };
    std::unique_ptr<TXMap> map = TileMapFromRows(rows);
    std::vector<uint8_t> keys(60, 0);
    keys[0] = F;
    keys[3] = keys[4] = R;
    const TLevelTrace run = TraceLevel(*map, 1, keys);
    ASSERT_TRUE(run.Won);
    ASSERT_EQ(run.Enemies.size(), 2u);
    EXPECT_EQ(run.Enemies[0].StartColumn, 24);  // placed row by row
    EXPECT_EQ(run.Enemies[1].StartColumn, 2);

    const std::vector<TDestruction> destructions = AttributeDestructions(*map, 1, keys);
    ASSERT_EQ(destructions.size(), 2u);
    EXPECT_EQ(destructions[0].Enemy, 0);
    EXPECT_EQ(destructions[0].Action, 0);
    EXPECT_FALSE(destructions[0].InView);
    EXPECT_EQ(destructions[1].Action, 0);
    EXPECT_TRUE(destructions[1].InView);
    EXPECT_LT(destructions[1].Tick, destructions[0].Tick);
}
