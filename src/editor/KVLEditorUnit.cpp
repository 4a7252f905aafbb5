/*
 * Runs an interactive level editor one frame per Step call. The constructor opens the levels into
 * Document, using the loose working pack or falling back to the archive's. Each frame then turns
 * mouse and keys into Document edits and draws the grid, side panel, help lines and any modal box.
 * Mode decides which key handler runs, and Pressed consumes each tap so a key acts once. A
 * background Check hands over verdicts that Step collects every frame. A Runner, either a test
 * play or a watched solution, takes over Step until it ends, and then the editor's input state is
 * reset. Save writes the pack and has the stream opener forget its cached copy.
 */
#include "editor/KVLEditorUnit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/NormalFontUnit.h"
#include "graphics/QVFonts.h"
#include "levels/LevelSolver.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "platform/PlatformUnit.h"
#include "platform/QV_SDL.h"
#include "screens/KVLPlay1MapUnit.h"
#include "screens/KVLReplayWatchUnit.h"
#include "screens/MessageBoxUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/QVStream.h"

namespace {

const char* const Tag = "KVLEditorUnit, TKVLEditor";

constexpr int32_t GridPixels = TLevelEditor::Size * TKVLEditor::CellPixels;  // 416
// The panel runs from PanelX to 4 pixels short of the 640-pixel screen edge.
constexpr int32_t PanelWidth = 640 - 4 - TKVLEditor::PanelX;
constexpr int32_t PanelCentre = TKVLEditor::PanelX + PanelWidth / 2;
constexpr int32_t Line = 16;        // the built-in font's line
constexpr int32_t HelpY = 432;      // three help lines to the bottom
// VerdictY and StatusY leave room for up to four verdict lines (334 to 382) above two status lines
// (398 and 414), both above the help separator at 429.
constexpr int32_t VerdictY = 334;
constexpr int32_t StatusY = 398;
constexpr int32_t RepeatDelay = 18, RepeatEvery = 4;  // frames, for held arrows

// The picture name of a map character in the game's image list (the empty
// cell has none).
std::string PictureName(char c) {
    if (c == '%') return "Explosion";
    if (c == ' ') return "";
    return std::string(1, c);
}

// The first frame of a picture at half size on black: each pixel the mean
// of four, a colour-keyed pixel counted as black.
std::unique_ptr<TImage> HalfSize(const TImage* source) {
    // Each cell is CellPixels square. The source is sampled over at most 2*CellPixels in each
    // direction, so every written pixel lands inside the cell.
    auto half = std::make_unique<TImage>(TKVLEditor::CellPixels, TKVLEditor::CellPixels);
    // The cell is filled black first, so a missing picture, or one smaller than two cells, leaves
    // black where nothing is written.
    half->FillRect(0, 0, TKVLEditor::CellPixels, TKVLEditor::CellPixels, 0, 0, 0);
    if (!source || !source->HasPixels()) return half;
    // A multi-frame picture is a horizontal strip, so only the first frame's width is sampled.
    const int32_t frameWidth = source->FrameCount > 1 ? source->Width() / source->FrameCount : source->Width();
    const int32_t w = std::min(frameWidth, 2 * TKVLEditor::CellPixels);
    const int32_t h = std::min(source->Height(), 2 * TKVLEditor::CellPixels);
    // The loops require x+1 and y+1 to be inside the area, so an odd last row or column of the
    // source is dropped.
    for (int32_t y = 0; y + 1 < h; y += 2)
        for (int32_t x = 0; x + 1 < w; x += 2) {
            uint32_t r = 0, g = 0, b = 0;
            for (int32_t dy = 0; dy < 2; ++dy)
                for (int32_t dx = 0; dx < 2; ++dx) {
                    uint32_t p = source->GetPixel(x + dx, y + dy);
                    uint32_t a = 255;
                    if (source->HasAlpha()) a = p >> 24;
                    else if (source->HasColorKey() && (p & PixelRGBMask) == (source->ColorKey() & PixelRGBMask)) a = 0;
                    // Each channel is weighted by its coverage before the four samples are
                    // averaged. For example, one opaque white pixel among three keyed ones gives
                    // 255/4 = 63 per channel.
                    r += ((p >> 16) & 255) * a / 255;
                    g += ((p >> 8) & 255) * a / 255;
                    b += (p & 255) * a / 255;
                }
            half->PutPixelRGB(x / 2, y / 2, static_cast<int32_t>(r / 4), static_cast<int32_t>(g / 4),
                              static_cast<int32_t>(b / 4));
        }
    return half;
}

// A one-pixel outline whose outer size is w by h. The four fills overlap only at the corners.
void Frame(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    QV_SDL::FillRect(x, y, w, 1, r, g, b);
    QV_SDL::FillRect(x, y + h - 1, w, 1, r, g, b);
    QV_SDL::FillRect(x, y, 1, h, r, g, b);
    QV_SDL::FillRect(x + w - 1, y, 1, h, r, g, b);
}

// Text cut into lines of at most width characters at blanks.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(i, end - i);
        // A word that would push a non-empty line past width closes that line. For example, "abc
        // defgh" at width 5 gives "abc" and "defgh".
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // A word longer than width is cut into width-sized pieces. "abcdefghij" at width 4 gives
        // "abcd" and "efgh", and "ij" stays open for the next word.
        while (line.size() > width) {
            lines.push_back(line.substr(0, width));
            line.erase(0, width);
        }
        i = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

const char* ToolName(TEditorTool tool) {
    switch (tool) {
        case TEditorTool::Pen: return "Pen";
        case TEditorTool::Rectangle: return "Rectangle";
        case TEditorTool::Fill: return "Fill";
    }
    // Reached only for a value outside the three named tools.
    return "";
}

std::string TwoDigits(int32_t n) {
    char text[16];
    // Pads to at least two digits, so 7 becomes "07". Values of 100 or more print in full.
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

}  // namespace

TKVLEditor::TKVLEditor(int32_t level) {
    White = LoadNormalFont(255, 255, 255);
    Blue = LoadNormalFont(96, 150, 230);
    Grey = LoadNormalFont(150, 160, 185);
    Red = LoadNormalFont(232, 90, 90);
    Gold = LoadNormalFont(240, 210, 110);
    MakePictures();
    std::string problem;
    try {
        // The archive's levels, for "Revert level" (without an archive, the
        // levels as the stream opener finds them).
        TXMapPack archive;
        // The archive comes from the volume manager when it holds the pack, and otherwise by name
        // through Load.
        std::unique_ptr<TMemoryStream> archived =
            VolumeManager && VolumeManager->IsExists(PackFileName) ? VolumeManager->Open(PackFileName) : nullptr;
        if (archived) archive.Load(*archived);
        else archive.Load(std::string(PackFileName));
        // The levels the game plays now: a pack laid loose in the current
        // directory, else the archive's. A loose pack the editor cannot
        // use is left as it is and the archive's levels are edited.
        TXMapPack working;
        try {
            working.Load(std::string(PackFileName));
            if (!Document.Open(working, archive, problem)) throw EReadError(problem);
        } catch (const std::exception& e) {
            // Without a volume archive the error goes to the outer handler, which sets OpenError.
            // Otherwise the archive is opened as both the working and the reference levels.
            if (!archived) throw;
            problem = e.what();
            // If even this fails, OpenError carries the reason into the outer handler, which
            // prefixes it.
            if (!Document.Open(archive, archive, OpenError)) throw EReadError(OpenError);
            Status = std::string(PackFileName) + " here cannot be used (" + problem + "): the archive's levels are open";
            LogWarning(Status, Tag);
        }
    } catch (const std::exception& e) {
        // A non-empty OpenError switches Input and Draw to a single message box that only Escape
        // or Return leaves.
        OpenError = std::string("The levels cannot be read: ") + e.what();
        LogError(OpenError, Tag);
    }
    // The requested level is clamped into range even when opening failed.
    Document.SelectLevel(std::clamp(level, 0, TLevelEditor::Levels - 1));
    Platform().ShowPointer(true);
    TypedChars.Clear();
    // Only set when the fallback warning has not already filled Status.
    if (Status.empty()) Status = "Level " + std::to_string(Document.Level() + 1) + " opened";
}

TKVLEditor::~TKVLEditor() {
    // The check thread is stopped before the runner and the pointer are released.
    Check.Stop();
    Runner.reset();
    Platform().ShowPointer(false);
    QV_SDL::ClearScreen(0, 0, 0);
}

void TKVLEditor::MakePictures() {
    Pictures = std::make_unique<TImageCollection>();
    try {
        Pictures->LoadFromIniFile("Quillmoor.ini", "GFXList");
    } catch (const std::exception& e) {
        LogError(std::string("The editor's pictures cannot be read: ") + e.what(), Tag);
    }
    // Small is kept parallel to EditorPalette, so a palette index also selects that entry's
    // half-size picture.
    for (size_t i = 0; i < EditorPalette.size(); ++i) {
        const std::string name = PictureName(EditorPalette[i].Character);
        const int32_t index = name.empty() ? -1 : Pictures->IndexOf(name);
        Small[i] = HalfSize(index >= 0 ? Pictures->GetImage(index) : nullptr);
    }
}

bool TKVLEditor::CellAt(int32_t x, int32_t y, int32_t& column, int32_t& row) {
    // Outside the Size by Size grid it returns false and leaves column and row unchanged.
    if (x < GridX || y < GridY || x >= GridX + GridPixels || y >= GridY + GridPixels) return false;
    column = (x - GridX) / CellPixels;
    row = (y - GridY) / CellPixels;
    return true;
}

int32_t TKVLEditor::PaletteAt(int32_t x, int32_t y) {
    // Palette entries are rows of PaletteRow pixels starting at PaletteY. It returns -1 outside
    // the panel, above the palette, or below the last entry.
    if (x < PanelX || x >= PanelX + PanelWidth || y < PaletteY) return -1;
    const int32_t i = (y - PaletteY) / PaletteRow;
    return i < static_cast<int32_t>(EditorPalette.size()) ? i : -1;
}

int32_t TKVLEditor::Step() {
    // While a runner exists, it alone handles the frame. Step returns Running until the runner
    // finishes.
    if (Runner) {
        if (Runner->Step() == Running) return Running;
        // Back where the editor was.
        Runner.reset();
        Platform().ShowPointer(true);
        // Keys still held from the play are released, and typed characters dropped, so they do not
        // act as editor commands.
        QV_SDL::ReleaseKeys();
        TypedChars.Clear();
        LeftWasDown = RightWasDown = false;
        Status = "Back in the editor";
        LogStatus("Back in the editor on level " + std::to_string(Document.Level() + 1), Tag);
        return Running;
    }
    ++Frames;
    TCheckVerdict verdict;
    // Verdicts from the check thread are polled once per frame. HasVerdict stays set until a new
    // check starts.
    if (Check.TakeVerdict(verdict)) {
        Verdict = std::move(verdict);
        HasVerdict = true;
        LogStatus("Check of level " + std::to_string(CheckedLevel + 1) + ": " + Verdict.Text, Tag);
        Status = "Check of level " + std::to_string(CheckedLevel + 1) + " done";
    }
    Input();
    // Drawing is skipped so the runner draws on the screen StartRunner cleared.
    if (Runner) return Running;  // test play starts with the next frame
    Draw();
    QV_SDL::Flip();
    QV_SDL::PollEvents();
    return Leave ? ResultLeft : Running;
}

bool TKVLEditor::Pressed(int32_t key) {
    if (key < 0 || key >= KeyTableSize) return false;
    const bool tapped = KeyTapped[key];
    // Reading a tap clears it, so a second Pressed call for the same key in the same frame returns
    // false.
    KeyTapped[key] = false;
    return tapped;
}

bool TKVLEditor::Repeated(int32_t key) {
    const int32_t keys[4] = {kcLeft, kcRight, kcUp, kcDown};
    int32_t slot = 0;
    while (slot < 3 && keys[slot] != key) ++slot;
    if (Pressed(key)) {
        // A fresh tap acts at once and restarts the hold count at 1.
        HeldFrames[slot] = 1;
        return true;
    }
    if (!KeyDown[key]) {
        HeldFrames[slot] = 0;
        return false;
    }
    const int32_t held = ++HeldFrames[slot];
    // While the key stays down the count rises each frame. Repeats fire at counts 22, 26, 30 and
    // so on: past RepeatDelay and then every RepeatEvery frames.
    return held > RepeatDelay && (held - RepeatDelay) % RepeatEvery == 0;
}

void TKVLEditor::Input() {
    // After a failed open, only leaving is possible.
    if (!OpenError.empty()) {
        if (Pressed(kcEscape) || Pressed(kcReturn)) Leave = true;
        return;
    }
    switch (Mode) {
        case TMode::Editing:
            MouseInput();
            EditingKeys();
            break;
        case TMode::Name:
        case TMode::Time: TypingKeys(); break;
        case TMode::ConfirmLeave: ConfirmKeys(); break;
    }
}

void TKVLEditor::UseTool(int32_t column, int32_t row) {
    const char c = EditorPalette[static_cast<size_t>(Selected)].Character;
    switch (Tool) {
        case TEditorTool::Pen: Document.Place(column, row, c); break;
        case TEditorTool::Fill: Document.Fill(column, row, c); break;
        case TEditorTool::Rectangle:
            // The keyboard rectangle takes two steps: the first Space anchors, and the second
            // draws from the anchor to this cell.
            if (!Anchored) {
                Anchored = true;
                AnchorColumn = column;
                AnchorRow = row;
                Status = "Rectangle from " + std::to_string(column) + ", " + std::to_string(row) + ": Space at the other corner";
            } else {
                Anchored = false;
                Document.Rectangle(AnchorColumn, AnchorRow, column, row, c);
                Status = "Rectangle placed";
            }
            break;
    }
}

void TKVLEditor::MouseInput() {
    const int32_t x = PointerX, y = PointerY;
    int32_t column = 0, row = 0;
    const bool inGrid = CellAt(x, y, column, row);
    // The cursor follows the pointer only when it moved and is over the grid, so a still pointer
    // does not undo keyboard cursor moves.
    if ((x != LastPointerX || y != LastPointerY) && inGrid) {
        CursorColumn = column;
        CursorRow = row;
    }
    LastPointerX = x;
    LastPointerY = y;

    const bool left = QV_SDL::TakeMouseButton(MouseLeft);
    const bool right = QV_SDL::TakeMouseButton(MouseRight);
    const char c = EditorPalette[static_cast<size_t>(Selected)].Character;
    // Edge detection against LeftWasDown turns the held button into a single press.
    if (left && !LeftWasDown) {
        // A press: in the palette it picks, in the grid it starts the tool.
        const int32_t entry = PaletteAt(x, y);
        if (entry >= 0) Selected = entry;
        if (inGrid) {
            switch (Tool) {
                case TEditorTool::Pen:
                    // The whole stroke, from press to release, becomes one undo group.
                    Document.BeginGroup();
                    Stroking = true;
                    StrokeColumn = column;
                    StrokeRow = row;
                    Document.Place(column, row, c);
                    break;
                case TEditorTool::Rectangle:
                    Anchored = true;
                    AnchorColumn = column;
                    AnchorRow = row;
                    break;
                case TEditorTool::Fill: Document.Fill(column, row, c); break;
            }
        }
    } else if (left && Stroking && inGrid && (column != StrokeColumn || row != StrokeRow)) {
        // A drag: every cell on the line from the last one, so a quick
        // stroke leaves no gaps.
        const int32_t steps = std::max(std::abs(column - StrokeColumn), std::abs(row - StrokeRow));
        for (int32_t i = 1; i <= steps; ++i)
            Document.Place(StrokeColumn + (column - StrokeColumn) * i / steps, StrokeRow + (row - StrokeRow) * i / steps, c);
        StrokeColumn = column;
        StrokeRow = row;
    }
    // The release closes the pen's undo group and finishes a mouse rectangle.
    if (!left && LeftWasDown) {
        if (Stroking) Document.EndGroup();
        Stroking = false;
        if (Tool == TEditorTool::Rectangle && Anchored) {
            Anchored = false;
            int32_t endColumn = column, endRow = row;
            if (!inGrid) {
                // A release outside the grid ends the rectangle at the nearest cell on the grid's
                // edge.
                endColumn = std::clamp((x - GridX) / CellPixels, 0, TLevelEditor::Size - 1);
                endRow = std::clamp((y - GridY) / CellPixels, 0, TLevelEditor::Size - 1);
            }
            Document.Rectangle(AnchorColumn, AnchorRow, endColumn, endRow, c);
        }
    }
    if (right && !RightWasDown && inGrid) {
        // Right-clicking a cell picks the palette entry matching its content. Characters not in
        // the palette leave the selection as it is.
        const int32_t entry = PaletteIndex(Document.At(column, row));
        if (entry >= 0) {
            Selected = entry;
            Status = std::string("Picked ") + EditorPalette[static_cast<size_t>(entry)].Name;
        }
    }
    LeftWasDown = left;
    RightWasDown = right;
}

void TKVLEditor::EditingKeys() {
    // Characters typed while editing are dropped, so they never show up later in the name or time
    // box.
    TypedChars.Clear();
    // The cursor position before the arrows move it, used below to see whether Space painting
    // should place a new cell.
    const int32_t column = CursorColumn, row = CursorRow;
    if (Repeated(kcLeft)) CursorColumn = std::max(0, CursorColumn - 1);
    if (Repeated(kcRight)) CursorColumn = std::min(TLevelEditor::Size - 1, CursorColumn + 1);
    if (Repeated(kcUp)) CursorRow = std::max(0, CursorRow - 1);
    if (Repeated(kcDown)) CursorRow = std::min(TLevelEditor::Size - 1, CursorRow + 1);
    if (Pressed(kcSpace)) {
        // Space held with the pen paints every cell the cursor moves to,
        // one step until it is let go.
        if (Tool == TEditorTool::Pen) {
            Document.BeginGroup();
            SpacePainting = true;
        }
        UseTool(CursorColumn, CursorRow);
    } else if (SpacePainting && KeyDown[kcSpace] && (column != CursorColumn || row != CursorRow)) {
        UseTool(CursorColumn, CursorRow);
    }
    // Releasing Space closes the group begun at the press, so a Space stroke undoes in one step.
    if (SpacePainting && !KeyDown[kcSpace]) {
        Document.EndGroup();
        SpacePainting = false;
    }
    if (Pressed(kcTab)) Selected = (Selected + 1) % static_cast<int32_t>(EditorPalette.size());
    for (int32_t digit = 0; digit <= 9; ++digit)
        if (Pressed('0' + digit)) Selected = digit == 0 ? 9 : digit - 1;
    // Changing tool drops a pending rectangle anchor.
    if (Pressed('d')) Tool = TEditorTool::Pen, Anchored = false;
    if (Pressed('r')) Tool = TEditorTool::Rectangle, Anchored = false;
    if (Pressed('f')) Tool = TEditorTool::Fill, Anchored = false;
    if (Pressed('z')) Status = Document.Undo() ? "Undone" : "Nothing to undo";
    if (Pressed('y')) Status = Document.Redo() ? "Redone" : "Nothing to redo";
    if (Pressed('v')) Status = Document.Revert() ? "Level reverted to the archive's" : "The level is the archive's";
    if (Pressed(kcPageUp)) ChangeLevel(Document.Level() - 1);
    if (Pressed(kcPageDown)) ChangeLevel(Document.Level() + 1);
    if (Pressed('c')) StartCheck();
    if (Pressed('s')) Save();
    if (Pressed('e')) {
        std::string error;
        const std::string name = TLevelEditor::ExchangeFileName(Document.Level());
        Status = Document.Export(name, error) ? "Exported to " + name : error;
    }
    if (Pressed('i')) {
        std::string error;
        const std::string name = TLevelEditor::ExchangeFileName(Document.Level());
        Status = Document.Import(name, error) ? "Imported " + name : error;
    }
    if (Pressed('n')) {
        Mode = TMode::Name;
        Typed.clear();
    }
    if (Pressed('m')) {
        Mode = TMode::Time;
        Typed.clear();
    }
    if (Pressed('t')) StartRunner(false);
    if (Pressed('w')) StartRunner(true);
    // Escape first cancels a pending rectangle, then asks for confirmation if there are unsaved
    // changes, and only otherwise leaves.
    if (Pressed(kcEscape)) {
        if (Anchored) Anchored = false;
        else if (Document.Unsaved()) Mode = TMode::ConfirmLeave;
        else Leave = true;
    }
}

void TKVLEditor::TypingKeys() {
    char c = 0;
    while (TypedChars.Get(c)) {
        if (c == kcReturn && Typed.empty()) {
            Mode = TMode::Editing;  // nothing typed: as it was
        } else if (c == kcReturn) {
            bool done = false;
            if (Mode == TMode::Name) {
                // Confirming the current value counts as done even when the setter reports no
                // change.
                done = Document.SetStarName(Typed) || Typed == Document.Edited().StarName;
                Status = done ? "Star name " + Document.Edited().StarName : "A star name is 1 to 16 letters A-Z";
            } else {
                int32_t time = 0;
                // A value is accepted only if it parses and the setter takes it or it equals the
                // current time. At most five digits are typed, so parsing cannot overflow.
                done = TryStrToInt(Typed, time) && (Document.SetTime(time) || time == Document.Edited().Time);
                Status = done ? "Time " + std::to_string(Document.Edited().Time)
                              : "The time is a number from 1 to " + std::to_string(TLevelEditor::MaxTime);
            }
            if (done) Mode = TMode::Editing;
        } else if (c == kcEscape) {
            Mode = TMode::Editing;
        } else if (c == kcBackspace) {
            if (!Typed.empty()) Typed.pop_back();
        } else if (Mode == TMode::Name && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            // Letters are stored in upper case, up to MaxStarName of them.
            if (Typed.size() < TLevelEditor::MaxStarName) Typed += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
        } else if (Mode == TMode::Time && c >= '0' && c <= '9') {
            if (Typed.size() < 5) Typed += c;
        }
        // Characters after the one that closed the box are not handled.
        if (Mode == TMode::Editing) break;
    }
    if (Mode == TMode::Editing) {
        // Held and queued keys are cleared so the closing Return or Escape does not also act in
        // editing mode.
        QV_SDL::ReleaseKeys();
        TypedChars.Clear();
    }
}

void TKVLEditor::ConfirmKeys() {
    TypedChars.Clear();
    if (Pressed('s')) {
        Save();
        // The editor leaves only if the save cleared the unsaved state. After a failed save it
        // returns to editing with the error in Status.
        if (!Document.Unsaved()) Leave = true;
        Mode = TMode::Editing;
    } else if (Pressed('l')) {
        Leave = true;
    } else if (Pressed(kcEscape)) {
        Mode = TMode::Editing;
    }
}

void TKVLEditor::ChangeLevel(int32_t level) {
    // Out-of-range requests are ignored, so PgUp on the first level does nothing.
    if (level < 0 || level >= TLevelEditor::Levels) return;
    Anchored = false;
    // An open Space-painting group is closed before switching, so one undo group never spans two
    // levels.
    if (SpacePainting) Document.EndGroup();
    SpacePainting = false;
    Document.SelectLevel(level);
    Status = "Level " + std::to_string(level + 1);
}

void TKVLEditor::StartCheck() {
    // C toggles the check: while it runs, pressing C again asks it to stop.
    if (Check.Running()) {
        // The thread ends at its next step; its verdict says it stopped.
        Check.AskStop();
        Status = "Stopping the check";
        return;
    }
    HasVerdict = false;
    CheckedLevel = Document.Level();
    // CheckedMap keeps the level as it was when checked, so later edits do not change the solution
    // W replays.
    CheckedMap = Document.LevelMap(CheckedLevel);
    Check.Start(Document.LevelMap(CheckedLevel));
    Status = "Checking level " + std::to_string(CheckedLevel + 1) + " (C stops)";
}

void TKVLEditor::StartRunner(bool watch) {
    // The runner draws its panel once, on a clean screen.
    QV_SDL::ClearScreen(0, 0, 0);
    if (watch) {
        // Watching needs a winnable verdict and its snapshot of the map.
        if (!HasVerdict || Verdict.Kind != TCheckVerdict::TKind::Winnable || !CheckedMap) {
            Status = "No solution to watch: check the level first (C)";
            return;
        }
        // The solution as a replay of the level as checked (the runner
        // reads the map only as it starts).
        TReplay replay;
        replay.Level = CheckedLevel;
        replay.Seed = Verdict.Seed;
        replay.Keys = Verdict.Keys;
        // The replay records a checksum of the map as checked.
        replay.MapChecksum = LevelChecksum(*CheckedMap);
        Runner = std::make_unique<TKVLReplayWatch>(replay, *CheckedMap);
    } else {
        auto play = std::make_unique<TPlay1Map>(*Document.LevelMap(Document.Level()));
        // A level the player cannot start is reported, and no runner is made.
        if (!play->Valid) {
            Status = "The level cannot be played";
            return;
        }
        play->SetLevelNumber(Document.Level() + 1);
        Runner = std::move(play);
    }
    // The level is played with the keys, as in the game.
    Platform().ShowPointer(false);
    // The T or W press is released so it does not reach the runner.
    QV_SDL::ReleaseKeys();
    LogStatus(std::string(watch ? "Watching the solution of level " : "Test play of level ") +
                  std::to_string((watch ? CheckedLevel : Document.Level()) + 1),
              Tag);
}

void TKVLEditor::Save() {
    std::string error;
    // On failure the error is shown and logged, and the unsaved state is kept.
    if (!Document.Save(PackFileName, error)) {
        Status = error;
        LogError(error, Tag);
        return;
    }
    // The game reads the new pack, not a copy it kept.
    if (StreamOpener) StreamOpener->Forget(PackFileName);
    std::string changed;
    for (int32_t i = 0; i < TLevelEditor::Levels; ++i)
        if (Document.ChangedFromArchive(i)) changed += (changed.empty() ? "" : ", ") + std::to_string(i + 1);
    Status = std::string("Saved ") + PackFileName + (changed.empty() ? "" : ", changed: " + changed);
    LogStatus(Status, Tag);
}

// ---------------------------------------------------------------- drawing

void TKVLEditor::Draw() {
    QV_SDL::ClearScreen(0, 0, 0);
    if (!OpenError.empty()) {
        // The error is wrapped at 44 characters to fit the message box.
        std::vector<std::string> lines = Wrap(OpenError, 44);
        lines.push_back("Escape leaves");
        DrawMessageBox(*QV_SDL::DrawTarget(), 320, 240, "Level editor", lines, Shade);
        return;
    }
    DrawGrid();
    DrawPanel();
    DrawHelp();
    DrawOverlay();
}

void TKVLEditor::DrawGrid() {
    // The frame in the level runner's greys.
    for (int32_t i = 0; i < 3; ++i) {
        const uint8_t grey = static_cast<uint8_t>(200 - 60 * i);
        Frame(GridX - 1 - i, GridY - 1 - i, GridPixels + 2 + 2 * i, GridPixels + 2 + 2 * i, grey, grey, grey);
    }
    for (int32_t r = 0; r < TLevelEditor::Size; ++r)
        for (int32_t c = 0; c < TLevelEditor::Size; ++c) {
            const int32_t index = PaletteIndex(Document.At(c, r));
            // Cells whose character has no palette entry stay black.
            if (index < 0) continue;
            QV_SDL::DrawImage(static_cast<int16_t>(GridX + c * CellPixels), static_cast<int16_t>(GridY + r * CellPixels),
                              Small[static_cast<size_t>(index)].get());
        }
    if (Anchored) {
        // The corners are sorted, so the preview works whichever way the cursor moved from the
        // anchor.
        const int32_t c0 = std::min(AnchorColumn, CursorColumn), c1 = std::max(AnchorColumn, CursorColumn);
        const int32_t r0 = std::min(AnchorRow, CursorRow), r1 = std::max(AnchorRow, CursorRow);
        Frame(GridX + c0 * CellPixels, GridY + r0 * CellPixels, (c1 - c0 + 1) * CellPixels, (r1 - r0 + 1) * CellPixels,
              120, 200, 255);
    }
    // The cursor pulses between gold and white.
    const uint8_t glow = static_cast<uint8_t>((Frames / 8) % 2 ? 255 : 200);
    // Two outlines, one just outside the cell and one on its edge, make the cursor two pixels
    // thick.
    Frame(GridX + CursorColumn * CellPixels - 1, GridY + CursorRow * CellPixels - 1, CellPixels + 2, CellPixels + 2, 255,
          glow, 60);
    Frame(GridX + CursorColumn * CellPixels, GridY + CursorRow * CellPixels, CellPixels, CellPixels, 255, glow, 60);
}

void TKVLEditor::DrawPanel() {
    // A four-pixel divider fading from 255 to 63 grey, left of the panel.
    for (int16_t i = 0; i < 4; ++i) {
        const uint8_t grey = static_cast<uint8_t>(255 - 64 * i);
        QV_SDL::VLine(static_cast<int16_t>(PanelX - 10 + i), 0, 427, grey, grey, grey);
    }
    const int32_t x = PanelX;
    // Falls back to the blue font when Fonts[1] is not loaded.
    TFont* title = Fonts[1] ? Fonts[1].get() : Blue.get();
    title->DrawText("Level editor", PanelCentre, 4, 1);
    const TEditedLevel& level = Document.Edited();
    const int32_t n = Document.Level() + 1;
    // A trailing " *" marks a level that differs from the archive's.
    std::string head = "Level " + TwoDigits(n) + (Document.ChangedFromArchive(Document.Level()) ? " *" : "");
    White->DrawText(head, x, 36, 0);
    Grey->DrawText("PgUp/PgDn", x + PanelWidth, 36, 2);
    Grey->DrawText("Star", x, 52, 0);
    if (Document.Unsaved()) Red->DrawText("unsaved", x + PanelWidth, 52, 2);
    White->DrawText(level.StarName, x + 48, 52, 0);
    Grey->DrawText("Time", x, 68, 0);
    White->DrawText(std::to_string(level.Time), x + 48, 68, 0);
    Grey->DrawText("Tool", x, 84, 0);
    Gold->DrawText(ToolName(Tool), x + 48, 84, 0);
    Grey->DrawText(TwoDigits(CursorColumn) + "," + TwoDigits(CursorRow), x + PanelWidth, 84, 2);

    for (size_t i = 0; i < EditorPalette.size(); ++i) {
        const int32_t y = PaletteY + static_cast<int32_t>(i) * PaletteRow;
        const bool chosen = static_cast<int32_t>(i) == Selected;
        if (chosen) QV_SDL::FillRect(x - 2, y, PanelWidth + 2, PaletteRow, 40, 56, 110);
        QV_SDL::DrawImage(static_cast<int16_t>(x + 20), static_cast<int16_t>(y), Small[i].get());
        // Only the first ten entries get a number, shown as (i+1)%10, so entry 9 shows 0.
        if (i < 10) Grey->DrawText(std::to_string((i + 1) % 10), x + 4, y, 0);
        (chosen ? Gold : White)->DrawText(EditorPalette[i].Name, x + 42, y, 0);
    }

    // The check: progress while it runs, then its verdict.
    int32_t y = VerdictY;
    if (Check.Running()) {
        Blue->DrawText((Check.Stopping() ? "Stopping level " : "Checking level ") + std::to_string(CheckedLevel + 1), x,
                       y, 0);
        const int32_t width = PanelWidth - 4;
        Frame(x, y + Line + 4, width, 10, 120, 140, 200);
        // The search's rounds against the most it makes.
        const int32_t rounds = Check.Progress();
        const int32_t most = TSolverOptions{}.MaxRounds;
        // The bar grows with the rounds made, out of the solver's default MaxRounds, and stays
        // full beyond it. It always shows at least 2 pixels.
        const int32_t fill = (width - 4) * std::min(rounds, most) / most;
        QV_SDL::FillRect(x + 2, y + Line + 6, std::max(2, fill), 6, 96, 150, 230);
        Grey->DrawText("Round " + std::to_string(rounds) + ", C stops", x, y + 2 * Line + 6, 0);
    } else if (HasVerdict) {
        const bool good = Verdict.Kind == TCheckVerdict::TKind::Winnable;
        Blue->DrawText("Level " + std::to_string(CheckedLevel + 1) + (good ? ": W watches" : ":"), x, y, 0);
        int32_t row = 1;
        // Wrap widths use PanelWidth/8 characters per line. At most three verdict lines are drawn
        // under the heading.
        for (const std::string& text : Wrap(Verdict.Text, static_cast<size_t>(PanelWidth / 8))) {
            if (row > 3) break;
            (good ? White : Red)->DrawText(text, x, y + row++ * Line, 0);
        }
    } else {
        Grey->DrawText("C checks the level", x, y, 0);
    }
    int32_t row = 0;
    // Status gets at most two lines.
    for (const std::string& text : Wrap(Status, static_cast<size_t>(PanelWidth / 8))) {
        if (row > 1) break;
        Gold->DrawText(text, x, StatusY + row++ * Line, 0);
    }
}

void TKVLEditor::DrawHelp() {
    QV_SDL::FillRect(0, HelpY - 3, 640, 1, 96, 128, 200);
    const char* const lines[] = {
        "Arrows move  Space paint  Tab,1-0 pick  D pen R rect F fill  Z undo  Y redo",
        "Mouse: left paints, right picks  C check  W watch  T test play  PgUp/PgDn level",
        "S save  V revert level  E export  I import  N star name  M time  Esc leave",
    };
    int32_t y = HelpY;
    for (const char* text : lines) {
        // Each help line is drawn at x = 320, the middle of the 640-pixel screen, with the same
        // centring argument as the panel title.
        Grey->DrawText(text, 320, y, 1);
        y += Line;
    }
}

void TKVLEditor::DrawOverlay() {
    TImage& screen = *QV_SDL::DrawTarget();
    const int32_t centre = 320;
    // A modal box is drawn over the editor for any mode other than Editing.
    switch (Mode) {
        case TMode::Editing: break;
        case TMode::Name:
            DrawMessageBox(screen, centre, 200, "Star name",
                           {"Now " + Document.Edited().StarName, Typed + ((Frames / 15) % 2 ? "_" : " "),
                            "A-Z, Return sets, Escape cancels"},
                           Shade);
            break;
        case TMode::Time:
            DrawMessageBox(screen, centre, 200, "Time",
                           {"Now " + std::to_string(Document.Edited().Time), Typed + ((Frames / 15) % 2 ? "_" : " "),
                            "Ticks: Return sets, Escape cancels"},
                           Shade);
            break;
        case TMode::ConfirmLeave:
            DrawMessageBox(screen, centre, 200, "Unsaved changes",
                           {"S  save and leave", "L  leave without saving", "Escape  keep editing"}, Shade);
            break;
    }
}
