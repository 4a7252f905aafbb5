#include "screens/KVLMenuUnit.h"

#include <iterator>

#include "progress/KVLVMUUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"

namespace {

constexpr int32_t EscapeKey = kcEscape;

char FirstChar(const std::string& text) { return text.empty() ? '\0' : text[0]; }

}  // namespace

TKVLMenu::TKVLMenu(TVMU& progress) : Progress(progress) {
    Menu = std::make_unique<TMenu>();
    Menu->LoadFromIni("Quillmoor.ini", Progress.Level > -1 ? "Menu1" : "Menu2");
    // The title comes back after other screens: it starts from black.
    QV_SDL::ClearScreen(0, 0, 0);
    QV_SDL::DrawImageFile(0, 10, "logobig.tga");
    QV_SDL::DrawImageFile(160, 420, "qvlogol.tga");
}

TKVLMenu::~TKVLMenu() = default;

int32_t TKVLMenu::Step() {
    const int32_t selected = Menu->Selected;
    // The bomb key confirms too (a controller's first button, a remapped key).
    if (KeyDown[kcSpace] && Menu->KeySelect < std::size(KeyDown)) {
        KeyDown[kcSpace] = false;
        KeyDown[Menu->KeySelect] = true;
    }
    const bool selecting = Menu->KeySelect < std::size(KeyDown) && KeyDown[Menu->KeySelect];
    Menu->Update();
    if (selecting) PlaySound(sfxMenuSelect);
    else if (Menu->Selected != selected) PlaySound(sfxMenuMove);
    Menu->Draw();
    QV_SDL::Flip();
    // The next frame draws the menu on a clean area.
    QV_SDL::FillRect(Menu->X1, Menu->Y1 - 10, Menu->X2 - Menu->X1 + 1, Menu->Y2 - Menu->Y1 + 1, 0, 0, 0);
    QV_SDL::PollEvents();
    if (!Menu->Done) return Running;

    char code = FirstChar(Menu->SelectedCode());
    if (code == '0') {
        // "No": back to the top level with New game selected, whose code
        // ends the screen.
        Menu->SelectItem(1);
    } else if (code == '1') {
        // "Yes": the progress is erased at once.
        Progress.SetLevel(-1);
        Menu->SelectItem(1);
        return Result();
    }
    Menu->Done = false;
    code = FirstChar(Menu->SelectedCode());
    if (code == '1' || code == 'C' || code == 'I' || code == 'K' || code == 'E' || code == 'N' || code == 'Q' ||
        Menu->LastKey == EscapeKey)
        return Result();
    return Running;
}

int32_t TKVLMenu::Result() const {
    if (Menu->LastKey == EscapeKey) return ResultQuit;
    switch (FirstChar(Menu->SelectedCode())) {
        case '1':
        case 'C':
        case 'N': return ResultPlay;
        case 'I': return ResultInstructions;
        case 'K': return ResultControls;
        case 'E': return ResultEditor;
        default: return ResultQuit;
    }
}
