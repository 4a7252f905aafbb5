/*
 * Drives TMenu through its text configuration. SetConfig takes one line at a time, Setup builds
 * the flat Items list and the Visible rows of the current level, and Update, the mouse handlers
 * and Draw act on that state. Keys arrive through the global KeyDown array, which the menu clears
 * for any key it consumes, so the tests read consumption back from it. The draw test compares
 * screen pixels against the same rows drawn by hand, using fonts built in memory.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/Streams.h"
#include "graphics/QVFonts.h"
#include "platform/QV_SDL.h"
#include "ui/vcc_Menu.h"

namespace {

using Strings = std::vector<std::string>;
using Rows = std::vector<int32_t>;

// The game's full main menu.
const char* const FullMenu =
    "ItemExt=\"Continue=C\" \"New game=N\" > \"@You will lose all progress!\" \"@Really start over?\" \"No=0\" "
    "\"Yes=1\" < \"Instructions=I\" \"Quit=Q\"";
// Setup turns these key names into key codes: 273 for Up, 13 for Return and 27 for Escape.
const char* const Keys = "KeyUp=Up|KeyDown=Down|KeyLeft=Left|KeyRight=Right|KeySelect=Return|KeyEscape=Escape";

// KeyDown is global, so a key the menu left set would leak into the next press or test.
void ReleaseAllKeys() { std::memset(KeyDown, 0, sizeof KeyDown); }

// Presses the key (as the event pump does) and lets the menu take it.
bool PressAndUpdate(TMenu& menu, SDLKey key) {
    KeyDown[key] = true;
    menu.Update();
    return KeyDown[key];  // still set: the menu did not take it
}

// Setup runs after the last SetConfig line, so every setting is in place before items and rows are
// built.
std::unique_ptr<TMenu> MakeMenu(const std::vector<std::string>& lines) {
    auto menu = std::make_unique<TMenu>();
    for (const auto& line : lines) menu->SetConfig(line);
    menu->Setup();
    return menu;
}

}  // namespace

TEST(Menu, ItemTexts) {
    // An @ prefix makes a header with no code. Text and code split at the first =, and without =
    // the code is the text. %code% starts an option item whose {name=code|...} list gives the
    // choices; a choice without = uses its name as code, and an unclosed brace ends the list at
    // the text's end. Without a second %, the item stays normal and keeps the %.
    struct Case {
        std::string text;
        uint8_t kind;
        std::string shown;
        std::string code;
        Strings names;
        Strings codes;
    } cases[] = {
        {"@Really start over?", MenuItemHeader, "Really start over?", "", {}, {}},
        {"@", MenuItemHeader, "", "", {}, {}},
        {"New game=N", MenuItemNormal, "New game", "N", {}, {}},
        {"a=b=c", MenuItemNormal, "a", "b=c", {}, {}},
        {"=x", MenuItemNormal, "", "x", {}, {}},
        {"Quit", MenuItemNormal, "Quit", "Quit", {}, {}},
        {"%vol%Volume {Low=L|High=H}", MenuItemOption, "Volume ", "vol", {"Low", "High"}, {"L", "H"}},
        {"%m%Mode: {Easy|Hard=2}", MenuItemOption, "Mode: ", "m", {"Easy", "Hard"}, {"Easy", "2"}},
        {"%x%No list", MenuItemOption, "No list", "x", {}, {}},
        {"%x%Open {A=1", MenuItemOption, "Open ", "x", {"A"}, {"1"}},
        {"%half", MenuItemNormal, "%half", "%half", {}, {}},  // no second "%"
        {"%", MenuItemNormal, "%", "%", {}, {}},
    };
    for (const auto& c : cases) {
        TMenuItem item = TMenu::ParseItem(c.text);
        EXPECT_EQ(item.Kind, c.kind) << c.text;
        EXPECT_EQ(item.Text, c.shown) << c.text;
        EXPECT_EQ(item.Code, c.code) << c.text;
        EXPECT_EQ(item.OptionNames, c.names) << c.text;
        EXPECT_EQ(item.OptionCodes, c.codes) << c.text;
        // Every parsed item starts on its first option, with no sub-menu and no parent.
        EXPECT_EQ(item.OptionIndex, 0);
        EXPECT_FALSE(item.HasSubmenu);
        EXPECT_EQ(item.Parent, -1);
    }
}

TEST(Menu, ItemExtTokens) {
    struct Case {
        std::string line;
        Strings tokens;
    } cases[] = {
        {"\"New game=N\" > \"@Sure?\" <", {"New game=N", ">", "@Sure?", "<"}},
        {"New game", {"New", "game"}},
        {"  a   b  ", {"a", "b"}},
        {"'single quoted' x\"y z\"w", {"single quoted", "xy zw"}},
        {"\"it's\" 'say \"hi\"'", {"it's", "say \"hi\""}},
        {"\"\" '' x", {"x"}},
        {"\"open quote", {"open quote"}},
        {"", {}},
    };
    // Quotes of either kind group text, and the other kind stays literal inside them. Quoted parts
    // join their unquoted neighbours, as in x"y z"w. Empty quotes give no token, and an open quote
    // runs to the end of the line.
    for (const auto& c : cases) EXPECT_EQ(TMenu::Tokenize(c.line), c.tokens) << c.line;
}

TEST(Menu, GameMenuItemsAndLevels) {
    auto menu = MakeMenu({FullMenu, Keys});
    struct Expected {
        std::string text;
        uint8_t kind;
        bool sub;
        int32_t parent;
        std::string code;
    } expected[] = {
        {"Continue", 0, false, -1, "C"},
        {"New game", 0, true, -1, "N"},
        {"You will lose all progress!", 2, false, 1, ""},
        {"Really start over?", 2, false, 1, ""},
        {"No", 0, false, 1, "0"},
        {"Yes", 0, false, 1, "1"},
        {"Instructions", 0, false, -1, "I"},
        {"Quit", 0, false, -1, "Q"},
    };
    ASSERT_EQ(menu->Items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TMenuItem& item = menu->Items[i];
        EXPECT_EQ(item.Text, expected[i].text) << i;
        EXPECT_EQ(item.Kind, expected[i].kind) << i;
        EXPECT_EQ(item.HasSubmenu, expected[i].sub) << i;
        EXPECT_EQ(item.Parent, expected[i].parent) << i;
        EXPECT_EQ(item.Code, expected[i].code) << i;
    }
    // Only top-level items are rows, listed by item index: Continue, New game, Instructions and
    // Quit.
    EXPECT_EQ(menu->Visible, (Rows{0, 1, 6, 7}));
    EXPECT_EQ(menu->HeaderCount, 0);
    EXPECT_EQ(menu->Selected, 0);
    EXPECT_EQ(menu->SelectedCode(), "C");
    EXPECT_FALSE(menu->Done);
    EXPECT_EQ(menu->KeyUp, 273);
    EXPECT_EQ(menu->KeySelect, 13);
    EXPECT_EQ(menu->KeyEscape, 27);

    // SelectItem shows the level of the item.
    TLogCapture cap;
    // Selected is a row index. Row 3 of {2, 3, 4, 5} is item 5, the third row after two headers.
    menu->SelectItem(5);
    EXPECT_EQ(menu->Visible, (Rows{2, 3, 4, 5}));
    EXPECT_EQ(menu->HeaderCount, 2);
    EXPECT_EQ(menu->Selected, 3);
    EXPECT_EQ(menu->SelectedCode(), "1");
    EXPECT_TRUE(cap.Contains("<vcc_Menu, TMenu.FillItems> Parent=1")) << cap.Text();
    EXPECT_TRUE(cap.Contains("<vcc_Menu, TMenu.FillItems> Item added: 5"));
    menu->SelectItem(1);
    EXPECT_EQ(menu->Visible, (Rows{0, 1, 6, 7}));
    EXPECT_EQ(menu->SelectedCode(), "N");
    menu->SelectItem(8);  // no such item: nothing changes
    EXPECT_EQ(menu->SelectedCode(), "N");
}

TEST(Menu, HeadersComeFirstAndLinesShareTheParent) {
    // Headers among the rows move to the front; the parent carries over
    // from one ItemExt line to the next; Item lines are top-level; a "<"
    // without ">" is ignored.
    auto menu = MakeMenu({"Item=Top=T", "ItemExt=< A > x @h1 y", "ItemExt=@h2 z < B", "Item=@Head", Keys});
    ASSERT_EQ(menu->Items.size(), 9u);
    EXPECT_EQ(menu->Items[0].Text, "Top");
    EXPECT_EQ(menu->Items[1].Text, "Head");  // Item lines come before ItemExt lines
    EXPECT_EQ(menu->Items[2].Text, "A");
    EXPECT_TRUE(menu->Items[2].HasSubmenu);
    for (size_t i = 3; i <= 7; ++i) EXPECT_EQ(menu->Items[i].Parent, 2) << i;
    EXPECT_EQ(menu->Items[8].Parent, -1);
    // Top level: the header first, then Top, A, B.
    EXPECT_EQ(menu->Visible, (Rows{1, 0, 2, 8}));
    EXPECT_EQ(menu->HeaderCount, 1);
    // The starting selection is the first row after the headers.
    EXPECT_EQ(menu->Selected, 1);
    menu->SelectItem(3);
    EXPECT_EQ(menu->Visible, (Rows{4, 6, 3, 5, 7}));  // h1 h2, then x y z
}

TEST(Menu, KeysMoveEnterAndLeave) {
    ReleaseAllKeys();
    auto menu = MakeMenu({FullMenu, Keys});
    // Up on the first row: nothing happens and the key stays pressed.
    EXPECT_TRUE(PressAndUpdate(*menu, SDLK_UP));
    EXPECT_EQ(menu->Selected, 0);
    ReleaseAllKeys();
    EXPECT_FALSE(PressAndUpdate(*menu, SDLK_DOWN));
    EXPECT_EQ(menu->SelectedCode(), "N");
    // Select on New game: the two headers first, then No and Yes, No selected.
    EXPECT_FALSE(PressAndUpdate(*menu, SDLK_RETURN));
    EXPECT_FALSE(menu->Done);
    EXPECT_EQ(menu->Visible, (Rows{2, 3, 4, 5}));
    // Row 2 is No, the first row after the two headers.
    EXPECT_EQ(menu->Selected, 2);
    EXPECT_EQ(menu->SelectedCode(), "0");
    // Up there does nothing (headers are not selectable by key).
    EXPECT_TRUE(PressAndUpdate(*menu, SDLK_UP));
    EXPECT_EQ(menu->Selected, 2);
    ReleaseAllKeys();
    EXPECT_FALSE(PressAndUpdate(*menu, SDLK_DOWN));
    EXPECT_EQ(menu->SelectedCode(), "1");
    EXPECT_TRUE(PressAndUpdate(*menu, SDLK_DOWN));  // last row
    ReleaseAllKeys();
    // Left and right on a normal item do nothing and keep the key.
    EXPECT_TRUE(PressAndUpdate(*menu, SDLK_LEFT));
    EXPECT_TRUE(PressAndUpdate(*menu, SDLK_RIGHT));
    ReleaseAllKeys();
    // Escape goes back up with New game selected.
    EXPECT_FALSE(PressAndUpdate(*menu, SDLK_ESCAPE));
    EXPECT_FALSE(menu->Done);
    EXPECT_EQ(menu->Visible, (Rows{0, 1, 6, 7}));
    // Row 1 is New game, the item whose level was left.
    EXPECT_EQ(menu->Selected, 1);
    // Escape at the top ends the choice.
    EXPECT_FALSE(PressAndUpdate(*menu, SDLK_ESCAPE));
    EXPECT_TRUE(menu->Done);
    EXPECT_EQ(menu->LastKey, 27);
    // While Done, nothing happens.
    EXPECT_TRUE(PressAndUpdate(*menu, SDLK_DOWN));
    EXPECT_EQ(menu->Selected, 1);
    ReleaseAllKeys();
    // Clearing Done lets the menu take keys again. Return on an item with no sub-menu then ends
    // the choice with LastKey 13.
    menu->Done = false;
    EXPECT_FALSE(PressAndUpdate(*menu, SDLK_DOWN));
    EXPECT_FALSE(PressAndUpdate(*menu, SDLK_RETURN));
    EXPECT_TRUE(menu->Done);
    EXPECT_EQ(menu->LastKey, 13);
    EXPECT_EQ(menu->SelectedCode(), "I");
    ReleaseAllKeys();
}

TEST(Menu, OptionItemsWrapOnlyWhenCycling) {
    ReleaseAllKeys();
    // Traced OptionIndex without cycling is 1, 1, 0, 0, 0; with cycling it is 1, 0, 1, 0, 1.
    // CycleOptions with no value turns cycling on.
    for (bool cycle : {false, true}) {
        auto menu = MakeMenu({"ItemExt=\"%vol%Volume {Low=L|High=H}\" Back", Keys,
                              cycle ? "CycleOptions" : "CycleOptions=no"});
        TMenuItem& item = menu->Items[0];
        // An option row shows its text followed by the current choice's name.
        EXPECT_EQ(item.Text + item.OptionNames[item.OptionIndex], "Volume Low");
        // Left and Right on an option item are consumed even when the index cannot move.
        EXPECT_FALSE(PressAndUpdate(*menu, SDLK_RIGHT));
        EXPECT_EQ(item.OptionIndex, 1);
        EXPECT_FALSE(PressAndUpdate(*menu, SDLK_RIGHT));
        EXPECT_EQ(item.OptionIndex, cycle ? 0 : 1) << cycle;
        EXPECT_FALSE(PressAndUpdate(*menu, SDLK_LEFT));
        EXPECT_EQ(item.OptionIndex, cycle ? 1 : 0) << cycle;
        EXPECT_FALSE(PressAndUpdate(*menu, SDLK_LEFT));
        EXPECT_EQ(item.OptionIndex, cycle ? 0 : 0) << cycle;
        EXPECT_FALSE(PressAndUpdate(*menu, SDLK_LEFT));
        EXPECT_EQ(item.OptionIndex, cycle ? 1 : 0) << cycle;
        // SelectedCode gives the item's own code, not the chosen option's code.
        EXPECT_EQ(menu->SelectedCode(), "vol");
    }
}

TEST(Menu, Placement) {
    // In the first case, centring gives X1 = 320 - 540 / 2 = 50, X2 = X1 + 540 - 1 = 589, Y1 = 240
    // - 96 = 144 and Y2 = 335. Right and bottom alignment end the box at X - 1 and Y - 1, and left
    // and top start it at X and Y. The odd 7 by 5 box rounds half down, so 10 - 3 = 7. Centred
    // text sits at X, right-aligned text at X2, and text with no TextAlign at X1. Values match in
    // any letter case.
    struct Case {
        std::string config;
        int32_t x1, y1, x2, y2, textX;
    } cases[] = {
        {"X=320|Y=240|Width=540|Height=192|AlignX=center|AlignY=center|TextAlign=Center", 50, 144, 589, 335, 320},
        {"X=320|Y=240|Width=540|Height=192|AlignX=RIGHT|AlignY=bottom|TextAlign=right", -220, 48, 319, 239, 319},
        {"X=320|Y=240|Width=540|Height=192|AlignX=left|AlignY=top", 320, 240, 859, 431, 320},
        {"X=10|Y=20|Width=7|Height=5|AlignX=center|AlignY=center|TextAlign=center", 7, 18, 13, 22, 10},
    };
    for (const auto& c : cases) {
        auto menu = MakeMenu({c.config});
        EXPECT_EQ(menu->X1, c.x1) << c.config;
        EXPECT_EQ(menu->Y1, c.y1) << c.config;
        EXPECT_EQ(menu->X2, c.x2) << c.config;
        EXPECT_EQ(menu->Y2, c.y2) << c.config;
        EXPECT_EQ(menu->TextX, c.textX) << c.config;
    }
}

TEST(Menu, PointerNeverSelectsHeaders) {
    // With no alignment given the box starts at Y=100. The two header rows span 100-147 and
    // 148-195, No spans 196-243 and Yes spans 244-291.
    auto menu = MakeMenu({FullMenu, Keys, "X=0|Y=100|Width=200|Height=192|RowHeight=48"});
    menu->SelectItem(4);  // the sub-menu: two headers, No, Yes
    // Pointing over a header or outside the box leaves the selection where it was, so 99 and 292
    // keep row 3 from the case before. Every move returns true.
    struct Case {
        int32_t y;
        int32_t selected;
    } cases[] = {{100, 2}, {147, 2}, {195, 2}, {245, 3}, {200, 2}, {291, 3}, {99, 3}, {292, 3}, {243, 2}, {244, 3}};
    for (const auto& c : cases) {
        EXPECT_TRUE(menu->OnMouseMove(10, c.y, 0));
        EXPECT_EQ(menu->Selected, c.selected) << c.y;
    }
    // A click on Yes records the select key in LastKey but leaves Done unset.
    EXPECT_TRUE(menu->OnMouseDown(10, 250, 1));
    EXPECT_EQ(menu->LastKey, 13);
    EXPECT_FALSE(menu->Done);
}

namespace {

// A one-bit font with a distinct pattern per character, so that drawn
// texts differ wherever their characters do.
std::unique_ptr<TFont> PatternFont(int32_t r, int32_t g, int32_t b) {
    // The stream holds the QVAR signature and three header bytes, then 256 glyphs of eight
    // one-byte rows.
    TMemoryStream s;
    s.WriteBuffer("QVAR", 4);
    s.WriteU8(0);
    s.WriteU8(8);
    s.WriteU8(8);
    for (int c = 0; c < 256; ++c)
        for (int y = 0; y < 8; ++y) s.WriteU8(static_cast<uint8_t>(c == ' ' ? 0 : (c * 37 + y * 11) | 0x81));
    // Rewound so that TQVRFont reads from the signature.
    s.SetPosition(0);
    auto font = std::make_unique<TQVRFont>(s);
    font->SetColor(r, g, b);
    return font;
}

std::string Pixels(const TImage& s) {
    // Copies the whole image as one block. This requires the rows to be contiguous at four bytes
    // per pixel.
    return std::string(reinterpret_cast<const char*>(s.Row(0)), size_t(s.Width()) * size_t(s.Height()) * 4);
}

struct Screen {
    // The destructor closes the screen even when an assertion ends the test early.
    Screen() { QV_SDL::Initialize(640, 480, 32, 0); }
    ~Screen() { QV_SDL::Finalize(); }
};

}  // namespace

// Rows are drawn from Y1 down, RowHeight apart, each in its font and fill:
// the selected row in Font2, the others in Font1, headers in Font3, the
// text centred on TextX and moved down by TextOffsetY + (RowHeight - line
// height of Font1) div 2.
TEST(Menu, DrawRowsWithFontsAndBackgrounds) {
    Screen screen;
    // The config below maps slots 3, 4 and 5 to Font1, Font2 and Font3: blue normal rows, white
    // selected rows and red headers.
    Fonts[3] = PatternFont(0, 0, 255);
    Fonts[4] = PatternFont(255, 255, 255);
    Fonts[5] = PatternFont(255, 0, 0);
    auto menu = MakeMenu({"ItemExt=\"%vol%Volume {Low=L|High=H}\" \"New game=N\" > @Sure? No Yes < Quit", Keys,
                          "X=320|Y=240|Width=540|Height=192|AlignX=center|AlignY=center|TextAlign=Center",
                          "Font1=3|Font2=4|Font3=5|RowHeight=48|TextOffsetY=2",
                          "Background=000040|SelectedBackground=400000|HeaderBackground=004000"});
    // The centring is folded in: 2 + (48 - 8) / 2 = 22, which is why the hand drawing below uses y
    // + 22.
    EXPECT_EQ(menu->TextOffsetY, 2 + (48 - 8) / 2);
    // Colours are six hex digits with red first, so 000040 is 0x40.
    EXPECT_EQ(menu->Background, 0x40);
    const TImage& s = *ScreenImage;
    const auto mapped = [&s](uint8_t r, uint8_t g, uint8_t b) { return s.MapRGB(r, g, b); };

    struct Row {
        std::string text;
        TFont* font;
        uint32_t fill;
    };
    // Draws the menu and keeps its pixels, then redraws the expected rows on a cleared screen.
    // Each row fills X1 to X2, is 48 pixels high from Y1 = 144, and centres its text on 320.
    // EXPECT_TRUE avoids printing the pixel strings on a mismatch.
    const auto expect = [&](const std::vector<Row>& rows, const char* what) {
        QV_SDL::ClearScreen(0, 0, 0);
        menu->Draw();
        std::string drawn = Pixels(s);
        QV_SDL::ClearScreen(0, 0, 0);
        int32_t y = 144;
        for (const auto& row : rows) {
            QV_SDL::FillBoxColor(50, y, 589, y + 47, row.fill);
            row.font->DrawText(row.text, 320, y + 22, 1);
            y += 48;
        }
        EXPECT_TRUE(drawn == Pixels(s)) << what;
    };
    // Volume Low is selected at the start, so it uses Font2 and the selected fill.
    expect({{"Volume Low", Fonts[4].get(), mapped(0x40, 0, 0)},
            {"New game", Fonts[3].get(), mapped(0, 0, 0x40)},
            {"Quit", Fonts[3].get(), mapped(0, 0, 0x40)}},
           "top level");
    ReleaseAllKeys();
    // Right changes the option to High, and Down then selects New game.
    PressAndUpdate(*menu, SDLK_RIGHT);
    PressAndUpdate(*menu, SDLK_DOWN);
    expect({{"Volume High", Fonts[3].get(), mapped(0, 0, 0x40)},
            {"New game", Fonts[4].get(), mapped(0x40, 0, 0)},
            {"Quit", Fonts[3].get(), mapped(0, 0, 0x40)}},
           "option changed, second row selected");
    // Return enters the sub-menu, whose header row uses Font3 and the header fill.
    PressAndUpdate(*menu, SDLK_RETURN);
    expect({{"Sure?", Fonts[5].get(), mapped(0, 0x40, 0)},
            {"No", Fonts[4].get(), mapped(0x40, 0, 0)},
            {"Yes", Fonts[3].get(), mapped(0, 0, 0x40)}},
           "sub-menu");
    ReleaseAllKeys();

    // Without backgrounds nothing is filled; an empty font slot draws no text.
    auto plain = MakeMenu({"ItemExt=A B", "X=0|Y=0|Width=100|Height=96|Font1=9|Font2=4|RowHeight=48"});
    EXPECT_EQ(plain->Background, -1);
    QV_SDL::ClearScreen(0, 0, 0);
    plain->Draw();
    std::string drawn = Pixels(s);
    QV_SDL::ClearScreen(0, 0, 0);
    Fonts[4]->DrawText("A", 0, 24, 0);
    EXPECT_TRUE(drawn == Pixels(s));
    // The font slots are global, so they are emptied to keep later tests from drawing with them.
    for (int i : {3, 4, 5}) Fonts[i].reset();
}
