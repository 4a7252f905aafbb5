/*
 * Builds a menu tree from the component's "Item" and "ItemExt" settings and drives it from the key
 * table each frame. Setup parses all items into the flat Items vector, whose Parent links form the
 * levels. FillItems lists one level's indexes in Visible, and Selected, ShownParent and
 * HeaderCount describe that view for Update, Draw and the mouse handlers. Update and Draw rerun
 * Setup whenever NeedsSetup is set, so a new configuration replaces all items and returns to the
 * top level.
 */
#include "ui/vcc_Menu.h"

#include <algorithm>

#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "platform/QV_SDL.h"

const TUnitInfo vcc_MenuInfo = {"vcc_Menu", "2.11", nullptr, nullptr};

namespace {

// A missing Font key reads as 0 and so picks slot 0; a slot outside 0 to FontSlotCount-1 gives no
// font, and Draw then shows no text for rows using it.
TFont* SlotFont(int32_t slot) { return slot >= 0 && slot < FontSlotCount ? Fonts[slot].get() : nullptr; }

// The key table's flags; 0 (no key configured) and codes outside the table
// are never pressed.
bool Pressed(uint16_t key) { return key != 0 && key < std::size(::KeyDown) && ::KeyDown[key]; }
// Takes the press: the key counts again only after its next press.
void Take(uint16_t key) {
    if (key < std::size(::KeyDown)) ::KeyDown[key] = false;
}

}  // namespace

TMenu::TMenu() {
    TypeName = "Menu";
    Parents = std::make_unique<TStack>();
    Selected = 0;
    Clear();
}

TMenu::~TMenu() {
    Parents.reset();
    Clear();
}

void TMenu::Clear() {
    ClearConfig();
    Items.clear();
    Visible.clear();
    Selected = 0;
    HeaderCount = 0;
    ShownParent = -1;
    NeedsSetup = true;
}

TMenuItem TMenu::ParseItem(const std::string& text) {
    TMenuItem item;
    if (!text.empty() && text[0] == '@') {
        item.Kind = MenuItemHeader;
        item.Text = text.substr(1);
        return item;
    }
    // A '%' with no second '%' does not make an option: "%abc=1" becomes a normal item with text
    // "%abc" and code "1".
    size_t codeEnd = text.size() > 1 && text[0] == '%' ? text.find('%', 1) : std::string::npos;
    if (codeEnd != std::string::npos) {
        // %code%label{name1=code1|name2=code2...}
        item.Kind = MenuItemOption;
        item.Code = text.substr(1, codeEnd - 1);
        size_t open = text.find('{', codeEnd + 1);
        // For "%vol%Volume: {Low=1|High=2}" this gives code "vol", text "Volume: " and options Low
        // and High with codes 1 and 2; without '{' the rest of the text is the label.
        item.Text = text.substr(codeEnd + 1, open == std::string::npos ? std::string::npos : open - codeEnd - 1);
        if (open != std::string::npos) {
            size_t close = text.find('}', open + 1);
            std::string list = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
            size_t start = 0;
            // Testing start <= size lets an empty part count: "{}" gives one option with empty
            // name and code, and a trailing '|' adds an empty last option.
            while (start <= list.size()) {
                size_t bar = list.find('|', start);
                std::string option = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                size_t eq = option.find('=');
                item.OptionNames.push_back(option.substr(0, eq));
                item.OptionCodes.push_back(eq == std::string::npos ? option : option.substr(eq + 1));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        }
        return item;
    }
    size_t eq = text.find('=');
    item.Text = text.substr(0, eq);
    // "Start=go" gives text Start and code go; "Quit" gives Quit for both.
    item.Code = eq == std::string::npos ? text : text.substr(eq + 1);
    return item;
}

std::vector<std::string> TMenu::Tokenize(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string token;
        bool quoted = false;
        char quote = 0;
        // Quotes may open mid-token and are dropped, so ab"c d"e is the single token abc de; an
        // unclosed quote runs to the end of the line.
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (quoted) {
                if (c == quote) quoted = false;
                else token += c;
            } else if (c == '"' || c == '\'') {
                quoted = true;
                quote = c;
            } else if (c == ' ') {
                break;
            } else {
                token += c;
            }
        }
        // An empty pair of quotes defines nothing.
        if (!token.empty()) tokens.push_back(token);
    }
    return tokens;
}

void TMenu::Setup() {
    NeedsSetup = false;
    const int32_t x = GetInteger("X"), y = GetInteger("Y");
    const int32_t width = GetInteger("Width"), height = GetInteger("Height");
    const auto half = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) >> 1); };

    switch (StrToIntDef(Translate(GetString("AlignX"), "CENTER,1,RIGHT,2,0"), 0)) {
        // With X 320 and Width 100, CENTER gives X1 270 and X2 369, and RIGHT gives X1 220 and X2
        // 319.
        case 1: X1 = x - half(width); break;
        case 2: X1 = x - width; break;
        default: X1 = x; break;
    }
    X2 = X1 + width - 1;
    switch (StrToIntDef(Translate(GetString("AlignY"), "CENTER,1,BOTTOM,2,0"), 0)) {
        case 1: Y1 = y - half(height); break;
        case 2: Y1 = y - height; break;
        default: Y1 = y; break;
    }
    Y2 = Y1 + height - 1;
    TextAlign = StrToIntDef(Translate(GetString("TextAlign"), "CENTER,1,RIGHT,2,0"), 0);
    TextX = TextAlign == 1 ? X1 + width / 2 : TextAlign == 2 ? X2 : X1;

    // The handler accepted only six hexadecimal digits for these.
    const auto colour = [this](const char* key) {
        std::string text = GetString(key);
        // An empty value gives -1, which Draw takes as no fill.
        return text.empty() ? -1 : HexToInt(text);
    };
    Background = colour("Background");
    SelectedBackground = colour("SelectedBackground");
    HeaderBackground = colour("HeaderBackground");

    CycleOptions = GetBool("CycleOptions");
    Font1 = SlotFont(GetInteger("Font1"));
    Font2 = SlotFont(GetInteger("Font2"));
    Font3 = SlotFont(GetInteger("Font3"));
    RowHeight = GetInteger("RowHeight");
    // Centres Font1's line in the row: RowHeight 20 and LineHeight 12 add 4 to the configured
    // offset.
    TextOffsetY = GetInteger("TextOffsetY") + (RowHeight - (Font1 ? Font1->LineHeight : 0)) / 2;
    // Key codes are cut to 16 bits; 0, the value of a missing key, is never pressed.
    const auto key = [this](const char* name) { return static_cast<uint16_t>(GetInteger(name)); };
    KeyUp = key("KeyUp");
    KeyDown = key("KeyDown");
    KeyLeft = key("KeyLeft");
    KeyRight = key("KeyRight");
    KeySelect = key("KeySelect");
    KeyEscape = key("KeyEscape");

    Items.clear();
    std::unique_ptr<TStringList> lines = GetLines("Item");
    for (int32_t i = 0; i < lines->Count(); ++i) Items.push_back(ParseItem(lines->Strings(i)));

    // The parent carries over from one "ItemExt" line to the next; a ">"
    // left open by an earlier configuration does not.
    Parents->Data.clear();
    int32_t parent = -1;
    lines = GetLines("ItemExt");
    for (int32_t i = 0; i < lines->Count(); ++i) {
        for (const std::string& token : Tokenize(TrimBlanks(lines->Strings(i)))) {
            if (token == ">") {
                // The current parent is saved and the item just before '>' becomes the parent:
                // "Options > Sound Video < Quit" puts Sound and Video under Options and Quit back
                // at the top; a '>' before any item saves -1 and changes nothing, and an extra '<'
                // is ignored.
                Parents->Push4(parent);
                if (!Items.empty()) {
                    parent = static_cast<int32_t>(Items.size()) - 1;
                    Items.back().HasSubmenu = true;
                }
            } else if (token == "<") {
                if (Parents->Size() >= 4) parent = Parents->Pop4();
            } else {
                TMenuItem item = ParseItem(token);
                item.Parent = parent;
                Items.push_back(std::move(item));
            }
        }
    }

    FillItems(-1);
    // Headers come first, so HeaderCount is the first selectable row; in a level of headers only
    // it equals the row count and nothing is selected.
    Selected = HeaderCount;
    Done = false;
}

void TMenu::FillItems(int32_t parent) {
    const char* tag = "vcc_Menu, TMenu.FillItems";
    LogDebug("Parent=" + IntToStr(parent), tag);
    ShownParent = parent;
    Visible.clear();
    HeaderCount = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(Items.size()); ++i) {
        if (Items[i].Parent != parent) continue;
        Visible.push_back(i);
        LogDebug("Item added: " + IntToStr(i), tag);
        if (Items[i].Kind == MenuItemHeader) ++HeaderCount;
    }
    // Headers first, the other rows in their order.
    std::stable_partition(Visible.begin(), Visible.end(),
                          [this](int32_t i) { return Items[i].Kind == MenuItemHeader; });
}

void TMenu::SelectItem(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(Items.size())) return;
    FillItems(Items[index].Parent);
    Selected = HeaderCount;
    for (int32_t row = 0; row < static_cast<int32_t>(Visible.size()); ++row)
        if (Visible[row] == index) Selected = row;
}

TMenuItem* TMenu::SelectedItem() {
    if (Selected < 0 || Selected >= static_cast<int32_t>(Visible.size())) return nullptr;
    return &Items[Visible[Selected]];
}

std::string TMenu::SelectedCode() const {
    if (Selected < 0 || Selected >= static_cast<int32_t>(Visible.size())) return "";
    return Items[Visible[Selected]].Code;
}

void TMenu::Update() {
    if (NeedsSetup) Setup();
    if (Done) return;
    const int32_t rows = static_cast<int32_t>(Visible.size());

    // Up stops at the first non-header row and Down at the last; a press at the edge is not taken
    // and stays set in the key table.
    if (Pressed(KeyUp) && Selected > HeaderCount) {
        --Selected;
        Take(KeyUp);
    }
    if (Pressed(KeyDown) && Selected < rows - 1) {
        ++Selected;
        Take(KeyDown);
    }
    // Looked up after Up and Down, so Left and Right change the row just moved to.
    TMenuItem* item = SelectedItem();
    const bool option = item && item->Kind == MenuItemOption && !item->OptionNames.empty();
    if (Pressed(KeyLeft) && option) {
        const int32_t last = static_cast<int32_t>(item->OptionNames.size()) - 1;
        // With three options at index 0, Left gives -1 and then 2 when CycleOptions is set,
        // otherwise it stays at 0; Right mirrors this at the top.
        if (--item->OptionIndex < 0) item->OptionIndex = CycleOptions ? last : 0;
        Take(KeyLeft);
    }
    if (Pressed(KeyRight) && option) {
        const int32_t last = static_cast<int32_t>(item->OptionNames.size()) - 1;
        if (++item->OptionIndex > last) item->OptionIndex = CycleOptions ? 0 : last;
        Take(KeyRight);
    }
    if (Pressed(KeySelect)) {
        if (item && item->HasSubmenu) {
            // Visible[Selected] is the selected item's index in Items, which is the Parent of its
            // sub-menu items.
            FillItems(Visible[Selected]);
            Selected = HeaderCount;
        } else {
            Done = true;
            LastKey = KeySelect;
        }
        Take(KeySelect);
    }
    if (Pressed(KeyEscape)) {
        if (ShownParent != -1) {
            // Up one level, with the item whose sub-menu this was selected.
            SelectItem(ShownParent);
        } else {
            Done = true;
            LastKey = KeyEscape;
        }
        Take(KeyEscape);
    }
}

// Rows are stacked down from Y1, RowHeight apart; a header row always uses Font3 and
// HeaderBackground, even when selected, and an option row shows its current option name right
// after the label.
void TMenu::Draw() {
    if (NeedsSetup) Setup();
    int32_t y = Y1;
    for (int32_t row = 0; row < static_cast<int32_t>(Visible.size()); ++row) {
        const TMenuItem& item = Items[Visible[row]];
        TFont* font = row == Selected ? Font2 : Font1;
        int32_t fill = row == Selected ? SelectedBackground : Background;
        if (item.Kind == MenuItemHeader) {
            font = Font3;
            fill = HeaderBackground;
        }
        if (fill != -1) QV_SDL::FillBoxColor(X1, y, X2, y + RowHeight - 1, static_cast<uint32_t>(fill));
        std::string text = item.Text;
        if (item.Kind == MenuItemOption && item.OptionIndex >= 0 &&
            item.OptionIndex < static_cast<int32_t>(item.OptionNames.size()))
            text += item.OptionNames[item.OptionIndex];
        if (font) font->DrawText(text, TextX, y + TextOffsetY, TextAlign);
        y += RowHeight;
    }
}

bool TMenu::OnMouseMove(int32_t /*x*/, int32_t y, int32_t /*state*/) {
    // Only the vertical position counts: with Y1 100 and RowHeight 20, y 145 is row 2, which is
    // selected unless it is a header or past the last row.
    if (RowHeight > 0 && y >= Y1) {
        const int32_t row = (y - Y1) / RowHeight;
        if (row >= HeaderCount && row < static_cast<int32_t>(Visible.size())) Selected = row;
    }
    return true;
}

bool TMenu::OnMouseDown(int32_t /*x*/, int32_t /*y*/, int32_t /*button*/) {
    LastKey = 13;
    return true;
}
