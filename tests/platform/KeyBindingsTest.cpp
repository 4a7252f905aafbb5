// The player's controls: the keys file's text, and key and controller
// events turned into the key table the screens read.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/InputEvents.h"
#include "common/TestSupport.h"
#include "platform/KeyBindingsUnit.h"
#include "platform/QV_SDL.h"

namespace {

// Turns an action into the index used by the Keys and Buttons tables.
int32_t A(TAction action) { return static_cast<int32_t>(action); }

// Puts each warning on its own line for failure messages.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Each case starts from the defaults, applies the listed changes, and matches the warnings by
// substring in order. Sections and action names may be in any case, lines may end in CRLF, a key
// may be named with or without the SDLK_ prefix, and "none" unbinds a button. A bad entry drops
// only that line. When a key or button lands on two actions, both actions keep their defaults and
// the other lines still apply. Text that is not INI gives the defaults and no warnings.
TEST(KeyBindings, KeysFileGivesBindingsOrWarnsAndKeepsDefaults) {
    const struct {
        const char* What;
        const char* Text;
        std::map<TAction, int32_t> Keys;     // differences from the defaults
        std::map<TAction, int32_t> Buttons;  // differences from the defaults
        std::vector<std::string> Warnings;   // a piece of each warning, in order
    } cases[] = {
        {"empty", "", {}, {}, {}},
        {"bomb moved, names in any case",
         "[keys]\r\nBomb = x\r\nup=SDLK_w\r\n[Buttons]\r\npause=9\r\nbomb=none\r\n",
         {{TAction::Bomb, 'x'}, {TAction::Up, 'w'}},
         {{TAction::Pause, 9}, {TAction::Bomb, NoButton}},
         {}},
        {"unknown key name", "[Keys]\nbomb=NOSUCHKEY\nleave=q\n", {{TAction::Leave, 'q'}}, {},
         {"unknown key name \"NOSUCHKEY\" for bomb"}},
        {"unknown action", "[Keys]\nfire=x\n", {}, {}, {"[Keys] names no action: \"fire\""}},
        {"a key on two actions", "[Keys]\nbomb=q\nleave=q\npause=z\n", {{TAction::Pause, 'z'}}, {},
         {"The key \"Q\" is bound to more than one action (bomb, leave)"}},
        // The action left on its default shares the key: both keep defaults.
        {"a key on an action's default", "[Keys]\nup=SPACE\n", {}, {},
         {"The key \"SPACE\" is bound to more than one action (up, bomb)"}},
        {"bad button numbers", "[Buttons]\nbomb=-1\nleave=32\nup=two\n", {}, {},
         {"unknown button \"-1\" for bomb", "unknown button \"32\" for leave", "unknown button \"two\" for up"}},
        {"a button on two actions", "[Buttons]\nup=3\ndown=3\n", {}, {},
         {"Button 3 is bound to more than one action (up, down)"}},
        {"not INI at all", "\x01\x02garbage ]]] [\n=\n", {}, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        const TKeyBindings got = TKeyBindings::FromText(c.Text, warnings);
        TKeyBindings expected = TKeyBindings::Defaults();
        for (const auto& [action, key] : c.Keys) expected.Keys[A(action)] = key;
        for (const auto& [action, button] : c.Buttons) expected.Buttons[A(action)] = button;
        EXPECT_EQ(got.Keys, expected.Keys) << c.What;
        EXPECT_EQ(got.Buttons, expected.Buttons) << c.What;
        // The counts must match before warnings are indexed.
        ASSERT_EQ(warnings.size(), c.Warnings.size()) << c.What << "\n" << Joined(warnings);
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.Warnings[i]), std::string::npos) << c.What << ": " << warnings[i];
    }
}

// What the controls screen binds is saved and read back the same; a key or
// button that another action had moves that action to the old one.
TEST(KeyBindings, BindingSwapsAndTheTextReadsBack) {
    // Binding Bomb to 'p' takes Pause's key, so Pause gets Bomb's old Space. Button 1 moves from
    // Leave to Up, and Leave gets Up's old NoButton. The text from ToText must read back equal and
    // without warnings, the keypad Enter key included.
    TKeyBindings b = TKeyBindings::Defaults();
    b.BindKey(TAction::Bomb, 'p');
    EXPECT_EQ(b.Keys[A(TAction::Bomb)], 'p');
    EXPECT_EQ(b.Keys[A(TAction::Pause)], kcSpace);
    b.BindButton(TAction::Up, 1);
    EXPECT_EQ(b.Buttons[A(TAction::Up)], 1);
    EXPECT_EQ(b.Buttons[A(TAction::Leave)], NoButton);
    b.BindKey(TAction::Left, kcKeypadEnter);
    std::vector<std::string> warnings;
    EXPECT_EQ(TKeyBindings::FromText(b.ToText(), warnings), b);
    EXPECT_TRUE(warnings.empty()) << Joined(warnings);
}

// The instructions and the in-game lines name the keys bound now.
TEST(KeyBindings, LabelsNameTheKeysBound) {
    // Direction keys are listed up, left, down, right, joined by spaces. The defaults read
    // "Arrows", but once one of them is remapped all four are named. Key names have a capital
    // first letter, as in "Rctrl".
    const struct {
        const char* KeysFile;
        const char* Directions;
        const char* Bomb;
        const char* Leave;
        const char* Pause;
    } cases[] = {
        {"", "Arrows", "Space", "Escape", "P"},
        {"[Keys]\nup=w\nleft=a\ndown=s\nright=d\nbomb=RCTRL\nleave=BACKSPACE\npause=F1\n", "W A S D", "Rctrl",
         "Backspace", "F1"},
        {"[Keys]\nright=KP6\n", "Up Left Down Kp6", "Space", "Escape", "P"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        // The label functions read the global KeyBindings, so each case installs its bindings
        // there.
        KeyBindings = TKeyBindings::FromText(c.KeysFile, warnings);
        EXPECT_EQ(DirectionKeysLabel(), c.Directions);
        EXPECT_EQ(ActionKeyLabel(TAction::Bomb), c.Bomb);
        EXPECT_EQ(ActionKeyLabel(TAction::Leave), c.Leave);
        EXPECT_EQ(ActionKeyLabel(TAction::Pause), c.Pause);
    }
    // The global is shared with later tests, so the defaults are put back. A code with no name is
    // shown as "Key 400".
    KeyBindings = TKeyBindings::Defaults();
    EXPECT_EQ(KeyLabel(400), "Key 400");
}





// The event poll's translation: after the events, exactly these codes of the
// key table are down.
TEST(KeyTranslation, KeysAndControllerReachTheKeyTableThroughTheBindings) {
    // A bound key sets the code of its action's default key, so with bomb=x, X sets Space and
    // Space itself sets nothing. Button 0 and Return both also confirm with Return, and buttons 7
    // and 9 both give P. A second controller is ignored. The hat and the stick press the default
    // direction codes even when a direction is remapped. A stick value of exactly StickDeadZone
    // still counts as inside the dead zone, and axes 2 and 3 do nothing. Releasing the hat does
    // not release a direction the stick still holds.
    const struct {
        const char* What;
        const char* KeysFile;
        std::vector<SDL_Event> Events;
        std::set<int32_t> Down;
    } cases[] = {
        {"default keys stand for themselves", "",
         {Key(kcSpace, true), Key(kcUp, true), Key('q', true), Key(kcReturn, true)},
         {kcSpace, kcUp, 'q', kcReturn}},
        {"a key let go", "", {Key(kcSpace, true), Key(kcSpace, false)}, {}},
        {"the bomb moved to X", "[Keys]\nbomb=x\n", {Key('x', true)}, {kcSpace}},
        {"Space is free once the bomb moved", "[Keys]\nbomb=x\n", {Key(kcSpace, true)}, {}},
        {"Return confirms whatever is bound", "[Keys]\nbomb=RETURN\n", {Key(kcReturn, true)}, {kcSpace, kcReturn}},
        {"up on W, the arrow free", "[Keys]\nup=w\n", {Key(kcUp, true), Key('w', true)}, {kcUp}},
        {"button 0 bombs and confirms", "", {Button(0, true)}, {kcSpace, kcReturn}},
        {"button 1 leaves", "", {Button(1, true)}, {kcEscape}},
        {"start as button 7", "", {Button(7, true)}, {kcP}},
        {"start as button 9", "", {Button(9, true)}, {kcP}},
        {"button 9 once pause has another", "[Buttons]\npause=2\n", {Button(9, true), Button(2, true)}, {kcP}},
        {"an unbound button", "", {Button(5, true)}, {}},
        {"a second controller", "", {Button(0, true, 1)}, {}},
        {"a remapped button", "[Buttons]\nbomb=3\nleave=0\n", {Button(3, true), Button(0, true)},
         {kcSpace, kcReturn, kcEscape}},
        {"hat up and left", "", {Hat(SDL_HAT_LEFTUP)}, {kcUp, kcLeft}},
        {"hat back to the centre", "", {Hat(SDL_HAT_RIGHT), Hat(SDL_HAT_CENTERED)}, {}},
        {"stick left and down", "", {Stick(0, -20000), Stick(1, 20000)}, {kcLeft, kcDown}},
        {"stick within the dead zone", "", {Stick(0, -StickDeadZone), Stick(1, 5000)}, {}},
        {"stick back into the dead zone", "", {Stick(0, 32767), Stick(0, 3000)}, {}},
        {"other axes", "", {Stick(2, 32767), Stick(3, -32768)}, {}},
        {"hat let go while the stick holds", "", {Hat(SDL_HAT_LEFT), Stick(0, -30000), Hat(SDL_HAT_CENTERED)},
         {kcLeft}},
        {"the hat follows the bindings' codes", "[Keys]\nup=w\n", {Hat(SDL_HAT_UP)}, {kcUp}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        KeyBindings = TKeyBindings::FromText(c.KeysFile, warnings);
        ASSERT_TRUE(warnings.empty()) << c.What;
        // The key table and the controller state carry over between cases, so both are cleared
        // first.
        QV_SDL::ReleaseKeys();
        QV_SDL::ResetController();
        for (const SDL_Event& e : c.Events) EXPECT_TRUE(QV_SDL::TranslateInput(e)) << c.What;
        std::set<int32_t> down;
        // Collects every code in the table that is down, so extra codes fail the case as well as
        // missing ones.
        for (int32_t k = 0; k < KeyTableSize; ++k)
            if (KeyDown[k]) down.insert(k);
        EXPECT_EQ(down, c.Down) << c.What;
    }
    // Puts back the default bindings and clears the key table and controller state for later
    // tests.
    KeyBindings = TKeyBindings::Defaults();
    QV_SDL::ReleaseKeys();
    QV_SDL::ResetController();
}

// The last key or button pressed, for the controls screen to bind: the
// key's own code, before the bindings.
TEST(KeyTranslation, LastPressIsTheKeyOrButtonItself) {
    // The last press keeps the raw key code, before the bindings, and it survives the key's
    // release. Both values are -1 when nothing was pressed or after ForgetLastPress.
    KeyBindings = TKeyBindings::Defaults();
    QV_SDL::ForgetLastPress();
    QV_SDL::TranslateInput(Key(kcSpace, true));
    QV_SDL::TranslateInput(Key(kcSpace, false));
    EXPECT_EQ(QV_SDL::LastKeyPressed(), kcSpace);
    EXPECT_EQ(QV_SDL::LastButtonPressed(), -1);
    QV_SDL::TranslateInput(Button(4, true));
    EXPECT_EQ(QV_SDL::LastButtonPressed(), 4);
    QV_SDL::ForgetLastPress();
    EXPECT_EQ(QV_SDL::LastKeyPressed(), -1);
    EXPECT_EQ(QV_SDL::LastButtonPressed(), -1);
    QV_SDL::ReleaseKeys();
}

// Saving writes the whole file through a new one renamed over it; when the
// rename cannot be made, the old bindings stay in use and nothing is left
// behind.
TEST(KeyBindings, SaveWritesTheFileOrKeepsTheOldBindings) {
    // A successful save installs the new bindings as the global KeyBindings and writes exactly
    // their ToText.
    TCurrentDirectory here("keys-save");

    TKeyBindings moved = TKeyBindings::Defaults();
    moved.BindKey(TAction::Bomb, 'x');
    std::string problem;
    EXPECT_TRUE(SaveKeyBindings(moved, problem)) << problem;
    EXPECT_EQ(KeyBindings, moved);
    EXPECT_EQ(ReadFileBytes(KeysFileName), moved.ToText());

    // A directory in the file's place cannot be replaced.
    KeyBindings = TKeyBindings::Defaults();
    // With a directory at the file's name the rename fails, so the save reports a problem. The
    // global stays at the defaults, and no ".new" file is left behind.
    ASSERT_EQ(unlink(KeysFileName), 0);
    ASSERT_EQ(mkdir(KeysFileName, 0700), 0);
    EXPECT_FALSE(SaveKeyBindings(moved, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(KeyBindings, TKeyBindings::Defaults());
    EXPECT_NE(access((std::string(KeysFileName) + ".new").c_str(), F_OK), 0);
}

}  // namespace
