// The controls screen with the real game data: rows chosen and bound with
// keys or the controller, saved or left unsaved.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/KeyBindingsUnit.h"
#include "screens/KVLControlsUnit.h"
#include "screens/ScreenTestSupport.h"

namespace {

// A press is a down event followed by its up event. Run posts them on consecutive frames.
struct TPress {
    SDL_Event Down, Up;
};

TPress Key(SDLKey sym) {
    TPress p{};
    p.Down.type = SDL_KEYDOWN;
    p.Down.key.keysym.sym = sym;
    p.Up.type = SDL_KEYUP;
    p.Up.key.keysym.sym = sym;
    return p;
}

// The button index is narrowed to the 8-bit field that SDL's joystick button event uses.
TPress Button(int button) {
    TPress p{};
    p.Down.type = SDL_JOYBUTTONDOWN;
    p.Down.jbutton.button = static_cast<uint8_t>(button);
    p.Up.type = SDL_JOYBUTTONUP;
    p.Up.jbutton.button = static_cast<uint8_t>(button);
    return p;
}

// A hat push down followed by a return to centre acts as the controller's "down" step, so it moves
// the row just like the Down key.
TPress HatDown() {
    TPress p{};
    p.Down.type = p.Up.type = SDL_JOYHATMOTION;
    p.Down.jhat.value = SDL_HAT_DOWN;
    p.Up.jhat.value = SDL_HAT_CENTERED;
    return p;
}

// Times and Then build a press script by repeating one press and by joining parts in order.
std::vector<TPress> Times(int n, const TPress& press) { return std::vector<TPress>(static_cast<size_t>(n), press); }

std::vector<TPress> Then(std::initializer_list<std::vector<TPress>> parts) {
    std::vector<TPress> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class ControlsScreen : public TGameDataScreen {
protected:
    // The current directory is made only when the game data is present, so KeysFileName is written
    // inside the test's own directory.
    void SetUp() override {
        TGameDataScreen::SetUp();
        if (IsSkipped()) return;
        Here = std::make_unique<TCurrentDirectory>("controls");
    }
    void TearDown() override {
        // The global bindings, any posted events still unplayed, held keys and the controller are
        // all reset, so no state carries over into the next test.
        KeyBindings = TKeyBindings::Defaults();
        TestPlatform().ClearPosted();
        QV_SDL::ReleaseKeys();
        QV_SDL::ResetController();
        Here.reset();
    }

    // One controls screen with a press every three frames; its answer.
    static int32_t Run(const std::vector<TPress>& presses) {
        THeadlessPlatform& platform = TestPlatform();
        const uint32_t first = platform.FramesShown;
        for (size_t i = 0; i < presses.size(); ++i) {
            // Press i goes down at frame first + 3i + 1 and up at + 2, leaving one free frame in
            // between. For two presses that gives frames first+1, +2, +4 and +5.
            platform.Post(first + 3 * static_cast<uint32_t>(i) + 1, presses[i].Down);
            platform.Post(first + 3 * static_cast<uint32_t>(i) + 2, presses[i].Up);
        }
        // The Escape at late only ends a screen that outlived its script, and the check below then
        // reports it.
        const uint32_t late = first + 3 * static_cast<uint32_t>(presses.size()) + 30;
        platform.PostKey(late, SDLK_ESCAPE, true);
        platform.PostKey(late + 1, SDLK_ESCAPE, false);
        TKVLControls screen;
        const int32_t answer = RunScreen(screen);
        EXPECT_LT(platform.FramesShown, late) << "the screen did not end after the presses";
        // Clearing drops the Escape that went unused, so it cannot reach the next Run.
        platform.ClearPosted();
        return answer;
    }

    std::unique_ptr<TCurrentDirectory> Here;
};

// The rows: up, down, left, right, bomb, leave, pause, Defaults, Save.
TEST_F(ControlsScreen, BindsKeysAndButtonsAndSavesThem) {
    // Rows count from 0, so saveRow - bombRow Down presses move from the bomb's row to Save.
    const int bombRow = 4, saveRow = TKVLControls::SaveRow;
    const struct {
        const char* What;
        std::vector<TPress> Presses;
        std::vector<std::pair<TAction, int32_t>> Keys, Buttons;  // bound after, beyond the defaults
    } cases[] = {
        {"the bomb on X",
         Then({Times(bombRow, Key(SDLK_DOWN)), {Key(SDLK_RETURN), Key(SDLK_x)}, Times(saveRow - bombRow, Key(SDLK_DOWN)),
               {Key(SDLK_RETURN)}}),
         {{TAction::Bomb, 'x'}},
         {}},
        {"the bomb on pause's key: pause takes Space",
         Then({Times(bombRow, Key(SDLK_DOWN)), {Key(SDLK_SPACE), Key(SDLK_p)}, Times(saveRow - bombRow, Key(SDLK_DOWN)),
               {Key(SDLK_SPACE)}}),
         {{TAction::Bomb, 'p'}, {TAction::Pause, kcSpace}},
         {}},
        {"from the controller alone: the bomb on button 3",
         Then({Times(bombRow, HatDown()), {Button(0), Button(3)}, Times(saveRow - bombRow, HatDown()), {Button(0)}}),
         {},
         {{TAction::Bomb, 3}}},
        {"Escape while waiting binds Escape; leave takes the old key",
         Then({{Key(SDLK_RETURN), Key(SDLK_ESCAPE)}, Times(saveRow, Key(SDLK_DOWN)), {Key(SDLK_RETURN)}}),
         {{TAction::Up, kcEscape}, {TAction::Leave, kcUp}},
         {}},
    };
    // Each case starts from the defaults with no keys file. The expected bindings are therefore
    // the defaults plus only that case's listed changes.
    for (const auto& c : cases) {
        KeyBindings = TKeyBindings::Defaults();
        unlink(KeysFileName);
        EXPECT_EQ(Run(c.Presses), TKVLControls::ResultBack) << c.What;
        TKeyBindings expected = TKeyBindings::Defaults();
        for (const auto& [action, key] : c.Keys) expected.Keys[static_cast<int32_t>(action)] = key;
        for (const auto& [action, button] : c.Buttons) expected.Buttons[static_cast<int32_t>(action)] = button;
        EXPECT_EQ(KeyBindings, expected) << c.What;
        std::vector<std::string> warnings;
        // The file written by Save must read back to the same bindings with no warnings.
        EXPECT_EQ(TKeyBindings::FromText(ReadFileBytes(KeysFileName), warnings), expected) << c.What;
        EXPECT_TRUE(warnings.empty()) << c.What;
    }
}

// Leaving changes nothing; "Defaults" then saving writes the defaults.
TEST_F(ControlsScreen, LeavingKeepsAndDefaultsRestore) {
    TKeyBindings moved = TKeyBindings::Defaults();
    moved.BindKey(TAction::Bomb, 'x');
    KeyBindings = moved;
    // Down and Return wait for a key on the down row, z binds it, and Escape leaves the screen.
    // The unsaved change must then be dropped.
    EXPECT_EQ(Run({Key(SDLK_DOWN), Key(SDLK_RETURN), Key(SDLK_z), Key(SDLK_ESCAPE)}), TKVLControls::ResultBack);
    EXPECT_EQ(KeyBindings, moved);
    // No keys file exists, because Save was never chosen.
    EXPECT_NE(access(KeysFileName, F_OK), 0);

    // After Defaults, one more Down reaches Save, and Return writes the restored bindings.
    EXPECT_EQ(Run(Then({Times(TKVLControls::DefaultsRow, Key(SDLK_DOWN)), {Key(SDLK_RETURN), Key(SDLK_DOWN), Key(SDLK_RETURN)}})),
              TKVLControls::ResultBack);
    EXPECT_EQ(KeyBindings, TKeyBindings::Defaults());
    EXPECT_EQ(ReadFileBytes(KeysFileName), TKeyBindings::Defaults().ToText());
}

}  // namespace
