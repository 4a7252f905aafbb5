// The level editor's document: placing, the tools, undo and redo, save,
// revert, export and import, without a window.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/TestSupport.h"
#include "editor/EditorTestSupport.h"
#include "editor/LevelEditorUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "levels/LevelSources.h"

namespace {

// The working pack and the archive both come from SmallPack but with different arguments, so
// revert and ChangedFromArchive have something to tell apart. The Editor is declared after the two
// packs, so it is destroyed before them.
class LevelEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Working = SmallPack();
        Archive = SmallPack(30, 7);  // every level differs from the working one
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // editor that did not open.
        ASSERT_TRUE(Editor.Open(*Working, *Archive, error)) << error;
    }

    // The rows of the current level.
    std::string Row(int r) const { return Editor.Edited().Grid[static_cast<size_t>(r)]; }
    // Counts one character over the whole grid of the level being edited. The tests use Count('S')
    // == 1 to show that a second player start never appears.
    int Count(char c) const {
        int n = 0;
        for (const auto& row : Editor.Edited().Grid)
            for (char ch : row) n += ch == c;
        return n;
    }

    std::unique_ptr<TXMapPack> Working, Archive;
    TLevelEditor Editor;
};

// Each case takes a copy of the level first. A refused placement must leave the whole edited level
// equal to that copy, not only the cell it aimed at.
TEST_F(LevelEditorTest, PlacingChangesOneCellAndKeepsOnePlayerStart) {
    struct TCase {
        int Column, Row;
        char Character;
        bool Changes;
        const char* Why;
    };
    // The second case repeats the first on purpose: the cell already holds '@', so Place reports
    // no change. The other refusals are column -1, row 26 (one past a 26-row grid), a character
    // outside the map set and '\0'.
    const TCase cases[] = {
        {5, 5, '@', true, "a rock on a dot"},
        {5, 5, '@', false, "the same character again"},
        {-1, 5, 'X', false, "left of the grid"},
        {5, 26, 'X', false, "below the grid"},
        {6, 6, 'Q', false, "not a map character"},
        {6, 6, '\0', false, "no character"},
    };
    for (const TCase& c : cases) {
        const TEditedLevel before = Editor.Edited();
        EXPECT_EQ(Editor.Place(c.Column, c.Row, c.Character), c.Changes) << c.Why;
        if (c.Changes) EXPECT_EQ(Editor.At(c.Column, c.Row), c.Character) << c.Why;
        else EXPECT_TRUE(Editor.Edited() == before) << c.Why;
    }
    // The start moves: the old cell becomes empty, never a second "S".
    ASSERT_TRUE(Editor.Place(20, 20, 'S'));
    // The start began at (3, 3). Moving it to (20, 20) leaves ' ' behind and one 'S' in the grid.
    int column = -1, row = -1;
    ASSERT_TRUE(Editor.PlayerStart(column, row));
    EXPECT_EQ(column, 20);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(Editor.At(3, 3), ' ');
    EXPECT_EQ(Count('S'), 1);
    // Painting over the start removes it: a level can be without one.
    ASSERT_TRUE(Editor.Place(20, 20, 'X'));
    // With no 'S' left, PlayerStart returns false.
    EXPECT_FALSE(Editor.PlayerStart(column, row));
}

// Rectangle(24, 8, 20, 30) covers columns 20 to 24 and rows 8 to 30, clipped to rows 8 to 25. The
// three probes just outside it show that (19, 8) keeps its dot, (25, 8) keeps the border wall and
// (24, 7) keeps its dot.
TEST_F(LevelEditorTest, RectangleAndFill) {
    // Corners in any order, clipped to the grid.
    ASSERT_TRUE(Editor.Rectangle(24, 8, 20, 30, 'x'));
    for (int r = 8; r < 26; ++r)
        for (int c = 20; c < 25; ++c) ASSERT_EQ(Editor.At(c, r), 'x') << c << "," << r;
    EXPECT_EQ(Editor.At(19, 8), '.');
    EXPECT_EQ(Editor.At(25, 8), 'X');
    EXPECT_EQ(Editor.At(24, 7), '.');
    // A rectangle of starts places one, at the first corner.
    ASSERT_TRUE(Editor.Rectangle(10, 10, 12, 12, 'S'));
    EXPECT_EQ(Count('S'), 1);
    EXPECT_EQ(Editor.At(10, 10), 'S');

    // A wall across the level: the fill stays on its side of it.
    ASSERT_TRUE(Editor.Rectangle(1, 15, 24, 15, 'X'));
    // The wall on row 15 and the 'x' block in columns 20 to 24 bound the flood. It reaches (1, 24)
    // and (19, 20) but not (20, 20) or (1, 14).
    ASSERT_TRUE(Editor.Fill(1, 20, ' '));
    EXPECT_EQ(Editor.At(1, 24), ' ');
    EXPECT_EQ(Editor.At(19, 20), ' ');
    EXPECT_EQ(Editor.At(20, 20), 'x') << "another character stops the fill";
    EXPECT_EQ(Editor.At(1, 14), '.') << "the wall stops the fill";
    EXPECT_EQ(Editor.At(25, 20), 'X');
    EXPECT_FALSE(Editor.Fill(1, 20, ' ')) << "filling with the same character changes nothing";
    // Filling with the start places it on the one cell.
    ASSERT_TRUE(Editor.Fill(2, 20, 'S'));
    EXPECT_EQ(Count('S'), 1);
    EXPECT_EQ(Editor.At(3, 20), ' ');
}

// There are four steps: the rock, the time, the name and the stroke. SelectLevel adds no step of
// its own, but undoing a step made on another level selects that level again.
TEST_F(LevelEditorTest, UndoAndRedoSpanEveryChangeOfTheSession) {
    const TEditedLevel first = Editor.Edited();
    ASSERT_TRUE(Editor.Place(5, 5, '@'));
    ASSERT_TRUE(Editor.SetTime(777));
    Editor.SelectLevel(9);
    const TEditedLevel tenth = Editor.Edited();
    ASSERT_TRUE(Editor.SetStarName("vega"));
    EXPECT_EQ(Editor.Edited().StarName, "VEGA");
    // A stroke of the mouse is one step.
    Editor.BeginGroup();
    for (int c = 2; c < 9; ++c) Editor.Place(c, 20, 'X');
    Editor.EndGroup();
    Editor.SelectLevel(0);

    ASSERT_TRUE(Editor.Undo());  // the stroke
    EXPECT_EQ(Editor.Level(), 9) << "an undone step shows its level";
    EXPECT_EQ(Editor.At(2, 20), '.');
    EXPECT_EQ(Editor.Edited().StarName, "VEGA");
    ASSERT_TRUE(Editor.Undo());  // the name
    EXPECT_TRUE(Editor.Edited() == tenth);
    ASSERT_TRUE(Editor.Undo());  // the time
    EXPECT_EQ(Editor.Level(), 0);
    EXPECT_EQ(Editor.Edited().Time, first.Time);
    ASSERT_TRUE(Editor.Undo());  // the rock
    EXPECT_TRUE(Editor.Edited() == first);
    EXPECT_FALSE(Editor.Undo());
    // With every step undone, Unsaved is false again. The flag follows the position in the
    // history, not whether edits were ever made.
    EXPECT_FALSE(Editor.Unsaved());

    ASSERT_TRUE(Editor.Redo());
    ASSERT_TRUE(Editor.Redo());
    EXPECT_EQ(Editor.At(5, 5), '@');
    EXPECT_EQ(Editor.Edited().Time, 777);
    // A new change ends the redo history.
    ASSERT_TRUE(Editor.Place(6, 6, 'b'));
    EXPECT_FALSE(Editor.Redo());
    EXPECT_TRUE(Editor.Unsaved());

    // Edits the editor refuses add no step.
    const size_t steps = 3;
    for (int32_t time : {0, -5, TLevelEditor::MaxTime + 1}) EXPECT_FALSE(Editor.SetTime(time)) << time;
    for (const char* name : {"", "TWO WORDS", "STAR1", "ABCDEFGHIJKLMNOPQ"}) EXPECT_FALSE(Editor.SetStarName(name)) << name;
    for (size_t i = 0; i < steps; ++i) ASSERT_TRUE(Editor.Undo());
    EXPECT_FALSE(Editor.Undo());
}

TEST_F(LevelEditorTest, SaveWritesAllLevelsWithTheEditedOnesAndRevertTakesTheArchives) {
    Editor.SelectLevel(4);
    ASSERT_TRUE(Editor.Place(7, 7, '2'));
    ASSERT_TRUE(Editor.SetTime(4321));
    ASSERT_TRUE(Editor.SetStarName("MIRA"));
    const std::string file = TestDir() + "saved.mpk";
    // The old file is removed so the load below reads only what this Save wrote.
    std::remove(file.c_str());
    std::string error;
    ASSERT_TRUE(Editor.Save(file, error)) << error;
    EXPECT_FALSE(Editor.Unsaved());
    // No file named with ".new" after the pack name is left behind after a successful save.
    EXPECT_NE(std::ifstream(file + ".new").good(), true) << "the new file was renamed over the pack";

    TXMapPack saved;
    saved.Load(file);
    // All 30 levels are written. Entry 4 is named "05", a two-digit count from one.
    ASSERT_EQ(saved.Entries.size(), 30u);
    EXPECT_EQ(saved.Entries[4].Name, "05");
    for (int n = 0; n < 30; ++n) {
        auto map = saved.GetMap(n);
        auto original = Working->GetMap(n);
        ASSERT_TRUE(map && original);
        int32_t time = 0;
        ASSERT_TRUE(TLevelSession::LevelTime(*map, time));
        // The "MapX" extra line reads "100" in every saved level, edited or not.
        EXPECT_EQ(map->ExtraLines->Values("MapX"), "100");
        if (n == 4) {
            EXPECT_EQ(map->GetTile(7, 7), '2');
            EXPECT_EQ(time, 4321);
            EXPECT_EQ(map->MapName, "MIRA");
        } else {
            EXPECT_EQ(map->PhysicalTiles, original->PhysicalTiles) << n;
            // Unedited levels keep the working pack's tiles, name and time of 1000 + n; level 4
            // carries the three edits.
            EXPECT_EQ(time, 1000 + n);
            EXPECT_EQ(map->MapName, original->MapName);
        }
    }

    // Revert: the archive's level, one step that undo takes back.
    ASSERT_TRUE(Editor.Revert());
    // Revert loads the archive's level 4 into the editor. Level 5 still differs from the archive.
    // Undo brings back the '2' at (7, 7) and clears Unsaved, because the history is at the point
    // where the pack was saved.
    auto archived = Archive->GetMap(4);
    EXPECT_EQ(Editor.Edited().Grid, GridOfMap(*archived));
    EXPECT_FALSE(Editor.ChangedFromArchive(4));
    EXPECT_TRUE(Editor.ChangedFromArchive(5));
    EXPECT_TRUE(Editor.Unsaved());
    ASSERT_TRUE(Editor.Undo());
    EXPECT_EQ(Editor.At(7, 7), '2');
    EXPECT_FALSE(Editor.Unsaved());

    // A pack that cannot be written: a message, and the old file stands.
    const std::string missing = TestDir() + "no-such-folder/saved.mpk";
    // The folder does not exist, so Save fails, and its message must name the folder.
    EXPECT_FALSE(Editor.Save(missing, error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST_F(LevelEditorTest, ExportedLevelImportsAgainAndBadFilesAreRefused) {
    Editor.SelectLevel(2);
    ASSERT_TRUE(Editor.Rectangle(2, 20, 8, 22, '@'));
    ASSERT_TRUE(Editor.SetStarName("ALTAIR"));
    const TEditedLevel exported = Editor.Edited();
    // ExchangeFileName(2) names the exported file. Its first whitespace-separated word must be
    // "MAPT".
    const std::string file = TestDir() + TLevelEditor::ExchangeFileName(2);
    std::string error;
    ASSERT_TRUE(Editor.Export(file, error)) << error;
    std::ifstream in(file);
    std::string magic;
    in >> magic;
    EXPECT_EQ(magic, "MAPT");

    Editor.SelectLevel(7);
    // Importing into level 7 replaces the whole level, star name included, as one step. Undo shows
    // level 7 again with its old name.
    ASSERT_TRUE(Editor.Import(file, error)) << error;
    EXPECT_TRUE(Editor.Edited() == exported);
    ASSERT_TRUE(Editor.Undo());
    EXPECT_EQ(Editor.Level(), 7);
    EXPECT_NE(Editor.Edited().StarName, "ALTAIR");

    struct TCase {
        const char* Name;
        std::string Text;
        const char* Says;
    };
    // The "small" text declares 3 by 2, which Import must report as "3 x 2". The "foreign" text is
    // 26 by 26 with row 5 all 'Q', a character outside the map set.
    std::string small = "MAPT\nWI3\nHE2\nMPXXX\nMPXSX\n";
    std::string foreign = "MAPT\nWI26\nHE26\n";
    for (int r = 0; r < 26; ++r) foreign += "MP" + std::string(26, r == 5 ? 'Q' : 'X') + "\n";
    const TCase cases[] = {
        {"missing.mapt", "", "missing.mapt"},
        {"notamap.mapt", "hello, world\n", "Not an XMAP file"},
        {"small.mapt", small, "3 x 2"},
        {"foreign.mapt", foreign, "not a map character"},
    };
    for (const TCase& c : cases) {
        const std::string path = TestDir() + c.Name;
        // missing.mapt has no text, so no file is written and Import must name the path it could
        // not read.
        if (!c.Text.empty()) std::ofstream(path) << c.Text;
        const TEditedLevel before = Editor.Edited();
        error.clear();
        EXPECT_FALSE(Editor.Import(path, error)) << c.Name;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Name << ": " << error;
        // Every refused import leaves the edited level unchanged.
        EXPECT_TRUE(Editor.Edited() == before) << c.Name;
    }
}

// A working pack of 29 levels is refused with a message naming level 30. The editor then stays
// unopened, and Place and Undo both return false.
TEST(LevelEditorOpen, RefusesPacksWithoutEveryLevel) {
    auto full = SmallPack();
    auto short_ = SmallPack(29);
    TLevelEditor editor;
    std::string error;
    EXPECT_FALSE(editor.Open(*short_, *full, error));
    EXPECT_NE(error.find("level 30"), std::string::npos) << error;
    EXPECT_FALSE(editor.Opened());
    EXPECT_FALSE(editor.Place(3, 3, 'X'));
    EXPECT_FALSE(editor.Undo());
}

}  // namespace
