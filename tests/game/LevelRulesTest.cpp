// The level's rules, run through the real tick on small hand-written grids.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Random.h"
#include "game/KVLCircsawUnit.h"
#include "game/KVLExplosionUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLTrigonUnit.h"
#include "game/LevelTestSupport.h"

namespace {

using TRows = std::vector<std::string>;
using TCounters = std::map<std::string, int32_t>;

// Maps a counter name from the table to its Scoreboard field by reference, so the same name can be
// written through Start and checked through After. An unknown name records a non-fatal failure and
// returns a static dummy. The dummy keeps whatever was written to it between calls.
int32_t& Counter(const std::string& name) {
    if (name == "score") return Scoreboard->Score;
    if (name == "energy") return Scoreboard->Energy;
    if (name == "bombs") return Scoreboard->Bombs;
    if (name == "lives") return Scoreboard->Lives;
    if (name == "trigons") return Scoreboard->Trigons;
    if (name == "circsaws") return Scoreboard->Circsaws;
    ADD_FAILURE() << "no counter " << name;
    static int32_t none = 0;
    return none;
}

// Every object stands in its own cell at its own pixel position.
void ExpectObjectsInTheirCells() {
    // Scans every cell of the MapSize square. Each object must record its own cell and stand at 32
    // pixels per cell, so the object at cell (3, 2) sits at pixel (96, 64). Its Manual mark must
    // also be cleared once the tick is over.
    for (int32_t c = 0; c < MapSize; ++c)
        for (int32_t r = 0; r < MapSize; ++r)
            if (TKVLSprite* o = Map->GetObject(c, r)) {
                EXPECT_EQ(o->Column, c);
                EXPECT_EQ(o->Row, r);
                EXPECT_EQ(o->X, 32 * c);
                EXPECT_EQ(o->Y, 32 * r);
                EXPECT_FALSE(o->Manual) << "moved mark left set at " << c << ", " << r;
            }
}

// An empty Keys string means no key is held for that tick.
struct TStep {
    std::string Keys;  // held during the tick: U D L R, " " space
    TRows Expect;      // the grid after the tick; empty: not checked
};

// Name is passed to SCOPED_TRACE, so failures name the case. After is checked only once, after the
// last step.
struct TRuleCase {
    const char* Name;
    TRows Grid;
    std::vector<TStep> Steps;
    TCounters After;      // checked after the last step
    TCounters Start = {};  // set before the first tick
};

// Each grid is a list of rows of map characters. An expected grid is compared row for row with the
// whole level, and an empty one skips only the grid comparison for that tick. For example, in
// "pickups" the player walks right over "=b+." in four ticks and ends with score 601, energy 996,
// 16 bombs and 6 lives.
const TRuleCase RuleCases[] = {
    // ---- the player
    {"up and right held: only up", {"X.X", "XS.", "XXX"}, {{"UR", {"XSX", "X .", "XXX"}}}, {{"score", 1}, {"energy", 499}}},
    {"a blocked arrow falls through to the next key", {"XXX", "XS ", "XXX"}, {{"UR", {"XXX", "X S", "XXX"}}},
     {{"energy", 499}}},
    {"down before left before right", {"X X", " S ", "X X"}, {{"DLR", {"X X", "   ", "XSX"}}, {"LR", {}}, {"LR", {"X X", "   ", "XSX"}}},
     {{"energy", 499}}},
    {"pickups", {"S=b+."}, {{"R", {}}, {"R", {}}, {"R", {}}, {"R", {"    S"}}},
     {{"score", 601}, {"energy", 996}, {"bombs", 16}, {"lives", 6}}},
    {"stopped by conenab, rock, bomb and both walls; no bomb onto a rock",
     {"X3X", "xSB", "X@X", "XXX"},
     {{"U", {}}, {"L", {}}, {"R", {}}, {"D", {}}, {" ", {"X3X", "xSB", "X@X", "XXX"}}},
     {{"energy", 500}, {"bombs", 8}}},
    {"walking onto a trigon removes it uncounted", {"S1X"}, {{"R", {" SX"}}}, {{"trigons", 1}, {"score", 0}}},
    {"walking onto an explosion removes it", {"% S", "XXX"}, {{"L", {"%S ", "XXX"}}, {"L", {"S  ", "XXX"}}, {"", {"S  ", "XXX"}}},
     {{"energy", 498}}},
    {"push left", {" @S", "XXX"}, {{"L", {"@S ", "XXX"}}}, {{"energy", 499}}},
    {"push right", {"S@ ", "XXX"}, {{"R", {" S@", "XXX"}}}, {{"energy", 499}}},
    {"push a bomb", {"SB ", "XXX"}, {{"R", {" SB", "XXX"}}}, {{"bombs", 8}}},
    {"no push over empty space: the rock falls instead", {"S@ ", "X  ", "XXX"}, {{"R", {"S  ", "X@ ", "XXX"}}},
     {{"energy", 500}}},
    {"no push into a blocked cell", {"S@.", "XXX"}, {{"R", {"S@.", "XXX"}}}, {{"energy", 500}}},
    {"no push of two rocks", {"S@@ ", "XXXX"}, {{"R", {"S@@ ", "XXXX"}}}, {}},
    {"moves drive energy below 0", {"S ", "XX"}, {{"R", {" S", "XX"}}}, {{"energy", -1}}, {{"energy", 0}}},
    {"a left push drives energy below 0", {" @S", "XXX"}, {{"L", {"@S ", "XXX"}}}, {{"energy", -1}}, {{"energy", 0}}},
    {"a right push keeps energy at 0", {"S@ ", "XXX"}, {{"R", {" S@", "XXX"}}}, {{"energy", 0}}, {{"energy", 0}}},
    {"space drops a bomb where the player faces", {"S", ".", "X"}, {{" ", {"S", "B", "X"}}}, {{"bombs", 7}, {"score", 0}}},
    {"space facing a wall drops nothing", {"S", "X"}, {{" ", {"S", "X"}}}, {{"bombs", 8}}},
    {"space without bombs drops nothing", {"S", " ", "X"}, {{" ", {"S", " ", "X"}}}, {{"bombs", 0}}, {{"bombs", 0}}},
    {"space onto a pickup drops nothing", {"S", "b", "X"}, {{" ", {"S", "b", "X"}}}, {{"bombs", 8}}},

    // ---- bombs and explosions
    {"a dropped bomb falls a cell a tick and explodes the tick after it lands",
     {"XSX", "X X", "X X", "X X", "XXX"},
     {{" ", {"XSX", "XBX", "X X", "X X", "XXX"}},
      {"", {"XSX", "X X", "XBX", "X X", "XXX"}},
      {"", {"XSX", "X X", "X X", "XBX", "XXX"}},
      {"", {"XSX", "X X", "X X", "X&X", "XXX"}},
      {"", {"XSX", "X X", "X%X", "X%X", "XXX"}},
      {"", {"XSX", "X X", "X%X", "X%X", "XXX"}},
      {"", {"XSX", "X X", "X X", "X X", "XXX"}}},
     {{"bombs", 7}}},
    {"a bomb dropped to the right is not updated again that tick",
     {"S  ", "X  ", "XXX"},
     {{"R", {" S ", "X  ", "XXX"}}, {" ", {" SB", "X  ", "XXX"}}, {"", {" S ", "X B", "XXX"}}, {"", {" S ", "X &", "XXX"}},
      {"", {" &%", "X%%", "XXX"}}},
     {{"bombs", 7}}},
    {"a bomb rolls off a rock before it falls",
     {" BX", " @X", "XXX"},
     {{"", {"B X", " @X", "XXX"}}, {"", {"  X", "B@X", "XXX"}}, {"", {"  X", "&@X", "XXX"}}, {"", {"%%X", "%%X", "XXX"}}},
     {}},
    {"a falling bomb does not roll off the rock it lands on",
     {"XBX", "  X", " @X", "XXX"},
     {{"", {"X X", " BX", " @X", "XXX"}}, {"", {"X X", " &X", " @X", "XXX"}}},
     {}},
    {"a bomb resting on the ground waits", {"B", "X"}, {{"", {}}, {"", {}}, {"", {"B", "X"}}}, {}},
    {"a bomb does not roll off a wall", {" B", " X", "XX"}, {{"", {" B", " X", "XX"}}}, {}},
    {"chain explosions one tick apart; a level's \"%\" spreads on the first tick",
     {"%B  ", "XXXX"},
     {{"", {"%&  ", "XXXX"}}, {"", {"%%% ", "XXXX"}}, {"", {"%%% ", "XXXX"}}, {"", {"    ", "XXXX"}}},
     {}},
    {"\"X\" survives, \"x\" is destroyed and empty afterwards",
     {"x%X", "XXX"},
     {{"", {"%%X", "XXX"}}, {"", {"%%X", "XXX"}}, {"", {"  X", "XXX"}}},
     {}},
    {"an explosion destroys pickups, rocks, conenabs and dots",
     {"b+=", ".%@", "3 X", "XXX"},
     {{"", {"%%%", "%%%", "%%X", "XXX"}}, {"", {}}, {"", {"   ", "   ", "  X", "XXX"}}},
     {{"score", 0}}},
    {"an explosion destroys the player before it moves", {"%S ", "XXX"}, {{"R", {"%& ", "XXX"}}}, {}},
    {"an explosion counts the enemies it destroys",
     {"1X", "%X", "2X", "XX"},
     {{"", {"%X", "%X", "%X", "XX"}}},
     {{"trigons", 0}, {"circsaws", 0}, {"score", 200}}},

    // ---- trigon
    {"a trigon runs right, one cell a tick", {"1   ", "XXXX"}, {{"", {" 1  ", "XXXX"}}, {"", {"  1 ", "XXXX"}}}, {}},
    {"a trigon turns counter-clockwise when blocked", {"X X", "X1X", "X X", "XXX"},
     {{"", {"X X", "X1X", "X X", "XXX"}}, {"", {"X1X", "X X", "X X", "XXX"}}}, {}},
    {"a trigon in a dead end faces back out after two turns", {"XXXX", "  1X", "XXXX"},
     {{"", {}}, {"", {"XXXX", "  1X", "XXXX"}}, {"", {"XXXX", " 1 X", "XXXX"}}}, {}},
    {"a trigon is not stopped by the player and kills him, counted",
     {"1S", "XX"},
     {{"", {"%%", "XX"}}},
     {{"trigons", 0}, {"score", 100}}},
    {"a trigon walking into an explosion dies, counted",
     {"1%", "XX"},
     {{"", {"%%", "XX"}}},
     {{"trigons", 0}, {"score", 100}}},
    {"a trigon does not walk onto dots or pickups", {"X X", "X1.", "X X", "XXX"}, {{"", {"X X", "X1.", "X X", "XXX"}}}, {}},

    // ---- circsaw
    {"a circsaw circles a 2 x 2 square in the open",
     {"    ", "    ", " 2  ", "    "},
     {{"", {"    ", "    ", " 2  ", "    "}},
      {"", {"    ", " 2  ", "    ", "    "}},
      {"", {"    ", " 2  ", "    ", "    "}},
      {"", {"    ", "2   ", "    ", "    "}},
      {"", {"    ", "2   ", "    ", "    "}},
      {"", {"    ", "    ", "2   ", "    "}},
      {"", {"    ", "    ", "2   ", "    "}},
      {"", {"    ", "    ", " 2  ", "    "}}},
     {}},
    {"a circsaw's vacated cell stops a trigon for that tick",
     {"X X", "X2X", "X1X", "XXX"},
     {{"", {"X X", "X2X", "X1X", "XXX"}}, {"", {"X2X", "X X", "X1X", "XXX"}}},
     {}},
    {"the player may step into a circsaw's vacated cell",
     {"X X", "X2X", "XSX", "XXX"},
     {{"", {"X X", "X2X", "XSX", "XXX"}}, {"U", {"X2X", "XSX", "X X", "XXX"}}},
     {{"energy", 499}}},
    {"a circsaw attacks a pickup and dies in the spread",
     {"2+ ", "XXX"},
     {{"", {"%%%", "XXX"}}},
     {{"circsaws", 0}, {"score", 100}}},
    {"a circsaw in a corridor follows the wall on its left",
     {"XXXXX", "2   X", "XXX X", "XXX X", "XXXXX"},
     {{"", {"XXXXX", " 2  X", "XXX X", "XXX X", "XXXXX"}},
      {"", {"XXXXX", "  2 X", "XXX X", "XXX X", "XXXXX"}},
      {"", {"XXXXX", "   2X", "XXX X", "XXX X", "XXXXX"}},
      {"", {"XXXXX", "   2X", "XXX X", "XXX X", "XXXXX"}},
      {"", {"XXXXX", "    X", "XXX2X", "XXX X", "XXXXX"}}},
     {}},
    {"a boxed-in circsaw turns in place", {"XXX", "X2X", "XXX"}, {{"", {}}, {"", {}}, {"", {"XXX", "X2X", "XXX"}}}, {}},

    // ---- rocks
    {"a rock falls and rolls off a wall", {" @", " X", "XX"}, {{"", {"@ ", " X", "XX"}}, {"", {"  ", "@X", "XX"}}}, {}},
    {"a rock rolls off a rock, left first", {" @ ", " @ ", "XXX"}, {{"", {"@  ", " @ ", "XXX"}}}, {}},
    {"a rock resting on a trigon does not crush it",
     {"@X", "1X", "XX"},
     {{"", {}}, {"", {}}, {"", {"@X", "1X", "XX"}}},
     {{"trigons", 1}}},
    {"a rock that falls onto the cell above a trigon crushes it the next tick",
     {"@X", " X", "1X", "XX"},
     {{"", {" X", "@X", "1X", "XX"}}, {"", {" X", "%X", "%X", "XX"}}},
     {{"trigons", 0}, {"score", 100}}},
    {"a falling rock crushes a circsaw", {"@X", " X", "2X", "XX"}, {{"", {}}, {"", {" X", "%X", "%X", "XX"}}},
     {{"circsaws", 0}, {"score", 100}}},
    {"a falling rock sets off a bomb", {"@X", " X", "BX", "XX"}, {{"", {}}, {"", {" X", "%X", "%X", "XX"}}}, {}},
    {"a falling rock does not crush a conenab", {"@X", " X", "3X", "XX"}, {{"", {}}, {"", {" X", "@X", "3X", "XX"}}},
     {}},
};

// The test pictures are filled before each test and Images is cleared after it, so FindImage in
// the direction test finds the names "13" and "23".
class LevelRules : public ::testing::Test {
protected:
    void SetUp() override { FillTestPictures(); }
    void TearDown() override { Images->Clear(); }
};

// Each case reseeds the generator with RandSeed(1), so random choices repeat from run to run.
// Ticks are numbered from 1 in the failure messages.
TEST_F(LevelRules, Table) {
    for (const TRuleCase& c : RuleCases) {
        SCOPED_TRACE(c.Name);
        RandSeed(1);
        TTestLevel level(c.Grid);
        // Start values are written after the level is built, so they are the values the first tick
        // sees. "moves drive energy below 0" relies on this to start at energy 0 and end at -1.
        for (const auto& [name, value] : c.Start) Counter(name) = value;
        int tick = 0;
        for (const TStep& step : c.Steps) {
            ++tick;
            level.Tick(step.Keys);
            if (!step.Expect.empty()) {
                EXPECT_EQ(level.Grid(), step.Expect) << "after tick " << tick;
            }
            // Object positions are checked after every step, even when the step has no expected
            // grid.
            ExpectObjectsInTheirCells();
        }
        for (const auto& [name, value] : c.After) EXPECT_EQ(Counter(name), value) << name;
    }
}

// Objects behind the tile characters: who stands where after the rules ran.
TEST_F(LevelRules, ObjectsFollowTheirCharacters) {
    // Before any tick, the level's '%' is already a primary explosion object at Stage 0, and its
    // tile reads '&'.
    TTestLevel level({"S1X", "%  ", "   "});
    EXPECT_NE(dynamic_cast<TPlayer*>(Map->GetObject(0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<TTrigon*>(Map->GetObject(1, 0)), nullptr);
    auto* explosion = dynamic_cast<TExplosion*>(Map->GetObject(0, 1));
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->Stage, 0);
    EXPECT_FALSE(explosion->Secondary);
    EXPECT_EQ(Map->GetTile(0, 1), '&');
    level.Tick("R");
    // The player (row 0) went first and walked onto the trigon, which is
    // gone uncounted; the explosion then spread: a secondary one where the
    // player stood, a primary one over the player.
    EXPECT_EQ(Scoreboard->Trigons, 1);
    auto* left = dynamic_cast<TExplosion*>(Map->GetObject(0, 0));
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->Secondary);
    EXPECT_EQ(left->Stage, 1);
    auto* over = dynamic_cast<TExplosion*>(Map->GetObject(1, 0));
    ASSERT_NE(over, nullptr);
    EXPECT_FALSE(over->Secondary);
    EXPECT_EQ(over->Stage, 0);
    // Only the primary explosion over the player shows '&'. Every other cell the explosions
    // reached shows '%'.
    EXPECT_EQ(level.Grid(), (TRows{"%&X", "%% ", "%% "}));
}

// The trigon's direction after turns, and the circsaw's "just turned".
TEST_F(LevelRules, EnemyDirections) {
    {
        // A trigon walled in on all sides only turns. Its Direction after each of five ticks runs
        // 0, 3, 2, 1, 0, falling by one and wrapping from 0 to 3. Its image then matches the
        // picture named "13".
        TTestLevel level({"XXX", "X1X", "XXX"});
        auto* trigon = dynamic_cast<TTrigon*>(Map->GetObject(1, 1));
        ASSERT_NE(trigon, nullptr);
        std::vector<int32_t> directions;
        for (int i = 0; i < 5; ++i) {
            level.Tick();
            directions.push_back(trigon->Direction);
        }
        EXPECT_EQ(directions, (std::vector<int32_t>{0, 3, 2, 1, 0}));
        EXPECT_EQ(trigon->Image, Images->FindImage("13"));
    }
    {
        // In the open the circsaw spends its first tick turning to Direction 1 with JustTurned set
        // and the picture "23". On the next tick it moves to row 0 and JustTurned is cleared.
        TTestLevel level({"   ", " 2 ", "   "});
        auto* saw = dynamic_cast<TCircsaw*>(Map->GetObject(1, 1));
        ASSERT_NE(saw, nullptr);
        level.Tick();
        EXPECT_EQ(saw->Direction, 1);
        EXPECT_TRUE(saw->JustTurned);
        EXPECT_EQ(saw->Image, Images->FindImage("23"));
        level.Tick();
        EXPECT_FALSE(saw->JustTurned);
        EXPECT_EQ(saw->Row, 0);
    }
}

// A circsaw that has just turned attacks what lies ahead before looking
// left again; the explosion it sets off in a later cell spreads at once.
TEST_F(LevelRules, CircsawAttacksThePlayerAfterTurning) {
    // The circsaw turns on tick one and attacks on tick two. The '&' is scanned before the
    // circsaw's row, so on tick three it spreads down into the circsaw and the circsaw count drops
    // to 0.
    TTestLevel level({"XSX", "X2X", "X X", "XXX"});
    level.Tick();  // turns up toward the player
    EXPECT_EQ(level.Grid(), (TRows{"XSX", "X2X", "X X", "XXX"}));
    level.Tick();  // attacks; the explosion is earlier in the scan
    EXPECT_EQ(level.Grid(), (TRows{"X&X", "X2X", "X X", "XXX"}));
    level.Tick();  // spreads into the circsaw
    EXPECT_EQ(level.Grid(), (TRows{"X%X", "X%X", "X X", "XXX"}));
    EXPECT_EQ(Scoreboard->Circsaws, 0);
}

// Conenabs spread only into " " and "."; the new ones spread on in turn.
TEST_F(LevelRules, ConenabsSpreadIntoEmptyCellsAndDots) {
    // The fixed seed makes the 5000 ticks repeat from run to run. firstSpread records the first
    // tick on which the grid differs from the start. The end grid shows new conenabs only on the '
    // ' above and the '.' to the right, while the '=' and the 'b' stay.
    RandSeed(2024);
    TTestLevel level({"X X", "=3.", "XbX", "XXX"});
    int firstSpread = -1;
    for (int tick = 1; tick <= 5000; ++tick) {
        level.Tick();
        if (firstSpread < 0 && level.Grid() != TRows{"X X", "=3.", "XbX", "XXX"}) firstSpread = tick;
    }
    EXPECT_EQ(level.Grid(), (TRows{"X3X", "=33", "XbX", "XXX"}));
    // One chance in a hundred per conenab and tick: the first spread comes late.
    EXPECT_GT(firstSpread, 10);
}

// The four corners of the full grid: an explosion spreads only into the
// three cells that exist.
TEST_F(LevelRules, CornerExplosionsStayInsideTheGrid) {
    // Each corner gets a fresh 26 by 26 empty grid with a single '%'. After one tick, 4 explosions
    // means the corner cell plus its three neighbours, diagonal included, and nothing stored
    // outside the grid.
    for (auto [c, r] : {std::pair{0, 0}, {25, 0}, {0, 25}, {25, 25}}) {
        SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
        TRows rows(MapSize, std::string(MapSize, ' '));
        rows[r][c] = '%';
        TTestLevel level(rows);
        level.Tick();
        int explosions = 0;
        for (const std::string& row : level.Grid())
            for (char ch : row) explosions += ch == '%';
        EXPECT_EQ(explosions, 4);
    }
}

TEST_F(LevelRules, SetObjectDestroysWhatTheCellHeld) {
    // A primary explosion shows '&', then '%' twice, and is gone after its third update, leaving
    // no object and an empty tile.
    TTestLevel level({"%", " "});
    for (int i = 0; i < 3; ++i) level.Tick();
    // Primary: "&", then "%" twice, gone after its third update.
    EXPECT_EQ(Map->GetObject(0, 0), nullptr);
    EXPECT_EQ(level.Grid(), (TRows{" ", " "}));

    // A dying explosion is replaced at once when something is stored over it.
    TTestLevel again({"%", "X"});
    // After two ticks, the explosion at (0, 0) is still an object. Once it is hidden, SetObject
    // stores the new trigon in its place at once.
    again.Tick();
    again.Tick();
    auto* dying = dynamic_cast<TExplosion*>(Map->GetObject(0, 0));
    ASSERT_NE(dying, nullptr);
    dying->Hide();
    Map->SetObject(0, 0, std::make_unique<TTrigon>(0, 0));
    EXPECT_NE(dynamic_cast<TTrigon*>(Map->GetObject(0, 0)), nullptr);
    // Outside the grid nothing is stored (and nothing leaks).
    Map->SetObject(26, 0, std::make_unique<TTrigon>(26, 0));
    EXPECT_EQ(Map->GetObject(26, 0), nullptr);
    EXPECT_EQ(Map->GetTile(-1, 0), -1);
    EXPECT_EQ(Map->GetTile(0, 26), -1);
}

}  // namespace
