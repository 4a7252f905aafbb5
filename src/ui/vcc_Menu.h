#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/StackUnit.h"
#include "core/Units.h"
#include "graphics/QVFonts.h"
#include "ui/VisualComponentUnit.h"

// One entry of a menu: a normal item, an option item whose value cycles
// with left and right, or a header line.
struct TMenuItem {
    std::string Text;  // shown text (option item: the label before the value)
    uint8_t Kind = 0;  // 0 normal, 1 option, 2 header
    bool HasSubmenu = false;
    int32_t Parent = -1;  // index in Items of the item whose sub-menu holds it; -1 top level
    std::string Code;
    int32_t OptionIndex = 0;
    std::vector<std::string> OptionNames;
    std::vector<std::string> OptionCodes;
};

constexpr uint8_t MenuItemNormal = 0;
constexpr uint8_t MenuItemOption = 1;
constexpr uint8_t MenuItemHeader = 2;

// A keyboard-driven vertical menu with nested sub-menus, header lines and
// option items, configured entirely by commands of the component type
// "Menu". The owner calls Update and Draw each frame and reads
// SelectedCode once Done is set, then clears Done.
//
// Item texts: "@text" a header; "%code%label{name1=code1|name2=code2}" an
// option item; "text=code" a normal item; "text" a normal item whose code
// is its text. "ItemExt" lines hold several items as blank-separated tokens
// (quotes keep blanks and are dropped); the token ">" opens the sub-menu of
// the item before it and "<" closes it.
class TMenu : public TVisualComponent {
public:
    TMenu();
    ~TMenu() override;

    TFont* Font1 = nullptr;  // normal rows (a font slot, not owned)
    TFont* Font2 = nullptr;  // the selected row
    TFont* Font3 = nullptr;  // header rows
    int32_t TextAlign = 0;   // 0 left, 1 centre, 2 right
    int32_t TextOffsetY = 0;
    int32_t RowHeight = 0;
    uint16_t KeyUp = 0, KeyDown = 0, KeyLeft = 0, KeyRight = 0, KeySelect = 0, KeyEscape = 0;
    int32_t Background = -1;  // pixel values; -1 no fill
    int32_t SelectedBackground = -1;
    int32_t HeaderBackground = -1;
    int32_t TextX = 0;
    std::vector<TMenuItem> Items;  // every item of every level, in definition order
    std::vector<int32_t> Visible;  // the rows shown: indexes into Items, headers first
    bool CycleOptions = false;
    std::unique_ptr<TStack> Parents;
    int32_t Selected = 0;  // index into Visible
    bool Done = false;
    int32_t LastKey = 0;
    int32_t HeaderCount = 0;

    // Forgets the configuration and every item.
    void Clear();
    // Reads the configuration; Update and Draw call it when it changed.
    void Setup();
    // Shows the items whose Parent is the given one, headers first.
    void FillItems(int32_t parent);
    // Shows the level holding Items[index] with that item selected.
    void SelectItem(int32_t index);
    // The code of the selected row ("" when no row is selected).
    std::string SelectedCode() const;
    // Takes the menu keys from the key table once per frame.
    void Update();
    void Draw() override;
    // The pointer selects the row under it (never a header).
    bool OnMouseMove(int32_t x, int32_t y, int32_t state) override;
    bool OnMouseDown(int32_t x, int32_t y, int32_t button) override;

    // One item text as an item (HasSubmenu false, Parent -1).
    static TMenuItem ParseItem(const std::string& text);
    // The tokens of an "ItemExt" line.
    static std::vector<std::string> Tokenize(const std::string& line);

private:
    // The selected item, or nullptr when no row is selected.
    TMenuItem* SelectedItem();
    // The Parent of the level shown (the argument of the last FillItems).
    int32_t ShownParent = -1;
};

extern const TUnitInfo vcc_MenuInfo;
