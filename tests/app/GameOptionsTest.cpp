// The player's options: read from the command line, and the window the
// application object opens with them (SDL's dummy video driver).
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "app/KVLMainUnit.h"
#include "core/Exceptions.h"
#include "common/TestSupport.h"
#include "core/ParametersUnit.h"
#include "screens/KVLPlay1MapUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"

// Each row lists the arguments and every option expected back. A volume that is out of range, not
// a number or missing keeps 100 and logs a warning quoting it, with "" for a missing value. Option
// words match whatever their case and with a leading slash as well as a dash, as "/VOLUME" shows.
// Doubling gives a 1280 by 960 window, twice 640 by 480, and adds QV_SECONDARY and QV_DOUBLED to
// the flags.
TEST(GameOptions, ReadFromTheCommandLine) {
    struct {
        std::vector<std::string> Args;
        bool Sound;
        int32_t Volume;
        bool Double, FullScreen, Pause;
        uint16_t Width, Height;
        uint32_t Flags;
        const char* Warning;  // "" when none
    } cases[] = {
        {{}, true, 100, false, false, true, 640, 480, 0, ""},
        {{"-nosound", "-volume", "40"}, false, 40, false, false, true, 640, 480, 0, ""},
        {{"/VOLUME", "0", "-Double"}, true, 0, true, false, true, 1280, 960, QV_SECONDARY | QV_DOUBLED, ""},
        {{"-fullscreen", "-nopause"}, true, 100, false, true, false, 640, 480, QV_FULLSCREEN, ""},
        {{"-double", "-fullscreen"}, true, 100, true, true, true, 1280, 960, QV_SECONDARY | QV_DOUBLED | QV_FULLSCREEN, ""},
        {{"-volume", "101"}, true, 100, false, false, true, 640, 480, 0, "\"101\""},
        {{"-volume", "loud"}, true, 100, false, false, true, 640, 480, 0, "\"loud\""},
        {{"-volume"}, true, 100, false, false, true, 640, 480, 0, "\"\""},
    };
    for (const auto& c : cases) {
        std::string line;
        // The arguments, each followed by a space, only label failures of this row.
        for (const std::string& a : c.Args) line += a + " ";
        SCOPED_TRACE(line);
        TParameters params("quillmoor", c.Args);
        // Made before Read, so it sees only the lines Read writes; an empty Warning means the log
        // must stay empty.
        TLogCapture log;
        const TGameOptions o = TGameOptions::Read(params);
        EXPECT_EQ(o.Sound, c.Sound);
        EXPECT_EQ(o.Volume, c.Volume);
        EXPECT_EQ(o.Double, c.Double);
        EXPECT_EQ(o.FullScreen, c.FullScreen);
        EXPECT_EQ(o.Pause, c.Pause);
        EXPECT_EQ(o.WindowWidth(), c.Width);
        EXPECT_EQ(o.WindowHeight(), c.Height);
        EXPECT_EQ(o.WindowFlags(), c.Flags);
        if (*c.Warning) {
            // Warnings carry their origin in square brackets, unlike the braces of the fatal error
            // below.
            EXPECT_TRUE(log.Contains("[GameOptions, Read] -volume needs a number from 0 to 100, not " +
                                     std::string(c.Warning) + "; the volume stays at 100"))
                << log.Text();
        } else {
            EXPECT_EQ(log.Text(), "");
        }
    }
}

// "-editor [N]": the level from 1 (default 1, another option may follow);
// a level that is not 1 to 30 ends the start with a clear message.
TEST(GameOptions, EditorLevel) {
    // Level 0 means the editor was not asked for. A following word that starts with a dash is
    // taken as the next option, so "-editor -double" still gives level 1.
    struct {
        std::vector<std::string> Args;
        int32_t Level;       // -1: refused
    } cases[] = {
        {{}, 0},
        {{"-editor"}, 1},
        {{"-editor", "7"}, 7},
        {{"-editor", "30", "-double"}, 30},
        {{"-editor", "-double"}, 1},
        {{"/editor", "2"}, 2},
        {{"-editor", "0"}, -1},
        {{"-editor", "31"}, -1},
        {{"-editor", "five"}, -1},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.Args) line += a + " ";
        SCOPED_TRACE(line);
        TParameters params("quillmoor", c.Args);
        TLogCapture log;
        if (c.Level < 0) {
            try {
                TGameOptions::Read(params);
                ADD_FAILURE() << "accepted";
            } catch (const EFatalError& e) {
                // Every refused row has its value as the second argument, so Args[1] is the text
                // quoted in the message.
                const std::string expected = "-editor needs a level number from 1 to 30, not \"" + c.Args[1] + "\"";
                EXPECT_EQ(std::string(e.what()), expected);
                // The same message must also reach the log, marked with braces, before the
                // exception leaves Read.
                EXPECT_TRUE(log.Contains("{GameOptions, Read} " + expected)) << log.Text();
            }
        } else {
            EXPECT_EQ(TGameOptions::Read(params).EditorLevel, c.Level);
        }
    }
}

// WantsUsage takes raw argv as main receives it, hence the cast to char*. Any of --help, -help, -h
// and /? after the program name asks for usage, while a longer word such as --helpme does not.
TEST(GameOptions, UsageIsAskedFor) {
    struct {
        std::vector<const char*> Args;
        bool Wanted;
    } cases[] = {
        {{"quillmoor"}, false},          {{"quillmoor", "--help"}, true}, {{"quillmoor", "-nolog", "-h"}, true},
        {{"quillmoor", "/?"}, true},     {{"quillmoor", "-help"}, true},  {{"quillmoor", "--helpme"}, false},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.Args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(WantsUsage(static_cast<int>(argv.size()), argv.data()), c.Wanted) << c.Args.back();
    }
}

namespace {

// The application object started on the given command line.
std::unique_ptr<TMain> StartMain(const std::vector<std::string>& args) {
    // The built program's path: its Quillmoor.data is mounted.
    Parameters = std::make_unique<TParameters>(std::string(QM_BINARY_DIR) + "/quillmoor", args);
    // Parameters is assigned before the object is built, which is how the row's options reach it.
    return std::make_unique<TMain>("0.00", "2016.09.23", "0534");
}

}  // namespace

// Each row starts a whole application object and checks the SDL video surface it opened, the draw
// target, sound and pause. The draw target stays 640 by 480 even when the window is doubled.
TEST(GameOptions, WindowAndSoundOfTheApplication) {
    struct {
        std::vector<std::string> Args;
        int Width, Height;
        bool FullScreen;
        int DrawWidth, DrawHeight;
        bool Sound;
        bool Pause;
    } cases[] = {
        {{}, 640, 480, false, 640, 480, true, true},
        {{"-double"}, 1280, 960, false, 640, 480, true, true},
        {{"-fullscreen", "-nosound", "-nopause"}, 640, 480, true, 640, 480, false, false},
    };
    // StartMain overwrites the global Parameters, so the one the test main set is kept here and
    // put back at the end, together with PauseEnabled, which the -nopause row clears.
    std::unique_ptr<TParameters> saved = std::move(Parameters);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.empty() ? "no options" : c.Args[0]);
        std::unique_ptr<TMain> main = StartMain(c.Args);
        SDL_Surface* screen = SDL_GetVideoSurface();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->w, c.Width);
        EXPECT_EQ(screen->h, c.Height);
        EXPECT_EQ((screen->flags & SDL_FULLSCREEN) != 0, c.FullScreen);
        ASSERT_NE(QV_SDL::DrawTarget(), nullptr);
        EXPECT_EQ(QV_SDL::DrawTarget(), ImageTarget);
        EXPECT_EQ(QV_SDL::DrawTarget()->Width(), c.DrawWidth);
        EXPECT_EQ(QV_SDL::DrawTarget()->Height(), c.DrawHeight);
        EXPECT_EQ(SoundRunning(), c.Sound);
        EXPECT_EQ(PauseEnabled, c.Pause);
        // Destroying the object must stop sound before the next row opens another window.
        main.reset();
        EXPECT_FALSE(SoundRunning());
    }
    PauseEnabled = true;
    Parameters = std::move(saved);
}
