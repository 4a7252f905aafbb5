#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "levels/LevelRules.h"

class TXMap;
class TXMapPack;

// One character the level editor's palette offers: the map character and
// what it stands for.
struct TPaletteEntry {
    char Character;
    const char* Name;
};
// Every map character a level may hold (LevelAlphabet), in palette order.
extern const std::array<TPaletteEntry, 14> EditorPalette;
// The palette index of a character, -1 when it is not a map character.
int32_t PaletteIndex(char character);

// What the editor changes in a level: its 26 x 26 cells, its time and the
// name of its star.
struct TEditedLevel {
    TLevelGrid Grid;  // 26 rows of 26 characters, row 0 at the top
    int32_t Time = 0;
    std::string StarName;

    bool operator==(const TEditedLevel& other) const {
        return Grid == other.Grid && Time == other.Time && StarName == other.StarName;
    }
    bool operator!=(const TEditedLevel& other) const { return !(*this == other); }
};

// The level editor's document, without a window: the 30 levels of the game,
// each edit an undoable step, and the files it reads and writes.
//
// The levels come from two packs: the working pack (what the game plays
// now: a "Quillmoor.mpk" laid loose in the current directory, or the
// archive's) and the archive's pack, which "Revert level" goes back to.
// Every change (a cell, a rectangle, a fill, the time, the star name, a
// revert, an import) is one step of the undo history, which spans every
// level of the session; a step undone or redone shows its level again.
class TLevelEditor : public TObject {
public:
    static constexpr int32_t Levels = LevelCount;
    static constexpr int32_t Size = LevelSize;
    static constexpr int32_t MinTime = 1;
    static constexpr int32_t MaxTime = 99999;
    static constexpr size_t MaxStarName = 16;

    TLevelEditor();
    ~TLevelEditor() override;

    // Takes the 30 levels of both packs (entries in level order). False with
    // a message when a pack lacks a level or a level is not 26 x 26 with a
    // "Time" line; the editor is then left empty.
    bool Open(TXMapPack& working, TXMapPack& archive, std::string& error);
    bool Opened() const { return !Current.empty(); }

    // The level being edited (0-based) and its contents.
    int32_t Level() const { return LevelIndex; }
    void SelectLevel(int32_t level);
    const TEditedLevel& Edited() const { return Current[static_cast<size_t>(LevelIndex)]; }
    const TEditedLevel& Edited(int32_t level) const { return Current[static_cast<size_t>(level)]; }
    // The character at (column, row); '\0' outside the grid.
    char At(int32_t column, int32_t row) const;
    static bool Inside(int32_t column, int32_t row) {
        return column >= 0 && column < Size && row >= 0 && row < Size;
    }
    // The player start (the "S" cell); false when the level has none.
    bool PlayerStart(int32_t& column, int32_t& row) const;

    // Edits of the current level. Each answers whether the level changed
    // (an edit that changes nothing adds no step; a character that is not a
    // map character or a cell outside the grid changes nothing). The player
    // start is unique: placing "S" moves it there.
    bool Place(int32_t column, int32_t row, char character);
    // Every cell of the rectangle between the two corners (in any order),
    // clipped to the grid; with the player start, only the first corner.
    bool Rectangle(int32_t column0, int32_t row0, int32_t column1, int32_t row1, char character);
    // The cell and every cell of the same character joined to it through
    // the four sides; with the player start, only the cell.
    bool Fill(int32_t column, int32_t row, char character);
    // MinTime .. MaxTime.
    bool SetTime(int32_t time);
    // Upper-case letters A-Z, 1 .. MaxStarName of them (lower case is raised).
    bool SetStarName(const std::string& name);

    // Edits between BeginGroup and EndGroup make one step (a stroke of the
    // mouse). Groups do not nest.
    void BeginGroup();
    void EndGroup();

    bool CanUndo() const { return !UndoSteps.empty(); }
    bool CanRedo() const { return !RedoSteps.empty(); }
    // Takes back the last step (or redoes the last step taken back) and
    // shows its level; false when there is none.
    bool Undo();
    bool Redo();

    // The current level as the archive has it again (one step).
    bool Revert();
    // Whether the level differs from the archive's.
    bool ChangedFromArchive(int32_t level) const;
    // Whether anything changed since the levels were opened or last saved.
    bool Unsaved() const;

    // The level as a map the game plays: the archive's texts and extra
    // lines with the edited cells, star name and "Time".
    std::unique_ptr<TXMap> LevelMap(int32_t level) const;

    // Writes all 30 levels as a map pack to fileName (the level n entry
    // named "01" for level 0 ...), safely: a new file beside it, put on the
    // disk, then renamed over it. False with a message when it cannot be
    // written (the old file is then left as it was).
    bool Save(const std::string& fileName, std::string& error);
    // Called with the file's name after Save wrote it (the browser build
    // keeps the file in the page's storage then).
    static std::function<void(const std::string& fileName)> AfterSave;

    // The current level as a text map (MAPT) that xmap and the data builder
    // read; false with a message when it cannot be written.
    bool Export(const std::string& fileName, std::string& error) const;
    // Replaces the current level with a text or binary map read from the
    // file (one step): it must be 26 x 26 with map characters only; its
    // "Time" line and name are taken when usable. False with a message
    // otherwise, the level unchanged.
    bool Import(const std::string& fileName, std::string& error);

    // The file name Export and Import use for level n (0-based) in the
    // current directory: "Quillmoor-01.mapt" for level 0.
    static std::string ExchangeFileName(int32_t level);

private:
    struct TStep {
        int32_t Level = 0;
        TEditedLevel Before, After;
    };

    // Replaces the current level, recording the step (or extending the
    // open group); false when nothing changed.
    bool Change(const TEditedLevel& after);
    void Apply(const TEditedLevel& level, int32_t index);

    std::vector<TEditedLevel> Current, Archive, Saved;
    std::vector<std::unique_ptr<TXMap>> BaseMaps;  // texts and extra lines of each level
    std::vector<TStep> UndoSteps, RedoSteps;
    int32_t LevelIndex = 0;
    bool Grouping = false;
    bool GroupHasStep = false;
};
