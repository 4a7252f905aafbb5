#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/LevelCheckUnit.h"
#include "editor/LevelEditorUnit.h"
#include "screens/ScreenUnit.h"

class TFont;
class TImage;
class TImageCollection;
class TXMap;

// How the level editor's cursor and left mouse button paint.
enum class TEditorTool { Pen, Rectangle, Fill };

// The level editor screen: the whole 26 x 26 level at half size (a cell is
// 16 pixels, full size in a doubled window) with a cursor, the palette of
// every map character with its picture and name, the level's number, star
// name and time, the check's progress and verdict, and the keys on a help
// line at the bottom. It is a thin layer over TLevelEditor (the document)
// and TLevelCheck (the check on its own thread); test play and watching a
// found solution run the real level runner inside this screen, which comes
// back where it was when the runner ends (Escape, a win or a loss).
//
// Keys: arrows move the cursor, Space uses the tool there (the rectangle
// takes two corners; with the pen, Space held paints where the cursor goes), Tab and 1-9, 0 pick from the palette, D R F choose
// the pen, rectangle and fill, Z undo, Y redo, C checks (C again stops),
// W watches the solution found, T test-plays, S saves "Quillmoor.mpk" in
// the current directory, V reverts the level to the archive's, E exports
// and I imports "Quillmoor-NN.mapt", N and M type the star name and the
// time, Page Up and Page Down change the level, Escape leaves (asking first
// when there are unsaved changes). The mouse: the left button paints with
// the tool (drag the pen, drag a rectangle, click to fill) or picks from the
// palette, the right button picks the character under the pointer.
class TKVLEditor : public TScreen {
public:
    static constexpr int32_t ResultLeft = -1;
    // Where the grid and the panel stand on the 640 x 480 screen.
    static constexpr int32_t CellPixels = 16;
    static constexpr int32_t GridX = 8, GridY = 8;
    static constexpr int32_t PanelX = 436;
    static constexpr int32_t PaletteY = 102, PaletteRow = 16;
    // The file the editor saves and the game reads loose over its archive.
    static constexpr const char* PackFileName = "Quillmoor.mpk";

    // Opens the levels (the pack the game plays now, and the archive's for
    // "Revert level") on level (0-based). A pack that cannot be read is
    // shown as a message; Escape then leaves.
    explicit TKVLEditor(int32_t level);
    ~TKVLEditor() override;

    TKVLEditor(const TKVLEditor&) = delete;
    TKVLEditor& operator=(const TKVLEditor&) = delete;

    // One frame: the keys and the mouse of the last frame acted on, the
    // check's verdict taken when it came, the editor drawn, the frame shown,
    // the events read. While the runner plays, its step is the frame.
    // Running until the editor is left: ResultLeft.
    int32_t Step() override;

    // The grid cell under screen pixel (x, y); false outside the grid.
    static bool CellAt(int32_t x, int32_t y, int32_t& column, int32_t& row);
    // The palette entry under screen pixel (x, y); -1 outside it.
    static int32_t PaletteAt(int32_t x, int32_t y);

    TLevelEditor Document;
    TLevelCheck Check;
    std::string OpenError;  // why the levels could not be opened
    int32_t CursorColumn = 1, CursorRow = 1;
    int32_t Selected = 2;  // palette index ("X")
    TEditorTool Tool = TEditorTool::Pen;
    bool Anchored = false;  // the rectangle's first corner is set
    int32_t AnchorColumn = 0, AnchorRow = 0;
    std::string Status;  // the last thing done, in words
    bool HasVerdict = false;
    TCheckVerdict Verdict;
    int32_t CheckedLevel = -1;  // the level of the check running or of the verdict
    std::unique_ptr<TScreen> Runner;  // test play (the level runner) or a solution watched

private:
    enum class TMode { Editing, Name, Time, ConfirmLeave };

    void Input();
    void EditingKeys();
    void MouseInput();
    void TypingKeys();
    void ConfirmKeys();
    void UseTool(int32_t column, int32_t row);
    void StartCheck();
    void StartRunner(bool watch);
    void Save();
    void ChangeLevel(int32_t level);
    // A key pressed since the last frame (held keys repeat for the arrows).
    bool Pressed(int32_t key);
    bool Repeated(int32_t key);

    void Draw();
    void DrawGrid();
    void DrawPanel();
    void DrawHelp();
    void DrawOverlay();
    void MakePictures();

    TMode Mode = TMode::Editing;
    bool Leave = false;
    std::string Typed;
    std::unique_ptr<TImageCollection> Pictures;
    std::array<std::unique_ptr<TImage>, 14> Small;  // half-size pictures by palette index
    std::unique_ptr<TFont> White, Blue, Grey, Red, Gold;
    std::unique_ptr<TImage> Shade;  // the message box's dimming
    std::unique_ptr<TXMap> CheckedMap;  // the level as checked (watched with the verdict's keys)
    bool LeftWasDown = false, RightWasDown = false;
    bool Stroking = false;
    bool SpacePainting = false;  // Space held with the pen
    int32_t StrokeColumn = -1, StrokeRow = -1;
    int32_t LastPointerX = -1, LastPointerY = -1;
    int32_t HeldFrames[4] = {};
    uint32_t Frames = 0;
};
