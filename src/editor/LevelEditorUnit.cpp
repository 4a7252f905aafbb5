/*
 * Holds the editor's document: 30 edited levels checked against the palette, an undo history that
 * spans every level, and the files it writes. Open reads both packs into TEditedLevel copies.
 * Every edit builds a changed copy of the current level and passes it to Change, which records or
 * extends an undo step and clears the redo list. LevelMap rebuilds a playable map from a level's
 * base map and its edited parts; Save, Export and Import go through it or through ReadLevel.
 */
#include "editor/LevelEditorUnit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/Exceptions.h"
#include "core/FileLayer.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "game/KVLLevelSessionUnit.h"
#include "levels/LevelSources.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapPackWriterUnit.h"
#include "maps/XMapUnit.h"

// The position of an entry in this array is its palette index, which is what PaletteIndex returns
// and what the screen picks by.
const std::array<TPaletteEntry, 14> EditorPalette = {{
    {' ', "Empty"},
    {'.', "Dot"},
    {'X', "Wall"},
    {'x', "Breakable wall"},
    {'@', "Rock"},
    {'B', "Bomb"},
    {'S', "Player start"},
    {'1', "Trigon"},
    {'2', "Circsaw"},
    {'3', "Conenab"},
    {'b', "Bomb supply"},
    {'+', "Extra life"},
    {'=', "Energy"},
    {'%', "Explosion"},
}};

// The linear search over the 14 entries also serves as the test of whether a character is allowed
// at all: every read and edit rejects an index of -1.
int32_t PaletteIndex(char character) {
    for (size_t i = 0; i < EditorPalette.size(); ++i)
        if (EditorPalette[i].Character == character) return static_cast<int32_t>(i);
    return -1;
}

namespace {

constexpr char PlayerChar = 'S';

// The edited parts of a map; false with a message when it is not a level
// the editor can hold.
bool ReadLevel(const TXMap& map, const std::string& label, TEditedLevel& level, std::string& error) {
    if (map.Width != LevelSize || map.Height != LevelSize) {
        error = label + " is " + std::to_string(map.Width) + " x " + std::to_string(map.Height) + " cells, not 26 x 26";
        return false;
    }
    // LevelTime writes its own message into error when the map has no usable "Time" line.
    if (!TLevelSession::LevelTime(map, level.Time, error)) return false;
    level.Grid = GridOfMap(map);
    for (int32_t r = 0; r < LevelSize; ++r)
        for (int32_t c = 0; c < LevelSize; ++c)
            if (PaletteIndex(level.Grid[static_cast<size_t>(r)][static_cast<size_t>(c)]) < 0) {
                error = label + " holds a character that is not a map character at (" + std::to_string(c) + ", " +
                        std::to_string(r) + ")";
                return false;
            }
    level.StarName = map.MapName;
    return true;
}

std::string LevelLabel(int32_t level) { return "level " + std::to_string(level + 1); }

}  // namespace

TLevelEditor::TLevelEditor() = default;
TLevelEditor::~TLevelEditor() = default;

// Levels are read into locals, and the members change only after all 30 read, so a failure leaves
// the editor as it was.
bool TLevelEditor::Open(TXMapPack& working, TXMapPack& archive, std::string& error) {
    std::vector<TEditedLevel> current, original;
    std::vector<std::unique_ptr<TXMap>> maps;
    for (int32_t i = 0; i < Levels; ++i) {
        std::unique_ptr<TXMap> mine, theirs;
        try {
            mine = working.GetMap(i);
            theirs = archive.GetMap(i);
        } catch (const std::exception& e) {
            error = LevelLabel(i) + " does not read: " + e.what();
            return false;
        }
        if (!mine || !theirs) {
            error = "The map pack has no " + LevelLabel(i);
            return false;
        }
        TEditedLevel a, b;
        // The archive's level is read only when the working one is valid, so error holds the first
        // failure.
        if (!ReadLevel(*mine, LevelLabel(i), a, error) || !ReadLevel(*theirs, LevelLabel(i) + " of the archive", b, error))
            return false;
        current.push_back(std::move(a));
        original.push_back(std::move(b));
        // Only the working pack's maps are kept, as the source of each level's texts and extra
        // lines.
        maps.push_back(std::move(mine));
    }
    Current = std::move(current);
    Archive = std::move(original);
    // Saved starts equal to Current, so a freshly opened editor has no unsaved changes.
    Saved = Current;
    BaseMaps = std::move(maps);
    UndoSteps.clear();
    RedoSteps.clear();
    LevelIndex = 0;
    return true;
}

void TLevelEditor::SelectLevel(int32_t level) {
    // A level outside 0 .. Levels-1 is ignored and the current level stays.
    if (level >= 0 && level < Levels) LevelIndex = level;
}

char TLevelEditor::At(int32_t column, int32_t row) const {
    if (!Opened() || !Inside(column, row)) return '\0';
    return Edited().Grid[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// The scan is row by row from the top-left corner, so the first "S" found is reported.
bool TLevelEditor::PlayerStart(int32_t& column, int32_t& row) const {
    for (int32_t r = 0; r < Size; ++r)
        for (int32_t c = 0; c < Size; ++c)
            if (At(c, r) == PlayerChar) {
                column = c;
                row = r;
                return true;
            }
    return false;
}

bool TLevelEditor::Place(int32_t column, int32_t row, char character) {
    return Rectangle(column, row, column, row, character);
}

bool TLevelEditor::Rectangle(int32_t column0, int32_t row0, int32_t column1, int32_t row1, char character) {
    // Only the first corner must be inside the grid; the second is clamped. For (24, 24) to (30,
    // -2) the second becomes (25, 0), which fills rows 0-24 of columns 24-25.
    if (!Opened() || PaletteIndex(character) < 0 || !Inside(column0, row0)) return false;
    TEditedLevel after = Edited();
    if (character == PlayerChar) {
        // One start: the old one becomes empty, the new one goes to the first corner.
        for (auto& line : after.Grid) std::replace(line.begin(), line.end(), PlayerChar, ' ');
        after.Grid[static_cast<size_t>(row0)][static_cast<size_t>(column0)] = PlayerChar;
        return Change(after);
    }
    column1 = std::clamp(column1, 0, Size - 1);
    row1 = std::clamp(row1, 0, Size - 1);
    for (int32_t r = std::min(row0, row1); r <= std::max(row0, row1); ++r)
        for (int32_t c = std::min(column0, column1); c <= std::max(column0, column1); ++c)
            after.Grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = character;
    return Change(after);
}

bool TLevelEditor::Fill(int32_t column, int32_t row, char character) {
    if (!Opened() || PaletteIndex(character) < 0 || !Inside(column, row)) return false;
    if (character == PlayerChar) return Place(column, row, character);
    TEditedLevel after = Edited();
    const char from = At(column, row);
    // Without this return, filled cells would still equal from and the loop would never end.
    if (from == character) return false;
    // A cell is changed when it is pushed, so it no longer matches from and each cell is pushed at
    // most once.
    std::vector<std::pair<int32_t, int32_t>> todo{{column, row}};
    after.Grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = character;
    while (!todo.empty()) {
        const auto [c, r] = todo.back();
        todo.pop_back();
        const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : steps) {
            const int32_t nc = c + d[0], nr = r + d[1];
            if (!Inside(nc, nr)) continue;
            char& cell = after.Grid[static_cast<size_t>(nr)][static_cast<size_t>(nc)];
            if (cell != from) continue;
            cell = character;
            todo.push_back({nc, nr});
        }
    }
    return Change(after);
}

bool TLevelEditor::SetTime(int32_t time) {
    if (!Opened() || time < MinTime || time > MaxTime) return false;
    TEditedLevel after = Edited();
    after.Time = time;
    return Change(after);
}

bool TLevelEditor::SetStarName(const std::string& name) {
    // The length is checked before raising, which keeps the length unchanged, and any character
    // that is not a letter rejects the whole name: "Vega" becomes "VEGA", while "Vega 2" changes
    // nothing.
    if (!Opened() || name.empty() || name.size() > MaxStarName) return false;
    std::string upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return false;
    }
    TEditedLevel after = Edited();
    after.StarName = upper;
    return Change(after);
}

void TLevelEditor::BeginGroup() {
    Grouping = true;
    // With GroupHasStep false, the group's first change pushes a new step and the later ones
    // extend it.
    GroupHasStep = false;
}

void TLevelEditor::EndGroup() {
    Grouping = false;
    GroupHasStep = false;
}

bool TLevelEditor::Change(const TEditedLevel& after) {
    TEditedLevel& level = Current[static_cast<size_t>(LevelIndex)];
    if (after == level) return false;
    // Extending keeps the first edit's Before and replaces After. The level test starts a new step
    // when the level changed mid-group.
    if (Grouping && GroupHasStep && !UndoSteps.empty() && UndoSteps.back().Level == LevelIndex) {
        UndoSteps.back().After = after;
    } else {
        UndoSteps.push_back(TStep{LevelIndex, level, after});
        GroupHasStep = Grouping;
    }
    // Any new change drops every step that could have been redone.
    RedoSteps.clear();
    level = after;
    return true;
}

void TLevelEditor::Apply(const TEditedLevel& level, int32_t index) {
    // Apply switches to the step's level so its change is visible, and records nothing in the
    // history.
    LevelIndex = index;
    Current[static_cast<size_t>(index)] = level;
}

bool TLevelEditor::Undo() {
    if (UndoSteps.empty()) return false;
    // Closing the group keeps the next edit of an open stroke from overwriting the After of
    // whatever step is now last.
    EndGroup();
    TStep step = std::move(UndoSteps.back());
    UndoSteps.pop_back();
    Apply(step.Before, step.Level);
    RedoSteps.push_back(std::move(step));
    return true;
}

bool TLevelEditor::Redo() {
    if (RedoSteps.empty()) return false;
    EndGroup();
    TStep step = std::move(RedoSteps.back());
    RedoSteps.pop_back();
    Apply(step.After, step.Level);
    UndoSteps.push_back(std::move(step));
    return true;
}

bool TLevelEditor::Revert() {
    if (!Opened()) return false;
    // Going through Change makes the revert undoable, and it adds no step when the level already
    // equals the archive's.
    return Change(Archive[static_cast<size_t>(LevelIndex)]);
}

bool TLevelEditor::ChangedFromArchive(int32_t level) const {
    return Opened() && level >= 0 && level < Levels && Current[static_cast<size_t>(level)] != Archive[static_cast<size_t>(level)];
}

// The whole set of levels is compared, so undoing back to the saved state counts as saved again.
bool TLevelEditor::Unsaved() const { return Current != Saved; }

std::unique_ptr<TXMap> TLevelEditor::LevelMap(int32_t level) const {
    if (!Opened() || level < 0 || level >= Levels) return nullptr;
    const TXMap& base = *BaseMaps[static_cast<size_t>(level)];
    const TEditedLevel& edited = Current[static_cast<size_t>(level)];
    auto map = std::make_unique<TXMap>();
    map->SetSize(Size, Size);
    for (int32_t r = 0; r < Size; ++r)
        for (int32_t c = 0; c < Size; ++c)
            map->PhysicalTiles[static_cast<size_t>(r * Size + c)] =
                static_cast<unsigned char>(edited.Grid[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    map->ApplyLogicalWraps();
    map->Author = base.Author;
    map->Game = base.Game;
    map->MapName = edited.StarName;
    // The base's extra lines are copied first, and then the edited time overwrites "Time".
    if (base.ExtraLines) map->ExtraLines->Assign(*base.ExtraLines);
    map->ExtraLines->SetValue("Time", std::to_string(edited.Time));
    return map;
}

std::function<void(const std::string& fileName)> TLevelEditor::AfterSave;

bool TLevelEditor::Save(const std::string& fileName, std::string& error) {
    if (!Opened()) {
        error = "No levels to save";
        return false;
    }
    const std::string temporary = fileName + ".new";
    try {
        // The whole pack is built in memory first, so a level that fails to write leaves every
        // file untouched.
        TMemoryStream out;
        {
            TXMapPackWriter pack(out);
            for (int32_t i = 0; i < Levels; ++i) {
                TMemoryStream mapData;
                if (!LevelMap(i)->Save(mapData, 'B')) throw EWriteError(LevelLabel(i) + " cannot be written as a map");
                char name[16];
                // The entries are named "01" for i = 0 through "30" for i = 29.
                std::snprintf(name, sizeof name, "%02d", i + 1);
                pack.AddMap(name, mapData.AsString());
            }
            pack.Finish();
        }
        {
            // The inner block closes the file before the rename.
            std::unique_ptr<TStream> file = FileLayer().Open(temporary, TFileMode::Create);
            out.SetPosition(0);
            file->CopyFrom(out, out.Size());
            file->Flush();
        }
        FileLayer().Rename(temporary, fileName);
    } catch (const std::exception& e) {
        // Only the temporary file is removed; fileName keeps its old contents.
        FileLayer().Remove(temporary);
        error = "Cannot save " + fileName + ": " + e.what();
        return false;
    }
    // Saved moves only after the rename succeeded, so a failed save still counts as unsaved.
    Saved = Current;
    if (AfterSave) AfterSave(fileName);
    return true;
}

bool TLevelEditor::Export(const std::string& fileName, std::string& error) const {
    if (!Opened()) {
        error = "No level to export";
        return false;
    }
    try {
        TMemoryStream out;
        // Save writes format 'B' and export writes 'T', the text map.
        if (!LevelMap(LevelIndex)->Save(out, 'T')) throw EWriteError("the level does not fit a text map");
        std::unique_ptr<TStream> file = FileLayer().Open(fileName, TFileMode::Create);
        out.SetPosition(0);
        file->CopyFrom(out, out.Size());
        file->Flush();
    } catch (const std::exception& e) {
        error = "Cannot export to " + fileName + ": " + e.what();
        return false;
    }
    return true;
}

bool TLevelEditor::Import(const std::string& fileName, std::string& error) {
    if (!Opened()) {
        error = "No level to import into";
        return false;
    }
    TXMap map;
    try {
        std::unique_ptr<TStream> file = FileLayer().Open(fileName, TFileMode::OpenRead);
        map.Load(*file);
    } catch (const std::exception& e) {
        error = "Cannot import " + fileName + ": " + e.what();
        return false;
    }
    if (map.Status != "OK") {
        error = "Cannot import " + fileName + ": " + map.Status;
        return false;
    }
    // The file's time and star name are taken when usable, else the
    // level's stay.
    const TEditedLevel& level = Edited();
    int32_t time = 0;
    std::string ignored;
    // A missing or out-of-range time falls back to the level's own and is written into the map, so
    // ReadLevel's "Time" check then passes.
    if (!TLevelSession::LevelTime(map, time, ignored) || time < MinTime || time > MaxTime) {
        time = level.Time;
        map.ExtraLines->SetValue("Time", std::to_string(time));
    }
    TEditedLevel read;
    if (!ReadLevel(map, fileName, read, error)) {
        error = "Cannot import " + error;
        return false;
    }
    read.Time = time;
    std::string name = read.StarName;
    // The name follows the rules of SetStarName, but an unusable name falls back to the level's
    // current one instead of failing the import.
    bool letters = !name.empty() && name.size() <= MaxStarName;
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        letters = letters && c >= 'A' && c <= 'Z';
    }
    read.StarName = letters ? name : level.StarName;
    // An import identical to the level returns true without adding a step.
    Change(read);
    return true;
}

std::string TLevelEditor::ExchangeFileName(int32_t level) {
    char name[32];
    // Level 0 gives "Quillmoor-01.mapt", and the 32-byte buffer holds any two-digit level.
    std::snprintf(name, sizeof name, "Quillmoor-%02d.mapt", level + 1);
    return name;
}
