// The level editor screen on the game data: the mouse and the keys edit the
// level, test play comes back to the editor, leaving asks about unsaved
// changes and saving writes the pack into the current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>

#include <cstdio>
#include <fstream>
#include <thread>

#include "editor/KVLEditorUnit.h"
#include "maps/XMapPackUnit.h"
#include "storage/QVStream.h"
#include "screens/KVLPlay1MapUnit.h"
#include "screens/ScreenTestSupport.h"

namespace {

class EditorScreen : public TGameDataScreen {
protected:
    void SetUp() override {
        TGameDataScreen::SetUp();
        if (IsSkipped()) return;
        LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        Saved = buffer;
        const std::string work = TestDir() + "editor-screen";
        std::remove((work + "/Quillmoor.mpk").c_str());
        ASSERT_TRUE(::mkdir(work.c_str(), 0700) == 0 || errno == EEXIST);
        ASSERT_EQ(chdir(work.c_str()), 0);
    }
    void TearDown() override {
        if (!Saved.empty()) {
            EXPECT_EQ(chdir(Saved.c_str()), 0);
        }
        TestPlatform().ClearPosted();
        QV_SDL::ReleaseKeys();
    }

    // Posts the events for the next frame shown and steps the screen
    // through it and the frame after (so that the events are acted on).
    int32_t Frame(TKVLEditor& editor, const std::function<void(uint32_t)>& post = nullptr) {
        if (post) post(TestPlatform().FramesShown + 1);
        int32_t answer = TScreen::Running;
        for (int i = 0; i < 2 && answer == TScreen::Running; ++i) answer = editor.Step();
        return answer;
    }
    int32_t Key(TKVLEditor& editor, SDLKey key) {
        Frame(editor, [key](uint32_t f) { TestPlatform().PostKey(f, key, true); });
        return Frame(editor, [key](uint32_t f) { TestPlatform().PostKey(f, key, false); });
    }
    // The window pixel of the middle of a grid cell.
    static uint16_t X(int column) { return static_cast<uint16_t>(TKVLEditor::GridX + 16 * column + 8); }
    static uint16_t Y(int row) { return static_cast<uint16_t>(TKVLEditor::GridY + 16 * row + 8); }

    std::string Saved;
};

TEST_F(EditorScreen, MouseAndKeysEditTestPlayComesBackLeavingAsksAndSaveWritesThePack) {
    TKVLEditor editor(0);
    ASSERT_EQ(editor.OpenError, "");
    ASSERT_TRUE(editor.Document.Opened());
    Frame(editor);
    // The level is drawn in the grid, the palette beside it.
    EXPECT_TRUE(AnyColourIn(*ScreenImage, TKVLEditor::GridX, TKVLEditor::GridY, 416, 416));
    EXPECT_TRUE(AnyColourIn(*ScreenImage, TKVLEditor::PanelX, TKVLEditor::PaletteY, 190, 14 * 16));

    // A stroke of the left button: every cell on the way, one step.
    const TEditedLevel before = editor.Document.Edited();
    const char wall = EditorPalette[static_cast<size_t>(editor.Selected)].Character;
    Frame(editor, [&](uint32_t f) { TestPlatform().PostMouseButton(f, MouseLeft, true, X(5), Y(20)); });
    Frame(editor, [&](uint32_t f) { TestPlatform().PostMouseMove(f, X(9), Y(20)); });
    Frame(editor, [&](uint32_t f) { TestPlatform().PostMouseButton(f, MouseLeft, false, X(9), Y(20)); });
    for (int c = 5; c <= 9; ++c) EXPECT_EQ(editor.Document.At(c, 20), wall) << c;
    EXPECT_EQ(editor.CursorColumn, 9);
    ASSERT_TRUE(editor.Document.Undo());
    EXPECT_TRUE(editor.Document.Edited() == before) << "the stroke is one step";
    ASSERT_TRUE(editor.Document.Redo());

    // The right button picks the character under the pointer; a click on
    // the palette picks its entry; a number key picks too.
    int column = 0, row = 0;
    ASSERT_TRUE(editor.Document.PlayerStart(column, row));
    Frame(editor, [&](uint32_t f) {
        TestPlatform().PostMouseButton(f, MouseRight, true, X(column), Y(row));
        TestPlatform().PostMouseButton(f, MouseRight, false, X(column), Y(row));
    });
    EXPECT_EQ(editor.Selected, PaletteIndex('S'));
    Frame(editor, [&](uint32_t f) {
        TestPlatform().PostMouseButton(f, MouseLeft, true, TKVLEditor::PanelX + 60, TKVLEditor::PaletteY + 4 * 16 + 5);
        TestPlatform().PostMouseButton(f, MouseLeft, false, TKVLEditor::PanelX + 60, TKVLEditor::PaletteY + 4 * 16 + 5);
    });
    EXPECT_EQ(editor.Selected, 4);
    Key(editor, SDLK_8);
    EXPECT_EQ(editor.Selected, PaletteIndex('1'));

    // The keys: the cursor moves, Space places, the rectangle takes two corners.
    Frame(editor, [&](uint32_t f) { TestPlatform().PostMouseMove(f, X(2), Y(22)); });
    Key(editor, SDLK_SPACE);
    EXPECT_EQ(editor.Document.At(2, 22), '1');
    Key(editor, SDLK_r);
    Key(editor, SDLK_3);
    Key(editor, SDLK_SPACE);
    Key(editor, SDLK_RIGHT);
    Key(editor, SDLK_DOWN);
    Key(editor, SDLK_SPACE);
    for (int r = 22; r <= 23; ++r)
        for (int c = 2; c <= 3; ++c) EXPECT_EQ(editor.Document.At(c, r), 'X') << c << "," << r;
    // With the pen, Space held paints where the arrows take the cursor: one step.
    Key(editor, SDLK_d);
    Frame(editor, [&](uint32_t f) { TestPlatform().PostMouseMove(f, X(2), Y(24)); });
    const TEditedLevel unpainted = editor.Document.Edited();
    Frame(editor, [](uint32_t f) { TestPlatform().PostKey(f, SDLK_SPACE, true); });
    Key(editor, SDLK_RIGHT);
    Key(editor, SDLK_RIGHT);
    Frame(editor, [](uint32_t f) { TestPlatform().PostKey(f, SDLK_SPACE, false); });
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(editor.Document.At(c, 24), 'X') << c;
    ASSERT_TRUE(editor.Document.Undo());
    EXPECT_TRUE(editor.Document.Edited() == unpainted);
    ASSERT_TRUE(editor.Document.Redo());

    // Test play runs the level runner and comes back where the editor was.
    Key(editor, SDLK_t);
    ASSERT_NE(editor.Runner, nullptr);
    EXPECT_EQ(Key(editor, SDLK_ESCAPE), TScreen::Running);
    EXPECT_EQ(editor.Runner, nullptr);
    EXPECT_EQ(editor.Document.At(2, 22), 'X');
    EXPECT_EQ(editor.CursorColumn, 4);

    // Leaving with unsaved changes asks; Escape keeps editing, S saves and leaves.
    EXPECT_EQ(Key(editor, SDLK_ESCAPE), TScreen::Running);
    EXPECT_EQ(Key(editor, SDLK_ESCAPE), TScreen::Running);
    EXPECT_EQ(Key(editor, SDLK_ESCAPE), TScreen::Running);
    EXPECT_FALSE(std::ifstream("Quillmoor.mpk").good());
    EXPECT_EQ(Key(editor, SDLK_s), TKVLEditor::ResultLeft);
    TXMapPack saved;
    saved.Load(std::string("Quillmoor.mpk"));
    ASSERT_EQ(saved.Entries.size(), 30u);
    EXPECT_EQ(saved.GetMap(0)->GetTile(2, 23), 'X');
}

// A loose pack the editor cannot use: the archive's levels are opened and
// the player is told; the file stays as it was until saved over.
// A found solution is watched through the runner, which comes back to the
// editor by itself once the level is won.
TEST_F(EditorScreen, CheckedSolutionIsWatchedToItsWin) {
    TKVLEditor editor(0);
    ASSERT_EQ(editor.OpenError, "");
    Frame(editor);
    Key(editor, SDLK_w);
    EXPECT_EQ(editor.Runner, nullptr) << "nothing to watch before a check";
    Key(editor, SDLK_c);
    for (int i = 0; i < 2000 && !editor.HasVerdict; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frame(editor);
    }
    ASSERT_TRUE(editor.HasVerdict);
    ASSERT_EQ(editor.Verdict.Kind, TCheckVerdict::TKind::Winnable) << editor.Verdict.Text;
    Key(editor, SDLK_w);
    ASSERT_NE(editor.Runner, nullptr);
    int frames = 0;
    while (editor.Runner && frames < 2000) frames += 2, Frame(editor);
    EXPECT_EQ(editor.Runner, nullptr) << "the watched solution did not end";
    EXPECT_EQ(editor.Status, "Back in the editor");
}

TEST_F(EditorScreen, DamagedLoosePackOpensTheArchivesLevels) {
    { std::ofstream("Quillmoor.mpk") << "not a pack"; }
    if (StreamOpener) StreamOpener->Forget("Quillmoor.mpk");
    TLogCapture log;
    TKVLEditor editor(2);
    EXPECT_EQ(editor.OpenError, "");
    EXPECT_TRUE(editor.Document.Opened());
    EXPECT_EQ(editor.Document.Level(), 2);
    EXPECT_NE(editor.Status.find("cannot be used"), std::string::npos) << editor.Status;
    EXPECT_NE(log.Text().find("Quillmoor.mpk here cannot be used"), std::string::npos) << log.Text();
    EXPECT_FALSE(editor.Document.Unsaved());
    if (StreamOpener) StreamOpener->Forget("Quillmoor.mpk");
}

}  // namespace
