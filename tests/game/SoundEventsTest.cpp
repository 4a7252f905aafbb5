// The sounds game events start, recorded through the sound hook while the
// real tick runs on small grids (no audio device needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Random.h"
#include "game/LevelTestSupport.h"
#include "platform/SoundUnit.h"

namespace {

using TSounds = std::vector<std::string>;

// Keys and Expect are indexed by tick and must be the same length, which the test asserts.
struct TSoundCase {
    const char* Name;
    std::vector<std::string> Grid;
    std::vector<std::string> Keys;     // held during each tick
    std::vector<TSounds> Expect;       // started during each tick, in order
};

// Sounds differ from level events in places: two bombs landing in one tick give a single
// "Explosion", and a rock landing plays "RockLands".
const TSoundCase SoundCases[] = {
    {"a dot, energy, bombs and an extra life, one a tick",
     {"S.=b+X"},
     {"R", "R", "R", "R"},
     {{"PickupDot"}, {"PickupEnergy"}, {"PickupBombs"}, {"PickupLife"}}},
    {"a bomb set down falls and explodes on landing",
     {"S ", "  ", "  ", "XX"},
     {" ", "", "", ""},
     {{"BombDropped"}, {}, {"Explosion"}, {}}},
    {"two bombs landing in one tick share one explosion sound",
     {"B B", "   ", "XXX"},
     {"", "", ""},
     {{}, {"Explosion"}, {}}},
    {"a rock lands", {"@", " ", "X"}, {"", "", ""}, {{}, {"RockLands"}, {}}},
    {"a falling rock crushes a trigon", {"@X", " X", "1X", "XX"}, {"", ""}, {{}, {"EnemyDestroyed", "Explosion"}}},
    {"a falling rock crushes the player", {"@X", " X", "SX", "XX"}, {"", ""}, {{}, {"PlayerDestroyed", "Explosion"}}},
    {"a trigon walks into an explosion", {"1%", "XX"}, {""}, {{"EnemyDestroyed"}}},
    {"a trigon walks into the player", {"1S", "XX"}, {""}, {{"PlayerDestroyed", "Explosion", "EnemyDestroyed"}}},
};

class SoundEvents : public ::testing::Test {
protected:
    // The hook appends each started effect's name to Played. TearDown clears it so that later
    // tests do not write into a finished fixture.
    void SetUp() override {
        FillTestPictures();
        OnSoundPlayed = [this](TSoundEffect e) { Played.push_back(SoundEffectName(e)); };
    }
    void TearDown() override {
        OnSoundPlayed = nullptr;
        Images->Clear();
    }
    TSounds Played;
};

}  // namespace

TEST_F(SoundEvents, GameEventsStartTheirSounds) {
    for (const TSoundCase& c : SoundCases) {
        SCOPED_TRACE(c.Name);
        // Reseeded before each case; TTestLevel given no seed takes the rules stream where it
        // stands.
        RandSeed(1);
        // Each grid is built fresh from its rows; all cells beyond them are walls.
        TTestLevel level(c.Grid);
        ASSERT_EQ(c.Keys.size(), c.Expect.size());
        for (size_t tick = 0; tick < c.Keys.size(); ++tick) {
            ForgetPlayedSounds();  // each tick here stands for a frame of its own
            Played.clear();
            // PlayLevelEvents turns the tick's events into sound starts, which the hook records in
            // order.
            PlayLevelEvents(level.Tick(c.Keys[tick]));
            EXPECT_EQ(Played, c.Expect[tick]) << "tick " << tick + 1;
        }
    }
}
