/*
 * Checks TTileMap. It keeps two equal-sized row-major layers: PhysicalTiles as stored, and
 * LogicalTiles derived from them through a list of logical wraps. The tests cover the defaults,
 * how wraps are logged and applied, the byte-range check, reads outside the map, shifting, SetSize
 * clearing everything, and Resize keeping cells and metadata. Refused operations are checked
 * through the log lines they write.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"
#include "storage/RiffReaderUnit.h"
#include "storage/SPackUnit.h"

// The test program of the maps folder starts its units once, here (the
// stream opener and the RIFF reader with the storage units under them).
QM_TEST_UNITS("MAD4LowLevelUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream",
              "RiffReaderUnit", "SPackUnit", "TileMapUnit", "XMapUnit", "XMapChainUnit", "XMapPackUnit");

namespace {

// A map whose physical cells are given row by row; logical = physical.
void Fill(TTileMap& map, int32_t w, int32_t h, const std::vector<int32_t>& cells) {
    // SetSize clears the map, so the cells are assigned after it and the logical layer is rebuilt
    // from them last.
    ASSERT_TRUE(map.SetSize(w, h));
    ASSERT_EQ(cells.size(), size_t(w) * h);
    map.PhysicalTiles = cells;
    map.ApplyLogicalWraps();
}

}  // namespace

TEST(TileMap, NewMapIsEmpty) {
    TTileMap map;
    EXPECT_EQ(map.Width, 0);
    EXPECT_EQ(map.Height, 0);
    EXPECT_EQ(map.MapName, "Unknown");
    EXPECT_EQ(map.Author, "Unknown");
    EXPECT_EQ(map.Game, "Unknown");
    EXPECT_EQ(map.ExtraLines->Count(), 0);
    EXPECT_TRUE(map.LogicalWraps.empty());
    EXPECT_TRUE(map.PhysicalTiles.empty());
    EXPECT_TRUE(map.HasOnlyByteTiles());
    EXPECT_EQ(map.GetTile(0, 0), 0);
}

TEST(TileMap, WrapsFirstMatchDecidesAndAreLogged) {
    TTileMap map;
    Fill(map, 3, 1, {5, 6, 7});
    TLogCapture cap;
    map.AddLogicalWrap(5, 50);
    // A second wrap for tile 5 is recorded and logged, but the first one decides, as the applied
    // result below shows.
    map.AddLogicalWrap(5, 99);
    map.AddLogicalWrap(-1, 2);
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{"<TileMapUnit, AddLogicalWrap> 5, 50",
                                                     "<TileMapUnit, AddLogicalWrap> 5, 99",
                                                     "<TileMapUnit, AddLogicalWrap> -1, 2"}));
    // Adding wraps does not touch the cells; applying them does.
    EXPECT_EQ(map.LogicalTiles, (std::vector<int32_t>{5, 6, 7}));
    map.ApplyLogicalWraps();
    // Only the cell holding 5 matches a wrap. Cells 6 and 7 match none and keep their values, and
    // the -1 wrap matches no cell.
    EXPECT_EQ(map.LogicalTiles, (std::vector<int32_t>{50, 6, 7}));
    EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{5, 6, 7}));
}

TEST(TileMap, HasOnlyByteTiles) {
    struct Case {
        int32_t tile;
        bool expected;
    } cases[] = {{0, true}, {255, true}, {256, false}, {-1, true}, {70000, false}};
    for (const Case& c : cases) {
        TTileMap map;
        Fill(map, 2, 2, {1, 2, 3, c.tile});
        EXPECT_EQ(map.HasOnlyByteTiles(), c.expected) << c.tile;
    }
}

TEST(TileMap, GetTileOutsideTheMapIsZero) {
    TTileMap map;
    Fill(map, 2, 2, {1, 2, 3, 4});
    EXPECT_EQ(map.GetTile(1, 1), 4);
    EXPECT_EQ(map.GetTile(0, 1), 3);
    // Extreme coordinates such as INT32_MIN and INT32_MAX must also read 0.
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, 2}, {0, -1}, {INT32_MIN, INT32_MAX}})
        EXPECT_EQ(map.GetTile(x, y), 0) << x << "," << y;
}

TEST(TileMap, ShiftMovesAlongRowMajorOrderInBothLayers) {
    struct Case {
        int32_t dx, dy;
        std::vector<int32_t> expected;
    } cases[] = {
        // 3x2 map: row 0 = 1 2 3, row 1 = 4 5 6.
        {1, 0, {6, 1, 2, 3, 4, 5}},  // (2,0) -> (0,1), (2,1) -> (0,0)
        {0, 1, {4, 5, 6, 1, 2, 3}},  // row 1 -> row 0
        {2, 1, {2, 3, 4, 5, 6, 1}},
        {0, 0, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        TTileMap map;
        Fill(map, 3, 2, {1, 2, 3, 4, 5, 6});
        map.LogicalTiles = {10, 20, 30, 40, 50, 60};
        // Each cell moves dx + dy * width places forward in row-major order, wrapping around. For
        // (2,1) that is 2 + 3 = 5 places, so old index 0 (value 1) lands at index 5 and old index
        // 1 (value 2) lands at index 0.
        EXPECT_TRUE(map.Shift(c.dx, c.dy));
        EXPECT_EQ(map.PhysicalTiles, c.expected) << c.dx << "," << c.dy;
        // The logical layer moves the same way, so each cell stays ten times its physical value.
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(map.LogicalTiles[i], 10 * c.expected[i]);
    }
}

TEST(TileMap, ShiftBeyondTheSizeIsRefused) {
    // dx must be below the width (3) and dy below the height (2), and neither may be negative. A
    // refused call leaves the cells unchanged and writes exactly one log line.
    for (auto [dx, dy] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {INT32_MAX, 0}}) {
        TTileMap map;
        Fill(map, 3, 2, {1, 2, 3, 4, 5, 6});
        TLogCapture cap;
        EXPECT_FALSE(map.Shift(dx, dy));
        EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Lines()[0].rfind("[TileMapUnit, TTileMap.Shift] Shift out of range: ", 0), 0u);
    }
    TTileMap empty;
    // A 0 x 0 map still accepts a zero shift.
    EXPECT_TRUE(empty.Shift(0, 0));
}

TEST(TileMap, SetSizeDropsEverythingAndZeroesCells) {
    TTileMap map;
    Fill(map, 2, 1, {7, 8});
    map.Author = "a";
    map.MapName = "m";
    map.Game = "g";
    map.ExtraLines->Add("Time=1");
    map.AddLogicalWrap(7, 1);
    ASSERT_TRUE(map.SetSize(3, 2));
    EXPECT_EQ(map.Width, 3);
    EXPECT_EQ(map.Height, 2);
    // SetSize zeroes both layers, restores the Unknown names, and empties the extra lines and
    // wraps.
    EXPECT_EQ(map.PhysicalTiles, std::vector<int32_t>(6, 0));
    EXPECT_EQ(map.LogicalTiles, std::vector<int32_t>(6, 0));
    EXPECT_EQ(map.Author, "Unknown");
    EXPECT_EQ(map.MapName, "Unknown");
    EXPECT_EQ(map.Game, "Unknown");
    EXPECT_EQ(map.ExtraLines->Count(), 0);
    EXPECT_TRUE(map.LogicalWraps.empty());

    // Sizes the engine cannot hold leave an empty map.
    for (auto [w, h] : {std::pair{-1, 2}, {2, -1}, {70000, 1}, {5000, 5000}}) {
        TLogCapture cap;
        // Negative sizes, a width of 70000 and 5000 x 5000 cells are all refused. Each refusal
        // writes one log line and leaves the map 0 x 0 and empty.
        EXPECT_FALSE(map.SetSize(w, h));
        EXPECT_EQ(map.Width, 0);
        EXPECT_EQ(map.Height, 0);
        EXPECT_TRUE(map.PhysicalTiles.empty());
        EXPECT_EQ(cap.Lines().size(), 1u);
    }
}

TEST(TileMap, ResizeKeepsCellsAndRefusesShrinking) {
    TTileMap map;
    Fill(map, 2, 2, {1, 2, 3, 4});
    map.Author = "me";
    map.AddLogicalWrap(1, 9);
    map.ApplyLogicalWraps();
    ASSERT_TRUE(map.Resize(3, 3));
    // The old rows are copied into the top-left corner of the new map. Row 0 becomes 1 2 0, row 1
    // becomes 3 4 0, and the new row is all zeros.
    EXPECT_EQ(map.PhysicalTiles, (std::vector<int32_t>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
    // The logical layer is copied, not recomputed.
    EXPECT_EQ(map.LogicalTiles, (std::vector<int32_t>{9, 2, 0, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(map.Author, "me");
    EXPECT_EQ(map.LogicalWraps.size(), 1u);

    // A width or height below the current one is refused, as are negative and over-large sizes.
    // The map keeps its 3 x 3 cells each time.
    for (auto [w, h] : {std::pair{2, 3}, {3, 2}, {-1, 3}, {70000, 3}}) {
        TLogCapture cap;
        EXPECT_FALSE(map.Resize(w, h));
        EXPECT_EQ(map.Width, 3);
        EXPECT_EQ(map.Height, 3);
        EXPECT_EQ(map.PhysicalTiles.size(), 9u);
        EXPECT_TRUE(cap.Contains("[TileMapUnit, TTileMap.Resize] Cannot resize a map of 3 x 3 to " +
                                 std::to_string(w) + " x " + std::to_string(h)));
    }
}
