/*
 * Tests the level rule checker and the star table checker by breaking one rule at a time. Each
 * test starts from a fixture that passes (ValidLevel's grid or ValidStars' table), applies one
 * edit, and expects CheckLevel, CheckLevelSet or CheckStars to report an error containing a given
 * fragment. HasError matches by substring, so most cases pin only the telling part of a message.
 * ParseStarTable is checked separately on raw text.
 */
#include <gtest/gtest.h>

#include "levels/LevelRules.h"
#include "levels/StarTable.h"

namespace {

// A small valid level: walls around, the player at the top, one trigon in a
// corridor below, dots elsewhere.
TLevelGrid ValidLevel() {
    // The grid is indexed g[row][column], while messages give (column, row): g[0][7] is reported
    // as border cell (7, 0).
    TLevelGrid g(LevelSize, std::string(LevelSize, '.'));
    // One statement per i walls the top row, bottom row, left column and right column; each corner
    // is written twice.
    for (int i = 0; i < LevelSize; ++i) g[0][i] = g[LevelSize - 1][i] = g[i][0] = g[i][LevelSize - 1] = 'X';
    g[2][5] = 'S';
    for (int x = 4; x < 10; ++x) g[10][x] = ' ';
    // The trigon sits at the left end of the corridor of spaces in row 10, so the "no enemy" case
    // can blank it without leaving a dot.
    g[10][4] = '1';
    return g;
}

// Returns false on an empty error list.
bool HasError(const std::vector<std::string>& errors, const std::string& part) {
    for (const auto& e : errors)
        if (e.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(LevelRules, ValidLevelPasses) {
    EXPECT_TRUE(CheckLevel(ValidLevel(), "L").empty());
}

TEST(LevelRules, EachBrokenRuleIsReported) {
    // Each edit is a captureless lambda, which converts to the plain function pointer stored here.
    struct Case {
        const char* what;
        void (*edit)(TLevelGrid&);
        const char* message;
    };
    const Case cases[] = {
        {"open border", [](TLevelGrid& g) { g[0][7] = '.'; }, "L: border cell (7, 0) is not an \"X\" wall"},
        {"second player", [](TLevelGrid& g) { g[5][5] = 'S'; }, "2 player starts"},
        {"no player", [](TLevelGrid& g) { g[2][5] = '.'; }, "0 player starts"},
        {"no enemy", [](TLevelGrid& g) { g[10][4] = ' '; }, "no trigon or circsaw"},
        {"runtime-only character", [](TLevelGrid& g) { g[3][3] = '&'; }, "unknown tile character code 38 at (3, 3)"},
        {"bomb over a hole", [](TLevelGrid& g) { g[9][6] = 'B'; }, "\"B\" at (6, 9) stands over an empty cell"},
        {"rock over a hole", [](TLevelGrid& g) { g[9][6] = '@'; }, "\"@\" at (6, 9) stands over an empty cell"},
        // Rolling needs a side cell and the cell below it both empty.
        {"rock on a rock beside a hole",
         [](TLevelGrid& g) {
             // The rock at (12, 14) rests on a rock, and the cells to its left in rows 14 and 15
             // are both cleared, so it can roll left.
             g[14][12] = '@', g[15][12] = '@';
             g[14][11] = g[15][11] = ' ';
         },
         "\"@\" at (12, 14) rolls off \"@\" at the start"},
        {"rock on a wall beside a hole",
         [](TLevelGrid& g) {
             g[14][12] = '@', g[15][12] = 'X';
             g[14][13] = g[15][13] = ' ';
         },
         "\"@\" at (12, 14) rolls off \"X\" at the start"},
        {"bomb on a rock beside a hole",
         [](TLevelGrid& g) {
             g[14][12] = 'B', g[15][12] = '@';
             g[14][13] = g[15][13] = ' ';
         },
         "\"B\" at (12, 14) rolls off \"@\" at the start"},
        {"enemy beside the start", [](TLevelGrid& g) { g[3][6] = '2'; }, "\"2\" next to the player start"},
        {"burning cell beside the start", [](TLevelGrid& g) { g[2][4] = '%'; }, "\"%\" next to the player start"},
        {"sealed enemy",
         [](TLevelGrid& g) {
             // Walls ring columns 19-23 and rows 18-22, shutting the trigon at the centre (21, 20)
             // in on every side.
             for (int x = 19; x <= 23; ++x) g[18][x] = g[22][x] = 'X';
             for (int y = 18; y <= 22; ++y) g[y][19] = g[y][23] = 'X';
             g[20][21] = '1';
         },
         "\"1\" at (21, 20) is sealed off"},
        {"enemy far out of view", [](TLevelGrid& g) { g[20][22] = '1'; },
         "\"1\" at (22, 20) comes into view only 21 steps from the start, more than 8"},
        {"short row", [](TLevelGrid& g) { g[4].pop_back(); }, "row 4 has 25 cells"},
        {"start in the corner wall",
         [](TLevelGrid& g) {
             // The start moves onto the corner wall, so the expected report is the broken border.
             g[2][5] = '.';
             g[0][0] = 'S';
         },
         "border cell (0, 0) is not an \"X\" wall"},
        {"too few bombs",
         [](TLevelGrid& g) {
             // Nine trigons in row 20 plus the one at (4, 10) give the ten that the message
             // counts.
             for (int x = 1; x <= 9; ++x) g[20][x] = '1';
         },
         "10 trigons and circsaws but only 8 bombs"},
    };
    // Each case edits a fresh grid, so edits never add up; a failure prints the first error
    // reported, if any.
    for (const Case& c : cases) {
        TLevelGrid g = ValidLevel();
        c.edit(g);
        auto errors = CheckLevel(g, "L");
        EXPECT_TRUE(HasError(errors, c.message)) << c.what << ": " << (errors.empty() ? "no error" : errors[0]);
    }
}

// Objects that cannot roll: a bomb slides off rocks only, and a side whose
// lower cell is filled holds everything in place.
TEST(LevelRules, StableStacksPass) {
    TLevelGrid g = ValidLevel();
    g[14][12] = 'B', g[15][12] = 'X';  // a bomb on a wall
    g[14][13] = g[15][13] = ' ';
    // The side cell (11, 18) is empty but (11, 19) below it is still a dot, so the rock cannot
    // roll.
    g[18][12] = '@', g[19][12] = '@';  // a rock on a rock, the side cell empty but not the one below it
    g[18][11] = ' ';
    g[20][3] = 'B', g[21][3] = '.';
    EXPECT_TRUE(CheckLevel(g, "L").empty()) << CheckLevel(g, "L")[0];
}

TEST(LevelRules, EnemyBehindBreakableWallIsReachable) {
    TLevelGrid g = ValidLevel();
    // The ring uses 'x' rather than 'X', and the start moves to (14, 14) so that the view rule is
    // met too.
    for (int x = 19; x <= 23; ++x) g[18][x] = g[22][x] = 'x';
    for (int y = 18; y <= 22; ++y) g[y][19] = g[y][23] = 'x';
    g[20][21] = '2';
    g[2][5] = '.', g[14][14] = 'S';  // near enough to see it
    EXPECT_TRUE(CheckLevel(g, "L").empty()) << CheckLevel(g, "L")[0];
}

TEST(LevelRules, SetRules) {
    // LevelCount identical levels use neither "b" nor "%" but do use ".", and being equal they are
    // not harder as the set goes on.
    std::vector<TLevelGrid> set(LevelCount, ValidLevel());
    auto errors = CheckLevelSet(set);
    EXPECT_TRUE(HasError(errors, "no level uses the tile \"b\""));
    EXPECT_TRUE(HasError(errors, "no level uses the tile \"%\""));
    EXPECT_FALSE(HasError(errors, "tile \".\""));
    EXPECT_TRUE(HasError(errors, "are not clearly harder"));

    // Index 5 now has four trigons while the level after it still has one, which produces the drop
    // reported below.
    set[5][12][12] = '1';
    set[5][14][12] = '1';
    set[5][16][12] = '1';
    errors = CheckLevelSet(set);
    EXPECT_TRUE(HasError(errors, "level 6 drops to 1 enemies after 4"));

    // Index 1 gets three more enemies, which the opening-level rule rejects.
    set[1][12][12] = '2';
    set[1][14][12] = '2';
    set[1][16][12] = '3';
    EXPECT_TRUE(HasError(CheckLevelSet(set), "level 1 is an opening level"));
}

namespace {

// k restarts at star 17, so stars 0-16 and 17-29 form two chains; each star sits 60 pixels left of
// the one before, with Y alternating between 39 and 139. Star 16, for example, is at (277, 39) and
// star 17 at (1237, 39).
std::vector<TStarEntry> ValidStars() {
    std::vector<TStarEntry> stars;
    std::string names[30];
    for (int i = 0; i < 30; ++i) {
        TStarEntry s;
        s.Level = i;
        // 'A' + i % 26 with an "X" appended from 26 on keeps all 30 names distinct: star 26 is
        // STARAX, not a second STARA.
        s.Name = std::string("STAR") + static_cast<char>('A' + i % 26) + (i >= 26 ? "X" : "");
        int k = i < 17 ? i : i - 17;
        s.X = 1237 - 60 * k;
        s.Y = 39 + (k % 2) * 100;
        s.Time = 1800;
        stars.push_back(s);
    }
    // Star 0 keeps (1237, 39) and time 1800; the cases show that changing its X or its time breaks
    // the PLEIADES rule.
    stars[0].Name = "PLEIADES";
    return stars;
}

}  // namespace

TEST(StarRules, ValidTablePasses) {
    auto errors = CheckStars(ValidStars());
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST(StarRules, EachBrokenRuleIsReported) {
    struct Case {
        void (*edit)(std::vector<TStarEntry>&);
        const char* message;
    };
    const Case cases[] = {
        {[](auto& s) { s[3].Name = "Vega"; }, "star 3 (Vega): the name must be upper-case letters A-Z only"},
        {[](auto& s) { s[4].Name = "AB1"; }, "A-Z only"},
        {[](auto& s) { s[5].Name = s[2].Name; }, "star 5 (STARC): the name is used twice"},
        {[](auto& s) { s[0].X = 1236; }, "star 0 must be PLEIADES"},
        {[](auto& s) { s[0].Time = 1700; }, "star 0 must be PLEIADES"},
        {[](auto& s) { s[6].X = s[5].X + 1; }, "star 6 (STARG) is not left of the star before it on the galaxy map"},
        {[](auto& s) { s[20].X = s[19].X; }, "on the solar map"},
        {[](auto& s) { s[8].X = s[7].X - 10, s[8].Y = s[7].Y + 21; }, "stars 7 and 8 are closer than 24 pixels"},
        {[](auto& s) { s[16].X = 70, s[16].Y = 250; }, "star 16 (STARQ) is closer than 24 pixels to the link entry of the galaxy map"},
        {[](auto& s) { s[17].X = 1250, s[17].Y = 280; }, "link entry of the solar map"},
        // The link entries continue the journey at its ends.
        {[](auto& s) { s[16].X = 40; }, "star 16 (STARQ) is not right of the link entry of the galaxy map"},
        {[](auto& s) { s[17].X = 1270, s[17].Y = 100; }, "star 17 (STARR) is not left of the link entry of the solar map"},
        {[](auto& s) { s[10].Y = 315; }, "star 10 (STARK): position outside the map"},
        {[](auto& s) { s.pop_back(); }, "29 stars, 30 needed"},
        {[](auto& s) { s[9].Level = 10; }, "star 9 (STARJ): level number 10"},
    };
    for (const Case& c : cases) {
        auto stars = ValidStars();
        c.edit(stars);
        auto errors = CheckStars(stars);
        EXPECT_TRUE(HasError(errors, c.message)) << c.message;
    }
}

TEST(StarRules, DistanceOfExactly24IsAllowed) {
    auto stars = ValidStars();
    // Exactly 24 pixels apart on the same row is on the allowed side of the limit.
    stars[8].X = stars[7].X - 24;
    stars[8].Y = stars[7].Y;
    EXPECT_TRUE(CheckStars(stars).empty());
}

TEST(StarTable, ParsesLinesAndReportsBadOnes) {
    std::vector<std::string> errors;
    // The text mixes a ';' comment, CRLF and LF endings, a blank line, a line with a non-numeric
    // x, and a line with doubled spaces. Only the bad line becomes an error, and its number, 4,
    // counts the comment and blank lines.
    auto stars = ParseStarTable("; comment\r\n\n0 PLEIADES 1237 39 1800\r\n1 VEGA x 3 4\n2  SPICA  10 20  30\n", errors);
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(stars[0].Name, "PLEIADES");
    EXPECT_EQ(stars[0].X, 1237);
    EXPECT_EQ(stars[0].Time, 1800);
    EXPECT_EQ(stars[1].Level, 2);
    EXPECT_EQ(stars[1].Y, 20);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "stars line 4: expected \"level name x y time\": 1 VEGA x 3 4");
}
