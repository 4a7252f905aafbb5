/*
 * Checks the setup-command handler end to end: its schema of "TYPE.KEY=KIND" entries, its table of
 * SDL key names, how AddOneCommand and AddCommands check values and store them per group and key,
 * and how ClearGroup removes them. The handler itself is a string list of "GROUP.KEY" entries,
 * each holding the values stored for that key. Most tests build a handler of their own. The
 * rejection test uses the global SetupCommandHandler. The last tests replace the FatalExit hook to
 * show what a rejected command leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "SDL_keysym.h"
#include "common/TestSupport.h"
#include "config/SetupCommandUnit.h"
#include "core/Exceptions.h"

namespace {

using Lines = std::vector<std::string>;

// Copies the strings in index order into a vector, so gtest can compare whole lists and print both
// sides when they differ.
Lines ToLines(const TStringList& list) {
    Lines out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

// Dereferences the list GetValues returns without a check; the unknown-group case in the
// single-key test expects an empty list here, so a list must come back even then.
Lines Values(const TSetupCommandHandler& h, const std::string& group, const std::string& key) {
    return ToLines(*h.GetValues(group, key));
}

}  // namespace

// KIND is the last part of each entry; the rejection test shows N, B, C, RRGGBB and SDLK_KEYNAME
// each checked with its own message.
TEST(SetupCommands, SchemaBooleanWordsAndMultiKeys) {
    TSetupCommandHandler h;
    Lines menu;
    for (const auto& e : ToLines(*h.Schema))
        if (e.rfind("MENU.", 0) == 0) menu.push_back(e);
    EXPECT_EQ(menu, (Lines{"MENU.X=N", "MENU.Y=N", "MENU.WIDTH=N", "MENU.HEIGHT=N", "MENU.ALIGNX=S", "MENU.ALIGNY=S",
                           "MENU.FONT1=N", "MENU.FONT2=N", "MENU.FONT3=N", "MENU.TEXTALIGN=S", "MENU.TEXTOFFSETY=N",
                           "MENU.ROWHEIGHT=N", "MENU.CYCLEOPTIONS=B", "MENU.KEYUP=SDLK_KEYNAME",
                           "MENU.KEYDOWN=SDLK_KEYNAME", "MENU.KEYLEFT=SDLK_KEYNAME", "MENU.KEYRIGHT=SDLK_KEYNAME",
                           "MENU.KEYSELECT=SDLK_KEYNAME", "MENU.KEYESCAPE=SDLK_KEYNAME", "MENU.BACKGROUND=RRGGBB",
                           "MENU.SELECTEDBACKGROUND=RRGGBB", "MENU.HEADERBACKGROUND=RRGGBB", "MENU.ITEM=S",
                           "MENU.ITEMEXT=S"}));
    // Types in order, each with its number of keys.
    std::vector<std::pair<std::string, int>> types;
    // Groups consecutive entries by the text before the first '.', so the check also proves each
    // type's entries are contiguous: a type appearing twice would show up as two pairs. The counts
    // 16+22+24+10+17 sum to 89, the size the unit test expects.
    for (const auto& e : ToLines(*h.Schema)) {
        std::string type = e.substr(0, e.find('.'));
        if (types.empty() || types.back().first != type) types.push_back({type, 0});
        ++types.back().second;
    }
    EXPECT_EQ(types, (std::vector<std::pair<std::string, int>>{
                         {"EDITBOX", 16}, {"LISTBOX", 22}, {"MENU", 24}, {"SCROLLBOX", 10}, {"BUTTON", 17}}));
    // Index 10 falls inside the first 16 entries, the EDITBOX block.
    EXPECT_EQ(h.Schema->Strings(10), "EDITBOX.PASSWORDCHAR=C");
    EXPECT_EQ(h.Schema->Strings(h.Schema->Count() - 1), "BUTTON.ONMOUSELEAVE=S");
    // Only these keys collect values; every other key keeps just its last value.
    EXPECT_EQ(ToLines(*h.MultiKeys), (Lines{"LISTBOX.ITEM", "MENU.ITEM", "MENU.ITEMEXT"}));
    // The words that mean true are listed first, then the ones that mean false.
    EXPECT_EQ(ToLines(*h.BooleanWords), (Lines{"TRUE", "YES", "Y", "I", "1", "FALSE", "NO", "N", "0"}));
    // A fresh handler holds no GROUP.KEY entries.
    EXPECT_EQ(h.Count(), 0);
}

TEST(SetupCommands, KeyNamesAreSdlKeyCodes) {
    struct Key {
        const char* name;
        int code;
    } const sdl[] = {
        {"UNKNOWN", SDLK_UNKNOWN}, {"FIRST", SDLK_FIRST}, {"BACKSPACE", SDLK_BACKSPACE}, {"TAB", SDLK_TAB},
        {"CLEAR", SDLK_CLEAR}, {"RETURN", SDLK_RETURN}, {"PAUSE", SDLK_PAUSE}, {"ESCAPE", SDLK_ESCAPE},
        {"SPACE", SDLK_SPACE}, {"EXCLAIM", SDLK_EXCLAIM}, {"QUOTEDBL", SDLK_QUOTEDBL}, {"HASH", SDLK_HASH},
        {"DOLLAR", SDLK_DOLLAR}, {"AMPERSAND", SDLK_AMPERSAND}, {"QUOTE", SDLK_QUOTE}, {"LEFTPAREN", SDLK_LEFTPAREN},
        {"RIGHTPAREN", SDLK_RIGHTPAREN}, {"ASTERISK", SDLK_ASTERISK}, {"PLUS", SDLK_PLUS}, {"COMMA", SDLK_COMMA},
        {"MINUS", SDLK_MINUS}, {"PERIOD", SDLK_PERIOD}, {"SLASH", SDLK_SLASH}, {"0", SDLK_0}, {"1", SDLK_1},
        {"2", SDLK_2}, {"3", SDLK_3}, {"4", SDLK_4}, {"5", SDLK_5}, {"6", SDLK_6}, {"7", SDLK_7}, {"8", SDLK_8},
        {"9", SDLK_9}, {"COLON", SDLK_COLON}, {"SEMICOLON", SDLK_SEMICOLON}, {"LESS", SDLK_LESS},
        {"EQUALS", SDLK_EQUALS}, {"GREATER", SDLK_GREATER}, {"QUESTION", SDLK_QUESTION}, {"AT", SDLK_AT},
        {"LEFTBRACKET", SDLK_LEFTBRACKET}, {"BACKSLASH", SDLK_BACKSLASH}, {"RIGHTBRACKET", SDLK_RIGHTBRACKET},
        {"CARET", SDLK_CARET}, {"UNDERSCORE", SDLK_UNDERSCORE}, {"BACKQUOTE", SDLK_BACKQUOTE}, {"A", SDLK_a},
        {"B", SDLK_b}, {"C", SDLK_c}, {"D", SDLK_d}, {"E", SDLK_e}, {"F", SDLK_f}, {"G", SDLK_g}, {"H", SDLK_h},
        {"I", SDLK_i}, {"J", SDLK_j}, {"K", SDLK_k}, {"L", SDLK_l}, {"M", SDLK_m}, {"N", SDLK_n}, {"O", SDLK_o},
        {"P", SDLK_p}, {"Q", SDLK_q}, {"R", SDLK_r}, {"S", SDLK_s}, {"T", SDLK_t}, {"U", SDLK_u}, {"V", SDLK_v},
        {"W", SDLK_w}, {"X", SDLK_x}, {"Y", SDLK_y}, {"Z", SDLK_z}, {"DELETE", SDLK_DELETE}, {"KP0", SDLK_KP0},
        {"KP1", SDLK_KP1}, {"KP2", SDLK_KP2}, {"KP3", SDLK_KP3}, {"KP4", SDLK_KP4}, {"KP5", SDLK_KP5},
        {"KP6", SDLK_KP6}, {"KP7", SDLK_KP7}, {"KP8", SDLK_KP8}, {"KP9", SDLK_KP9}, {"KP_PERIOD", SDLK_KP_PERIOD},
        {"KP_DIVIDE", SDLK_KP_DIVIDE}, {"KP_MULTIPLY", SDLK_KP_MULTIPLY}, {"KP_MINUS", SDLK_KP_MINUS},
        {"KP_PLUS", SDLK_KP_PLUS}, {"KP_ENTER", SDLK_KP_ENTER}, {"KP_EQUALS", SDLK_KP_EQUALS}, {"UP", SDLK_UP},
        {"DOWN", SDLK_DOWN}, {"RIGHT", SDLK_RIGHT}, {"LEFT", SDLK_LEFT}, {"INSERT", SDLK_INSERT},
        {"HOME", SDLK_HOME}, {"END", SDLK_END}, {"PAGEUP", SDLK_PAGEUP}, {"PAGEDOWN", SDLK_PAGEDOWN},
        {"F1", SDLK_F1}, {"F2", SDLK_F2}, {"F3", SDLK_F3}, {"F4", SDLK_F4}, {"F5", SDLK_F5}, {"F6", SDLK_F6},
        {"F7", SDLK_F7}, {"F8", SDLK_F8}, {"F9", SDLK_F9}, {"F10", SDLK_F10}, {"F11", SDLK_F11}, {"F12", SDLK_F12},
        {"F13", SDLK_F13}, {"F14", SDLK_F14}, {"F15", SDLK_F15}, {"NUMLOCK", SDLK_NUMLOCK},
        {"CAPSLOCK", SDLK_CAPSLOCK}, {"SCROLLOCK", SDLK_SCROLLOCK}, {"RSHIFT", SDLK_RSHIFT}, {"LSHIFT", SDLK_LSHIFT},
        {"RCTRL", SDLK_RCTRL}, {"LCTRL", SDLK_LCTRL}, {"RALT", SDLK_RALT}, {"LALT", SDLK_LALT},
        {"RMETA", SDLK_RMETA}, {"LMETA", SDLK_LMETA}, {"LSUPER", SDLK_LSUPER}, {"RSUPER", SDLK_RSUPER},
        {"MODE", SDLK_MODE}, {"COMPOSE", SDLK_COMPOSE}, {"HELP", SDLK_HELP}, {"PRINT", SDLK_PRINT},
        {"SYSREQ", SDLK_SYSREQ}, {"BREAK", SDLK_BREAK}, {"MENU", SDLK_MENU}, {"POWER", SDLK_POWER},
        {"EURO", SDLK_EURO}, {"UNDO", SDLK_UNDO},
    };
    // KeyNames is static; each entry is a name without the SDLK_ prefix, with the key code as a
    // decimal string.
    const TStringList& names = TSetupCommandHandler::KeyNames();
    EXPECT_EQ(names.Count(), 137);
    std::set<std::string> seen;
    for (const auto& k : sdl) {
        // Checks that every name in the table maps to its SDL code.
        EXPECT_EQ(names.Values(k.name), std::to_string(k.code)) << k.name;
        seen.insert(k.name);
    }
    // Checks the other direction, that the handler has no name missing from the table; with the
    // set size below, this proves both name sets are equal.
    for (int32_t i = 0; i < names.Count(); ++i) EXPECT_TRUE(seen.count(names.Names(i))) << names.Names(i);
    EXPECT_EQ(seen.size(), 137u);
}

// Each case uses a fresh handler and group "7". Keys match in any case. The SDLK_ prefix is
// optional and its case is ignored. A bare key with no '=' stores "Y". Boolean words are stored as
// typed. A value may itself contain '=' ("Item=Quit=Q" stores "Quit=Q"). An empty value is
// accepted for Item, while "X=" is rejected.
TEST(SetupCommands, AcceptedCommandsAndStoredValues) {
    struct Case {
        const char* type;
        const char* command;
        const char* key;
        const char* stored;
    } cases[] = {
        {"Menu", "KeyUp=Up", "KEYUP", "273"},
        {"Menu", "keyup=up", "KeyUp", "273"},
        {"Menu", "KeyUp=SDLK_UP", "KEYUP", "273"},
        {"menu", "KEYUP=sdlk_Up", "keyup", "273"},
        {"Menu", "KeySelect=Return", "KeySelect", "13"},
        {"Menu", "KeyEscape=escape", "KeyEscape", "27"},
        {"Menu", "KeyLeft=SDLK_a", "KeyLeft", "97"},
        {"Menu", "KeyRight=SDLK_0", "KeyRight", "48"},
        {"Menu", "KeyDown=kp_enter", "KeyDown", "271"},
        {"Menu", "CycleOptions", "CycleOptions", "Y"},
        {"Menu", "CycleOptions=no", "CycleOptions", "no"},
        {"Menu", "CycleOptions=I", "CycleOptions", "I"},
        {"Menu", "Width=540", "Width", "540"},
        {"Menu", "TextOffsetY=-4", "TextOffsetY", "-4"},
        {"Menu", "AlignX=Center", "AlignX", "Center"},
        {"Menu", "Background=00FF80", "Background", "00FF80"},
        {"Menu", "Item=Quit=Q", "Item", "Quit=Q"},
        {"Menu", "Item=", "Item", ""},
        {"EditBox", "PasswordChar=*", "PasswordChar", "*"},
        {"EditBox", "Transparent=false", "Transparent", "false"},
        {"Button", "Caption=Hello, World", "Caption", "Hello, World"},
        {"ScrollBox", "ViewTop=12", "ViewTop", "12"},
    };
    for (const auto& c : cases) {
        TSetupCommandHandler h;
        h.AddOneCommand(c.type, "7", c.command);
        EXPECT_EQ(Values(h, "7", c.key), Lines{c.stored}) << c.type << " " << c.command;
        // GetValue gives the first stored value, which here is the only one.
        EXPECT_EQ(h.GetValue("7", c.key), c.stored) << c.command;
        // One command adds exactly one GROUP.KEY entry.
        EXPECT_EQ(h.Count(), 1) << c.command;
    }
}

// X in group "0" ends as "2" because the second call replaces it. Item and ItemExt append in call
// order. GetValue on a repeatable key returns the first value ("\"x\" \"y\""). A missing key gives
// "" and a missing group gives an empty list. The handler's entries are upper-cased, with one per
// key rather than per value, in order of first use.
TEST(SetupCommands, SingleKeysKeepTheLastValueRepeatableKeysCollect) {
    TSetupCommandHandler h;
    h.AddCommands("Menu", "0", "X=1|Item=a|ItemExt=\"x\" \"y\"");
    h.AddCommands("Menu", "0", "X=2|Item=b|ItemExt=\"z\"");
    h.AddCommands("Menu", "1", "X=9");
    h.AddCommands("ListBox", "2", "Item=p|Item=q");
    EXPECT_EQ(Values(h, "0", "X"), Lines{"2"});
    EXPECT_EQ(Values(h, "0", "item"), (Lines{"a", "b"}));
    EXPECT_EQ(Values(h, "0", "ItemExt"), (Lines{"\"x\" \"y\"", "\"z\""}));
    EXPECT_EQ(h.GetValue("0", "ItemExt"), "\"x\" \"y\"");
    EXPECT_EQ(Values(h, "1", "X"), Lines{"9"});
    EXPECT_EQ(Values(h, "2", "Item"), (Lines{"p", "q"}));
    EXPECT_EQ(h.GetValue("1", "Y"), "");
    EXPECT_EQ(Values(h, "9", "X"), Lines{});
    EXPECT_EQ(ToLines(h), (Lines{"0.X", "0.ITEM", "0.ITEMEXT", "1.X", "2.ITEM"}));
}

// Splits at '|' except inside double quotes, and the quotes stay in the value. Empty pieces are
// skipped. An unclosed double quote swallows the rest of the text, so the last case never sets X.
TEST(SetupCommands, AddCommandsSplitsOutsideQuotes) {
    struct Case {
        const char* text;
        Lines items;
        const char* x;
    } cases[] = {
        {"X=320|Item=a", {"a"}, "320"},
        {"Item=\"a|b\"|X=1|", {"\"a|b\""}, "1"},
        {"Item='a|X=5|Item=b'", {"'a", "b'"}, "5"},  // single quotes do not group
        {"Item=a||X=3|", {"a"}, "3"},
        {"", {}, ""},
        {"|", {}, ""},
        {"Item=\"open|X=4", {"\"open|X=4"}, ""},
    };
    for (const auto& c : cases) {
        TSetupCommandHandler h;
        h.AddCommands("ListBox", "g", c.text);
        EXPECT_EQ(Values(h, "g", "Item"), c.items) << c.text;
        EXPECT_EQ(h.GetValue("g", "X"), c.x) << c.text;
    }
}

// ClearGroup ignores case ("q" removes "Q") and matches the whole group name, so clearing "1"
// leaves "10" and "P1". Group names are stored upper-cased.
TEST(SetupCommands, ClearGroupRemovesOnlyThatGroup) {
    TSetupCommandHandler h;
    h.AddCommands("Menu", "1", "X=1|Item=a|Item=b");
    h.AddCommands("Menu", "10", "X=10");
    h.AddCommands("Menu", "p1", "X=11");
    h.AddCommands("Menu", "Q", "X=12");
    h.ClearGroup("1");
    h.ClearGroup("q");
    EXPECT_EQ(ToLines(h), (Lines{"10.X", "P1.X"}));
    // After the clear, group "1" starts a new Item list instead of appending to a and b.
    h.AddOneCommand("Menu", "1", "Item=c");
    EXPECT_EQ(Values(h, "1", "Item"), Lines{"c"});
}

TEST(SetupCommands, UnitCreatesTheHandler) {
    ASSERT_NE(SetupCommandHandler, nullptr);
    // 89 is the sum of the five per-type counts in the schema test.
    EXPECT_EQ(SetupCommandHandler->Schema->Count(), 89);
}

// A rejected command logs one error line and raises it as a fatal error
// (which ends the program with code 1), with the line's text.
TEST(SetupCommands, RejectedCommandsAreFatal) {
    // Errors are logged as "{source} text", so each expected log line is this prefix plus the
    // message.
    const std::string src = "{SetupCommandUnit, TSetupCommandHandler.AddOneCommand} ";
    struct Case {
        const char* type;
        const char* command;
        std::string line;
    } cases[] = {
        {"Menu", "Width=abc", "Numeric value expected! (WIDTH=abc)"},
        {"Menu", "X=", "Numeric value expected! (X=)"},
        {"Menu", "CycleOptions=maybe", "Boolean value expected! (CYCLEOPTIONS=maybe)"},
        {"EditBox", "PasswordChar=ab", "Char value expected! (PASSWORDCHAR=ab)"},
        {"EditBox", "CursorChar=", "Char value expected! (CURSORCHAR=)"},
        {"Menu", "Background=00ff80", "RGB value expected (6 hex digits: rrggbb)! (BACKGROUND=00ff80)"},
        {"Menu", "Background=", "RGB value expected (6 hex digits: rrggbb)! (BACKGROUND=)"},
        {"Menu", "KeyUp=Upp", "SDLK_KeyName value expected (see them in SDL.PAS)! (KEYUP=Upp)"},
        {"Menu", "KeyUp=SDLK_", "SDLK_KeyName value expected (see them in SDL.PAS)! (KEYUP=SDLK_)"},
        {"Menu", "KeyUp=SDLK_nope", "SDLK_KeyName value expected (see them in SDL.PAS)! (KEYUP=nope)"},
        {"Menu", "Caption=Hi", "Unknown identifier! (CAPTION=Hi)"},
        {"Menu", "Colour", "Unknown identifier! (COLOUR=Y)"},
        {"Widget", "X=1", "Unknown identifier! (X=1)"},
        {"Menu", " X=1", "Unknown identifier! ( X=1)"},
    };
    for (const auto& c : cases) {
        // Captures the log lines written while it is in scope, one capture per case.
        TLogCapture cap;
        try {
            SetupCommandHandler->AddOneCommand(c.type, "5", c.command);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
            ADD_FAILURE() << c.command << " accepted";
        } catch (const EFatalError& e) {
            EXPECT_EQ(e.what(), c.line);
        }
        EXPECT_TRUE(cap.Contains(src + c.line)) << c.command << "\n" << cap.Text();
    }
}

// The batch stops at the rejected command: the later Y=7 is never stored, and the values stored
// before stay.
TEST(SetupCommands, NothingIsStoredForTheRejectedCommand) {
    TSetupCommandHandler h;
    h.AddCommands("Menu", "g", "Width=10|X=5");
    EXPECT_THROW(h.AddCommands("Menu", "g", "Width=abc|Y=7"), EFatalError);
    EXPECT_EQ(h.GetValue("g", "X"), "5");
    EXPECT_EQ(h.GetValue("g", "Width"), "10");
    EXPECT_EQ(h.GetValue("g", "Y"), "");
}

namespace {
struct RejectedCommand {};
// Ignores the exit code it is passed and throws a type distinct from EFatalError, so the test can
// tell which path raised.
[[noreturn]] void ThrowRejected(int) { throw RejectedCommand{}; }
void ReturnFromFatalExit(int) {}
}  // namespace

// A replaced fatal exit that throws lets the caller go on: the error line is
// written, the rejected command stores nothing, the group's earlier values stay.
TEST(SetupCommands, ReplacedFatalExitThatThrowsGoesOn) {
    TSetupCommandHandler h;
    h.FatalExit = ThrowRejected;
    TLogCapture cap;
    h.AddCommands("Menu", "g", "Width=10");
    // X=5 comes before the rejected command in the same batch and is stored. Y=7 comes after it
    // and is not reached.
    EXPECT_THROW(h.AddCommands("Menu", "g", "X=5|Width=abc|Y=7"), RejectedCommand);
    EXPECT_TRUE(cap.Contains("{SetupCommandUnit, TSetupCommandHandler.AddOneCommand} Numeric value expected! (WIDTH=abc)"))
        << cap.Text();
    EXPECT_EQ(h.GetValue("g", "Width"), "10");
    EXPECT_EQ(h.GetValue("g", "X"), "5");
    EXPECT_EQ(h.GetValue("g", "Y"), "");
    h.ClearGroup("g");
    // Count 0 after clearing "g" shows that no entry was made outside that group.
    EXPECT_EQ(h.Count(), 0);
}

// Even when the hook returns, AddOneCommand still throws EFatalError and stores nothing.
TEST(SetupCommands, ReplacedFatalExitThatReturnsStillRaises) {
    TSetupCommandHandler h;
    h.FatalExit = ReturnFromFatalExit;
    EXPECT_THROW(h.AddOneCommand("Menu", "g", "Width=abc"), EFatalError);
    EXPECT_EQ(h.GetValue("g", "Width"), "");
}
