// The level session: the events of each tick, snapshots that repeat the
// future, and the rules' random stream kept apart from the pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Random.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/LevelTestSupport.h"

namespace {

using TRows = std::vector<std::string>;

const char* EventName(TLevelEvent event) {
    static const char* const names[] = {"BombDropped", "Explosion",  "RockLanded", "EnemyDestroyed", "PickupEnergy",
                                        "PickupBombs", "PickupLife", "PickupDot",  "PlayerLost",     "LevelWon"};
    return names[static_cast<int>(event)];
}

std::vector<std::string> Names(const std::vector<TLevelEvent>& events) {
    std::vector<std::string> names;
    for (TLevelEvent e : events) names.push_back(EventName(e));
    return names;
}

struct TEventCase {
    const char* Name;
    TRows Grid;
    std::vector<std::string> Keys;                 // held during each tick
    std::vector<std::vector<std::string>> Expect;  // the events of each tick, in order
};

// Repeats stay in the list (the mixer starts an effect once a frame, the
// list keeps what happened); the win comes last in the tick that took the
// last enemy.
const TEventCase EventCases[] = {
    {"pickups, one a tick", {"S.=b+X", "XXXXX1"}, {"R", "R", "R", "R"},
     {{"PickupDot"}, {"PickupEnergy"}, {"PickupBombs"}, {"PickupLife"}}},
    {"two bombs land in one tick", {"B B X1", "    XX", "XXXXXX"}, {"", ""}, {{}, {"Explosion", "Explosion"}}},
    {"a dropped bomb falls and explodes", {"S X1", "  XX", "  XX", "XXXX"}, {" ", "", ""},
     {{"BombDropped"}, {}, {"Explosion"}}},
    {"the last trigon walks into the player", {"1S", "XX"}, {""},
     {{"PlayerLost", "Explosion", "EnemyDestroyed", "LevelWon"}}},
    {"a rock lands, then crushes nothing", {"@1", " X", "XX"}, {"", ""}, {{}, {"RockLanded"}}},
};

class LevelSession : public ::testing::Test {
protected:
    void SetUp() override { FillTestPictures(); }
    void TearDown() override { Images->Clear(); }
};

}  // namespace

TEST_F(LevelSession, EventsOfEachTickInOrder) {
    for (const TEventCase& c : EventCases) {
        SCOPED_TRACE(c.Name);
        TTestLevel level(c.Grid, 1);
        ASSERT_EQ(c.Keys.size(), c.Expect.size());
        for (size_t tick = 0; tick < c.Keys.size(); ++tick)
            EXPECT_EQ(Names(level.Tick(c.Keys[tick])), c.Expect[tick]) << "tick " << tick + 1;
    }
}

// Bombs used count the drops; the counts, the time and the result follow
// the ticks.
TEST_F(LevelSession, CountsTicksBombsAndTime) {
    TTestLevel level({"S  X1", "XX XX", "XXXXX"}, 1);
    EXPECT_EQ(Scoreboard->Time, 1800);
    level.Tick("R");
    level.Tick(" ");
    level.Tick("");
    EXPECT_EQ(level.Session.Ticks, 3);
    EXPECT_EQ(level.Session.BombsUsed, 1);
    EXPECT_EQ(Scoreboard->Time, 1797);
    TReplayResult result;
    level.Session.FillResult(result, false);
    EXPECT_EQ(result.Ticks, 3);
    EXPECT_EQ(result.BombsUsed, 1);
    EXPECT_EQ(result.Bombs, 7);
    EXPECT_TRUE(result.PlayerAlive);
}

// A busy level: a snapshot taken midway, run on, restored and run again with
// the same keys repeats every tick (grid, counters, events), conenab spreads
// included; the restored player is watched again.
TEST_F(LevelSession, SnapshotRestoreRepeatsTheFuture) {
    const TRows rows = {"S.. @ B  3 ", ". X @  b   ", "  x  1   2 ", " 3   .=  + ", "XXXXXXXXXXX"};
    TTestLevel level(rows, 77);
    const std::string keys[] = {"R", "R", "D", " ", "L", "", "U", "R", "R", " ", "", "D", "L", "L", ""};
    for (int i = 0; i < 5; ++i) level.Tick(keys[i % 15]);
    const TLevelSnapshot snapshot = level.Session.Snapshot();

    struct TState {
        TRows Grid;
        std::vector<std::string> Events;
        int32_t Score, Energy, Bombs, Trigons, Circsaws, Time;
        bool operator==(const TState&) const = default;
    };
    auto runOn = [&] {
        std::vector<TState> states;
        for (int i = 0; i < 400; ++i) {
            const std::vector<std::string> events = Names(level.Tick(keys[i % 15]));
            states.push_back({level.Grid(), events, Scoreboard->Score, Scoreboard->Energy, Scoreboard->Bombs,
                              Scoreboard->Trigons, Scoreboard->Circsaws, Scoreboard->Time});
        }
        return states;
    };
    const std::vector<TState> first = runOn();
    const int32_t ticks = level.Session.Ticks;
    level.Session.Restore(snapshot);
    EXPECT_EQ(level.Session.Ticks, 5);
    ASSERT_NE(level.Session.Player, nullptr);
    EXPECT_EQ(Map->GetObject(level.Session.Player->Column, level.Session.Player->Row), level.Session.Player);
    const std::vector<TState> second = runOn();
    EXPECT_EQ(level.Session.Ticks, ticks);
    EXPECT_TRUE(first == second);
    // The level did change along the way (the run is not idle).
    EXPECT_NE(first.front().Grid, first.back().Grid);
}

// Building pictures draws only from the animation stream: a level of
// conenabs started with the same seed with or without (randomly starting,
// animated) pictures spreads alike.
TEST_F(LevelSession, PicturesLeaveTheRulesStreamAlone) {
    const TRows rows = {"      ", "  3   ", "      ", "    3 ", "      ", "XXXXXX"};
    auto run = [&](bool pictures, uint32_t& animation) {
        Images->Clear();
        if (pictures) {
            auto conenab = std::make_unique<TImage>(4 * CellSize, CellSize);
            conenab->Animated = true;
            conenab->RandomStartFrame = true;
            conenab->FrameCount = 4;
            Images->AddImage("3", std::move(conenab));
        }
        AnimationRandom.Seed = 5;
        TTestLevel level(rows, 2024);
        EXPECT_EQ(RulesRandom.Seed, 2024u);
        animation = AnimationRandom.Seed;
        for (int i = 0; i < 600; ++i) level.Tick();
        return level.Grid();
    };
    uint32_t withPictures = 0, without = 0;
    const TRows a = run(true, withPictures);
    const TRows b = run(false, without);
    EXPECT_NE(withPictures, without);  // the pictures did draw
    EXPECT_EQ(a, b);
    EXPECT_NE(a, rows);  // and the conenabs did spread
}
