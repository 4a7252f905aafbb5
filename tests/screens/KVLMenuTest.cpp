// The title screen with the real game data (the archive the build makes).
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/Exceptions.h"
#include "core/Random.h"
#include "progress/KVLVMUUnit.h"
#include "graphics/QVFonts.h"
#include "platform/HeadlessPlatformUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/QVStream.h"
#include "screens/KVLMenuUnit.h"
#include "screens/ScreenTestSupport.h"

namespace {

// A fresh current directory for the progress file of each test.
class TitleScreen : public TGameDataScreen {
protected:
    void SetUp() override {
        TGameDataScreen::SetUp();
        if (IsSkipped()) return;
        Here = std::make_unique<TCurrentDirectory>("title");
        RandSeed(31);
    }
    void TearDown() override { Here.reset(); }

    static void StoreProgress(int32_t level) {
        TVMU vmu;
        vmu.SetLevel(level);
    }
    static int32_t StoredProgress() {
        TVMU vmu;
        return vmu.Level;
    }
    // One title screen, as the game flow runs it.
    static int32_t RunTitle(const std::vector<SDLKey>& keys) {
        TVMU vmu;
        TKeyScript script(keys);
        TKVLMenu title(vmu);
        int32_t code = RunScreen(title);
        EXPECT_EQ(script.Used(), keys.size()) << "keys left over";
        return code;
    }

    std::unique_ptr<TCurrentDirectory> Here;
};

}  // namespace

TEST_F(TitleScreen, ResultsWithProgress) {
    struct Case {
        const char* what;
        std::vector<SDLKey> keys;
        int32_t code;
        int32_t progressAfter;
    } cases[] = {
        {"Continue", {SDLK_RETURN}, 0, 5},
        {"New game, Yes", {SDLK_DOWN, SDLK_RETURN, SDLK_DOWN, SDLK_RETURN}, 0, -1},
        {"New game, No", {SDLK_DOWN, SDLK_RETURN, SDLK_RETURN}, 0, 5},
        {"Instructions", {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, 1, 5},
        {"Controls", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, 2, 5},
        {"Level editor", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, 3, 5},
        {"Quit", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, -1, 5},
        // The bomb key confirms as Return does.
        {"Continue by Space", {SDLK_SPACE}, 0, 5},
        {"Escape", {SDLK_ESCAPE}, -1, 5},
        // Escape in the sub-menu only goes up, to New game: one row down
        // from there is Instructions.
        {"Escape in the sub-menu", {SDLK_DOWN, SDLK_RETURN, SDLK_ESCAPE, SDLK_DOWN, SDLK_RETURN}, 1, 5},
        {"Escape in the sub-menu, Escape", {SDLK_DOWN, SDLK_RETURN, SDLK_ESCAPE, SDLK_ESCAPE}, -1, 5},
        // Up from No stays on No.
        {"Up on No", {SDLK_DOWN, SDLK_RETURN, SDLK_UP, SDLK_RETURN}, 0, 5},
    };
    for (const auto& c : cases) {
        StoreProgress(5);
        EXPECT_EQ(RunTitle(c.keys), c.code) << c.what;
        EXPECT_EQ(StoredProgress(), c.progressAfter) << c.what;
    }
}

TEST_F(TitleScreen, ResultsWithoutProgress) {
    struct Case {
        const char* what;
        std::vector<SDLKey> keys;
        int32_t code;
    } cases[] = {
        {"New game", {SDLK_RETURN}, 0},
        {"Instructions", {SDLK_DOWN, SDLK_RETURN}, 1},
        {"Controls", {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, 2},
        {"Level editor", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, 3},
        {"Quit", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, -1},
        {"Quit, Down on the last row", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, -1},
        {"Escape", {SDLK_ESCAPE}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoredProgress(), -1);
        const std::string before = ReadFileBytes(TVMU::FileName);
        EXPECT_EQ(RunTitle(c.keys), c.code) << c.what;
        // The progress is not touched.
        EXPECT_EQ(ReadFileBytes(TVMU::FileName), before) << c.what;
    }
}

// A move of the selection and a choice each start their sound; a key that
// moves nothing is silent.
TEST_F(TitleScreen, MovesAndChoicesHaveSounds) {
    std::vector<std::string> played;
    OnSoundPlayed = [&](TSoundEffect e) { played.push_back(SoundEffectName(e)); };
    EXPECT_EQ(RunTitle({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}), -1);
    EXPECT_EQ(played, (std::vector<std::string>{"MenuMove", "MenuMove", "MenuMove", "MenuMove", "MenuSelect"}));
    played.clear();
    StoreProgress(5);
    EXPECT_EQ(RunTitle({SDLK_DOWN, SDLK_RETURN, SDLK_DOWN, SDLK_RETURN}), 0);
    EXPECT_EQ(played, (std::vector<std::string>{"MenuMove", "MenuSelect", "MenuMove", "MenuSelect"}));
    OnSoundPlayed = nullptr;
}

TEST_F(TitleScreen, MenuFormAndDrawing) {
    const TImage& s = *ScreenImage;
    for (int32_t level : {-1, 3}) {
        if (level >= 0) StoreProgress(level);
        TVMU vmu;
        // What an earlier screen left is cleared.
        QV_SDL::FillRect(0, 0, 640, 480, 90, 90, 90);
        TKVLMenu title(vmu);
        EXPECT_FALSE(AnyColourIn(s, 0, 330, 640, 85)) << level;
        // The logos are on the screen from the start; the menu area is not.
        EXPECT_TRUE(AnyColourIn(s, 0, 10, 640, 100)) << level;
        EXPECT_TRUE(AnyColourIn(s, 160, 420, 320, 50)) << level;
        EXPECT_FALSE(AnyColourIn(s, 50, 134, 540, 192)) << level;
        title.Menu->Update();
        std::vector<std::string> rows;
        for (int32_t i : title.Menu->Visible) rows.push_back(title.Menu->Items[i].Text);
        if (level < 0) {
            EXPECT_EQ(rows, (std::vector<std::string>{"New game", "Instructions", "Controls", "Level editor", "Quit"}));
            EXPECT_EQ(title.Menu->Y1, 250 - 110);
        } else {
            EXPECT_EQ(rows, (std::vector<std::string>{"Continue", "New game", "Instructions", "Controls", "Level editor", "Quit"}));
            EXPECT_EQ(title.Menu->Y1, 250 - 132);
        }
        EXPECT_EQ(title.Menu->X1, 50);
        EXPECT_EQ(title.Menu->X2, 589);
        EXPECT_EQ(title.Menu->Font1, Fonts[2].get());
        EXPECT_EQ(title.Menu->Font2, Fonts[0].get());
        EXPECT_EQ(title.Menu->Font3, Fonts[1].get());
        // A frame shows the menu's text; after it the box is black again.
        bool textShown = false;
        // What the first frame shows, then Escape.
        const TMenu& m = *title.Menu;
        TestPlatform().OnFrameShown = [&](uint32_t) { textShown = AnyColourIn(s, m.X1, m.Y1, m.X2 - m.X1 + 1, m.Y2 - m.Y1 + 1); };
        TestPlatform().PostKey(TestPlatform().FramesShown + 1, SDLK_ESCAPE, true);
        EXPECT_EQ(RunScreen(title), -1);
        TestPlatform().OnFrameShown = nullptr;
        std::memset(KeyDown, 0, sizeof KeyDown);
        EXPECT_TRUE(textShown);
        EXPECT_FALSE(AnyColourIn(s, m.X1, m.Y1, m.X2 - m.X1 + 1, m.Y2 - m.Y1 + 1));
        EXPECT_TRUE(AnyColourIn(s, 0, 10, 640, 100));
    }
}

// A bad command in the menu section ends the program through the
// setup-command handler: its error line, then a fatal error with the same
// text (which the program reports and ends with exit code 1). The screen
// ends while it reads its menu section, before it draws.
class TitleScreenBadMenu : public ::testing::Test {
protected:
    void SetUp() override { Here = std::make_unique<TCurrentDirectory>("title-bad-menu"); }
    // The cache lets go of the bad menu file, so later tests read the game's.
    void TearDown() override {
        StreamOpener->Cache->Clear();
        Here.reset();
    }
    std::unique_ptr<TCurrentDirectory> Here;
};

TEST_F(TitleScreenBadMenu, BadMenuSectionEndsTheProgram) {
    struct Case {
        const char* section;
        const char* line;
        std::string error;
    } cases[] = {
        {"Menu2", "X=320|Widht=540", "Unknown identifier! (WIDHT=540)"},
        {"Menu1", "KeyUp=Upward", "SDLK_KeyName value expected (see them in SDL.PAS)! (KEYUP=Upward)"},
        {"Menu2", "RowHeight=4x8", "Numeric value expected! (ROWHEIGHT=4x8)"},
    };
    for (const auto& c : cases) {
        // The menu sections come from a Quillmoor.ini in the current
        // directory, which takes precedence over the archive's.
        WriteFileBytes("Quillmoor.ini", std::string("[*") + c.section + "]\r\n" + c.line + "\r\n");
        if (std::string(c.section) == "Menu1") {
            TVMU vmu;
            vmu.SetLevel(2);
        }
        TLogCapture cap;
        try {
            StreamOpener->Cache->Clear();
            TVMU vmu;
            TKVLMenu title(vmu);
            RunScreen(title);
            ADD_FAILURE() << c.section << ": the title ran";
        } catch (const EFatalError& e) {
            EXPECT_EQ(e.what(), c.error) << c.section;
        }
        std::vector<std::string> lines = cap.Lines();
        const std::string error = "{SetupCommandUnit, TSetupCommandHandler.AddOneCommand} " + c.error;
        size_t at = 0;
        while (at < lines.size() && lines[at] != error) ++at;
        EXPECT_LT(at, lines.size()) << cap.Text();
        std::remove("Quillmoor.ini");
        std::remove(TVMU::FileName);
    }
}
