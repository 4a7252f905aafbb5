/*
 * Checks level content against fixed rules and reports every broken rule as a text message,
 * instead of stopping at the first one. CheckLevel works on one grid. It first insists on a 26 by
 * 26 shape and returns at once otherwise, because every later check indexes grid[y][x] freely. It
 * then checks the tiles, the border, the counts, resting rocks and bombs, the player's
 * surroundings, how soon enemies come into view, whether they can be reached, and the bomb supply.
 * CheckLevelSet compares the grids with one another, and CheckStars checks the star table per
 * entry and per map. None of them changes its input, and an empty result means every rule held.
 */
#include "levels/LevelRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <set>

#include "screens/KVLPlay1MapUnit.h"

const std::string LevelAlphabet = " .b+=Xx@BS123%";

namespace {

// Counts the cells holding c over every row, whatever the row lengths, so CheckLevelSet can use it
// on grids whose shape was never checked.
int Count(const TLevelGrid& grid, char c) {
    int n = 0;
    for (const auto& row : grid)
        for (char ch : row) n += ch == c;
    return n;
}

// Formats a cell as "(x, y)", with x the column and y the row, as every message of these checks
// writes it.
std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

std::vector<std::string> CheckLevel(const TLevelGrid& grid, const std::string& label) {
    std::vector<std::string> errors;
    auto fail = [&](const std::string& text) { errors.push_back(label + ": " + text); };

    // A wrong row count ends the check at once, because every later loop reads LevelSize rows.
    if (static_cast<int>(grid.size()) != LevelSize) {
        fail("has " + std::to_string(grid.size()) + " rows, not 26");
        return errors;
    }
    // A row of the wrong length also ends it, since at() would read past a short row.
    for (int y = 0; y < LevelSize; ++y)
        if (static_cast<int>(grid[y].size()) != LevelSize) {
            fail("row " + std::to_string(y) + " has " + std::to_string(grid[y].size()) + " cells, not 26");
            return errors;
        }

    auto at = [&](int x, int y) { return grid[y][x]; };
    for (int y = 0; y < LevelSize; ++y)
        for (int x = 0; x < LevelSize; ++x) {
            char c = at(x, y);
            // An unknown character is reported by its numeric code, so non-printing bytes still
            // show in the message. The same cell is still checked as a border cell below.
            if (LevelAlphabet.find(c) == std::string::npos)
                fail("unknown tile character code " + std::to_string(static_cast<unsigned char>(c)) + " at " +
                     Cell(x, y));
            // On a 26-cell level the border is columns 0 and 25 and rows 0 and 25. Each border
            // cell that is not 'X' adds its own message.
            bool border = x == 0 || y == 0 || x == LevelSize - 1 || y == LevelSize - 1;
            if (border && c != 'X') fail("border cell " + Cell(x, y) + " is not an \"X\" wall");
        }

    int players = Count(grid, 'S');
    // Zero starts and several starts are both reported. The neighbourhood, view and reach checks
    // further down run only when there is exactly one start.
    if (players != 1) fail(std::to_string(players) + " player starts \"S\", exactly one needed");
    int enemies = Count(grid, '1') + Count(grid, '2');
    if (enemies == 0) fail("no trigon or circsaw: the level would be won at once");

    // Nothing may start falling: a bomb over an empty cell explodes where it
    // lands, a rock drops before the player has moved.
    for (int y = 0; y + 1 < LevelSize; ++y)
        for (int x = 0; x < LevelSize; ++x)
            if ((at(x, y) == 'B' || at(x, y) == '@') && at(x, y + 1) == ' ')
                fail(std::string("\"") + at(x, y) + "\" at " + Cell(x, y) + " stands over an empty cell");

    // Nor may anything start rolling: a rock on a rock or an "X" wall, or a
    // bomb on a rock, slides toward a side whose cell and the cell below it
    // are empty (and a bomb that rolled explodes where it stops).
    for (int y = 0; y + 1 < LevelSize; ++y)
        for (int x = 0; x < LevelSize; ++x) {
            // c is the cell and below is the one under it. The rows stop one short of the bottom
            // so that y + 1 stays in range.
            char c = at(x, y), below = at(x, y + 1);
            // Only a rock on a rock or on an 'X' wall, or a bomb on a rock, is checked. A bomb on
            // a wall or a rock on a dot is not flagged here.
            bool onRoller = (c == '@' && (below == '@' || below == 'X')) || (c == 'B' && below == '@');
            if (!onRoller) continue;
            // A side is free when it lies inside the level and both its cell in row y and the cell
            // below are empty. For example, a rock at (5, 3) on a wall at (5, 4) fails when (4, 3)
            // and (4, 4) are both ' '.
            auto freeSide = [&](int sx) { return sx >= 0 && sx < LevelSize && at(sx, y) == ' ' && at(sx, y + 1) == ' '; };
            if (freeSide(x - 1) || freeSide(x + 1))
                fail(std::string("\"") + c + "\" at " + Cell(x, y) + " rolls off \"" + below + "\" at the start");
        }

    if (players == 1) {
        // The loop keeps the last 'S' it finds, which with exactly one start is the start.
        int sx = 0, sy = 0;
        for (int y = 0; y < LevelSize; ++y)
            for (int x = 0; x < LevelSize; ++x)
                if (at(x, y) == 'S') sx = x, sy = y;
        // All eight neighbours, and the start cell itself, are checked for a trigon, a circsaw or
        // a pending explosion. Each one found adds a message.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = sx + dx, ny = sy + dy;
                if (nx < 0 || ny < 0 || nx >= LevelSize || ny >= LevelSize) continue;
                char c = at(nx, ny);
                if (c == '1' || c == '2' || c == '%')
                    fail(std::string("\"") + c + "\" next to the player start " + Cell(sx, sy));
            }
        // The window shows 15 x 15 cells around the player (held at the
        // level's edges): every enemy comes into it within a few steps.
        auto window = [](int p) {
            // The result of ViewFor is used as a pixel coordinate: dividing it by CellSize gives
            // the first cell shown, and the last cell shown lies ViewSize / CellSize - 1 cells
            // further on.
            const int first = TLevelWindow::ViewFor(p * CellSize) / CellSize;
            return std::pair<int, int>(first, first + ViewSize / CellSize - 1);
        };
        // Tries every inner cell as a player position and returns the fewest steps to (x, y)'s
        // visibility. Steps are the Manhattan distance from the start, ignoring walls, to a
        // position whose column window and row window both contain (x, y). The value 1 << 20
        // stands for never seen.
        auto stepsToSee = [&](int x, int y) {
            int best = 1 << 20;
            for (int px = 1; px < LevelSize - 1; ++px) {
                auto [x0, x1] = window(px);
                if (x < x0 || x > x1) continue;
                for (int py = 1; py < LevelSize - 1; ++py) {
                    auto [y0, y1] = window(py);
                    if (y >= y0 && y <= y1) best = std::min(best, std::abs(px - sx) + std::abs(py - sy));
                }
            }
            return best;
        };
        // stepsToSee is called a second time only to build the message for an enemy that fails.
        for (int y = 0; y < LevelSize; ++y)
            for (int x = 0; x < LevelSize; ++x)
                if ((at(x, y) == '1' || at(x, y) == '2') && stepsToSee(x, y) > MaxStepsToSee)
                    fail(std::string("\"") + at(x, y) + "\" at " + Cell(x, y) + " comes into view only " +
                         std::to_string(stepsToSee(x, y)) + " steps from the start, more than " +
                         std::to_string(MaxStepsToSee));
        // Explosions clear everything but "X" walls, so every enemy must share
        // the player's region of non-"X" cells.
        std::vector<std::vector<bool>> seen(LevelSize, std::vector<bool>(LevelSize, false));
        // A depth-first flood from the start over every non-'X' cell in four directions. Dots,
        // rocks and all other tiles count as passable here, as the comment above explains.
        std::vector<std::pair<int, int>> todo{{sx, sy}};
        seen[sy][sx] = true;
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto& d : dirs) {
                int nx = x + d[0], ny = y + d[1];
                if (nx < 0 || ny < 0 || nx >= LevelSize || ny >= LevelSize) continue;
                if (seen[ny][nx] || at(nx, ny) == 'X') continue;
                seen[ny][nx] = true;
                todo.push_back({nx, ny});
            }
        }
        // Every enemy cell that the flood never marked gets one message.
        for (int y = 0; y < LevelSize; ++y)
            for (int x = 0; x < LevelSize; ++x)
                if ((at(x, y) == '1' || at(x, y) == '2') && !seen[y][x])
                    fail(std::string("\"") + at(x, y) + "\" at " + Cell(x, y) +
                         " is sealed off from the player by \"X\" walls");
    }

    // The player starts with 8 bombs, each supply 'b' adds 8 and each placed 'B' adds 1. For
    // example, one supply and two placed bombs give 18. There must be at least as many bombs as
    // enemies.
    int bombs = 8 + 8 * Count(grid, 'b') + Count(grid, 'B');
    if (bombs < enemies)
        fail(std::to_string(enemies) + " trigons and circsaws but only " + std::to_string(bombs) + " bombs");
    return errors;
}

std::vector<std::string> CheckLevelSet(const std::vector<TLevelGrid>& levels) {
    std::vector<std::string> errors;
    // A wrong count is reported, but the remaining checks still run over whatever levels were
    // given.
    if (static_cast<int>(levels.size()) != LevelCount)
        errors.push_back(std::to_string(levels.size()) + " levels, " + std::to_string(LevelCount) + " needed");
    // Collects every character used by any level, so each alphabet tile, including the empty cell
    // ' ', must appear in at least one level.
    std::set<char> used;
    for (const auto& grid : levels)
        for (const auto& row : grid) used.insert(row.begin(), row.end());
    for (char c : LevelAlphabet)
        if (!used.count(c)) errors.push_back(std::string("no level uses the tile \"") + c + "\"");

    std::vector<int> enemies;
    for (const auto& grid : levels) enemies.push_back(Count(grid, '1') + Count(grid, '2'));
    // Levels 0 to 2 may hold at most two enemies and no '3'. Either breach produces the same
    // single message.
    for (size_t i = 0; i < levels.size() && i < 3; ++i)
        if (enemies[i] > 2 || Count(levels[i], '3') > 0)
            errors.push_back("level " + std::to_string(i) + " is an opening level but has " +
                             std::to_string(enemies[i]) + " enemies or a conenab");
    // Each level may have at most one enemy fewer than the level before. For example, 6 after 8 is
    // reported, but 7 after 8 is not.
    for (size_t i = 1; i < enemies.size(); ++i)
        if (enemies[i] < enemies[i - 1] - 1)
            errors.push_back("level " + std::to_string(i) + " drops to " + std::to_string(enemies[i]) +
                             " enemies after " + std::to_string(enemies[i - 1]));
    // With at least 20 levels, the first ten and the last ten do not overlap. The last ten's total
    // must reach one and a half times the first ten's, checked in integers as 2 * last >= 3 *
    // first, so 20 enemies in the first ten need at least 30 in the last ten.
    if (enemies.size() >= 20) {
        int first = 0, last = 0;
        for (size_t i = 0; i < 10; ++i) first += enemies[i], last += enemies[enemies.size() - 10 + i];
        if (2 * last < 3 * first)
            errors.push_back("the last ten levels (" + std::to_string(last) +
                             " enemies) are not clearly harder than the first ten (" + std::to_string(first) + ")");
    }
    return errors;
}

std::vector<std::string> CheckStars(const std::vector<TStarEntry>& stars) {
    std::vector<std::string> errors;
    if (static_cast<int>(stars.size()) != LevelCount)
        errors.push_back(std::to_string(stars.size()) + " stars, " + std::to_string(LevelCount) + " needed");
    std::set<std::string> names;
    for (size_t i = 0; i < stars.size(); ++i) {
        const TStarEntry& s = stars[i];
        std::string label = "star " + std::to_string(i) + " (" + s.Name + ")";
        // Each entry must carry its own index as its level number.
        if (s.Level != static_cast<int>(i)) errors.push_back(label + ": level number " + std::to_string(s.Level));
        // An empty name fails too, because letters starts out false for it.
        bool letters = !s.Name.empty();
        for (char c : s.Name) letters = letters && c >= 'A' && c <= 'Z';
        if (!letters) errors.push_back(label + ": the name must be upper-case letters A-Z only");
        // set::insert reports a repeated name through .second, so the second and every later entry
        // with the same name is flagged.
        if (!names.insert(s.Name).second) errors.push_back(label + ": the name is used twice");
        // Positions must lie at least 8 pixels inside each edge. On the 1280 by 320 map that means
        // X from 8 to 1271 and Y from 8 to 311.
        if (s.X < 8 || s.X > StarMapWidth - 9 || s.Y < 8 || s.Y > StarMapHeight - 9)
            errors.push_back(label + ": position outside the map");
        if (s.Time <= 0) errors.push_back(label + ": time must be positive");
    }
    if (!stars.empty()) {
        const TStarEntry& s = stars[0];
        // The first entry is compared as a whole, so any mismatch in its name, position or time
        // gives one message.
        if (s.Name != "PLEIADES" || s.X != 1237 || s.Y != 39 || s.Time != 1800)
            errors.push_back("star 0 must be PLEIADES at (1237, 39) with time 1800");
    }
    // Checks the entries from `from` up to `to` on one map. from == 0 marks the galaxy map, whose
    // stars must lie right of its link entry; the solar stars must lie left of theirs.
    auto mapCheck = [&](size_t from, size_t to, int linkX, int linkY, const std::string& map) {
        for (size_t i = from; i < to && i < stars.size(); ++i) {
            // The link entry continues the journey: it lies left of every
            // galaxy star and right of every solar star.
            if (from == 0 ? stars[i].X <= linkX : stars[i].X >= linkX)
                errors.push_back("star " + std::to_string(i) + " (" + stars[i].Name + ") is not " +
                                 (from == 0 ? "right" : "left") + " of the link entry of the " + map);
            // Within a map, X must strictly decrease from one entry to the next, so the stars run
            // from right to left.
            if (i > from && stars[i].X >= stars[i - 1].X)
                errors.push_back("star " + std::to_string(i) + " (" + stars[i].Name + ") is not left of the star before it on the " + map);
            // The distance is Euclidean in pixels. Stars exactly MinStarDistance apart pass.
            auto tooClose = [](int x1, int y1, int x2, int y2) {
                double dx = x1 - x2, dy = y1 - y2;
                return std::sqrt(dx * dx + dy * dy) < MinStarDistance;
            };
            if (tooClose(stars[i].X, stars[i].Y, linkX, linkY))
                errors.push_back("star " + std::to_string(i) + " (" + stars[i].Name + ") is closer than 24 pixels to the link entry of the " + map);
            // Each pair on the same map is compared once, with j before i. Stars on different maps
            // are never compared with each other.
            for (size_t j = from; j < i; ++j)
                if (tooClose(stars[i].X, stars[i].Y, stars[j].X, stars[j].Y))
                    errors.push_back("stars " + std::to_string(j) + " and " + std::to_string(i) + " are closer than 24 pixels on the " + map);
        }
    };
    // The galaxy map holds entries 0 to 16 and the solar map 17 to 29. mapCheck stops at
    // stars.size(), so a short table is checked as far as it goes.
    mapCheck(0, GalaxyLevels, GalaxyLinkX, GalaxyLinkY, "galaxy map");
    mapCheck(GalaxyLevels, LevelCount, SolarLinkX, SolarLinkY, "solar map");
    return errors;
}
