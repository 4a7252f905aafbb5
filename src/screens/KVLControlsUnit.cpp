/*
 * Runs the controls screen one frame per Step: Draw paints the rows, the frame is shown, the
 * events are read, and then Step either finishes a pending capture or moves and confirms the
 * selection. Every change goes only into Edited, a copy of the bindings, until the save row hands
 * it to SaveKeyBindings; the defaults row replaces the copy without writing anything. Menu keys
 * are consumed through Take, and ReleaseKeys and ForgetLastPress are called wherever a press must
 * not carry over into the next state.
 */
#include "screens/KVLControlsUnit.h"

#include <algorithm>

#include "config/KeyNamesUnit.h"
#include "graphics/QVFonts.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "screens/ScreenTextUnit.h"

namespace {

constexpr int32_t ScreenCentre = 320;
constexpr int32_t RowsY = 80;
constexpr int32_t RowStep = 34;
constexpr int32_t LabelX = 60;
constexpr int32_t KeyX = 320;
constexpr int32_t ButtonX = 470;

// The key's press, taken: it counts again only once pressed anew.
bool Take(int32_t key) {
    if (!KeyDown[key]) return false;
    KeyDown[key] = false;
    return true;
}

// The controller's side of an action's row: its button, else for the four
// directions the hat and the stick, which always move.
std::string ButtonLabel(int32_t row, int32_t button) {
    if (button >= 0) return "Button " + std::to_string(button);
    return row <= static_cast<int32_t>(TAction::Right) ? "Hat, stick" : "-";
}

}  // namespace

TKVLControls::TKVLControls() : Edited(KeyBindings) {
    // The last key and button pressed are forgotten, so the press that opened this screen cannot
    // later be read as a new binding.
    QV_SDL::ClearScreen(0, 0, 0);
    QV_SDL::ReleaseKeys();
    QV_SDL::ForgetLastPress();
}

TKVLControls::~TKVLControls() = default;

void TKVLControls::Draw() {
    QV_SDL::ClearScreen(0, 0, 0);
    DrawSlotText(TitleFont, "Controls", ScreenCentre, 12, 1);
    QV_SDL::HLine(24, 40, 640 - 48, 40, 64, 112);
    DrawSlotText(HeadingFont, "Action", LabelX, RowsY - RowStep + 6, 0);
    DrawSlotText(HeadingFont, "Key", KeyX, RowsY - RowStep + 6, 0);
    DrawSlotText(HeadingFont, "Controller", ButtonX, RowsY - RowStep + 6, 0);
    for (int32_t row = 0; row < RowCount; ++row) {
        // The Defaults and Save rows sit 8 pixels below the action rows. For example, row
        // ActionCount starts at 80 + 34 * ActionCount + 8.
        const int32_t y = RowsY + row * RowStep + (row >= ActionCount ? 8 : 0);
        if (row == Selected) QV_SDL::FillRect(LabelX - 16, y - 4, 640 - 2 * (LabelX - 16), RowStep - 4, 24, 32, 72);
        if (row == DefaultsRow) {
            DrawSlotText(TextFont, "Defaults", LabelX, y, 0);
        } else if (row == SaveRow) {
            DrawSlotText(TextFont, "Save and back", LabelX, y, 0);
        } else {
            DrawSlotText(TextFont, ActionInfo[row].Label, LabelX, y, 0);
            if (Waiting && row == Selected) {
                DrawSlotText(HeadingFont, "Press a key or button", KeyX, y, 0);
            } else {
                DrawSlotText(TitleFont, KeyLabel(Edited.Keys[row]), KeyX, y, 0);
                DrawSlotText(TitleFont, ButtonLabel(row, Edited.Buttons[row]), ButtonX, y, 0);
            }
        }
    }
    if (!Note.empty()) DrawSlotText(HeadingFont, Note, ScreenCentre, 404, 1);
    QV_SDL::HLine(24, 438, 640 - 48, 40, 64, 112);
    const std::string hint = ActionKeyLabel(TAction::Up) + " " + ActionKeyLabel(TAction::Down) + ": choose   " +
                             ActionKeyLabel(TAction::Bomb) + ": change   " + ActionKeyLabel(TAction::Leave) + ": back";
    DrawSlotText(TextFont, hint, ScreenCentre, 448, 1);
}

int32_t TKVLControls::Step() {
    Draw();
    QV_SDL::Flip();
    QV_SDL::PollEvents();
    if (Waiting) {
        const int32_t key = QV_SDL::LastKeyPressed();
        const int32_t button = QV_SDL::LastButtonPressed();
        // Nothing has been pressed yet, so the capture stays pending for the next frame.
        if (key < 0 && button < 0) return Running;
        const auto action = static_cast<TAction>(Selected);
        // A key wins over a button pressed in the same frame. A key with no name is refused, and
        // the action keeps its old binding.
        if (key >= 0 && KeyNameFromCode(key).empty()) {
            Note = "That key cannot be used";
        } else if (key >= 0) {
            Edited.BindKey(action, key);
            Note.clear();
        } else if (button < ButtonLimit) {
            Edited.BindButton(action, button);
            Note.clear();
        }
        PlaySound(sfxMenuSelect);
        Waiting = false;
        // The captured press is released and forgotten, so it cannot also act as a menu key or
        // start a second capture next frame.
        QV_SDL::ReleaseKeys();
        QV_SDL::ForgetLastPress();
        return Running;
    }
    // The press is taken even when the selection cannot move, so it is not left pending.
    if (Take(kcUp) && Selected > 0) {
        --Selected;
        PlaySound(sfxMenuMove);
    }
    if (Take(kcDown) && Selected < RowCount - 1) {
        ++Selected;
        PlaySound(sfxMenuMove);
    }
    if (Take(kcEscape)) {
        QV_SDL::ReleaseKeys();
        return ResultBack;
    }
    // Bitwise | rather than || takes all three keys, so none of them stays pressed to fire on a
    // later frame.
    const bool confirmed = Take(kcReturn) | Take(kcSpace) | Take(kcKeypadEnter);
    if (!confirmed) return Running;
    PlaySound(sfxMenuSelect);
    if (Selected < ActionCount) {
        Waiting = true;
        // Forgetting the confirming press keeps it from being captured as the action's new key.
        QV_SDL::ForgetLastPress();
    } else if (Selected == DefaultsRow) {
        Edited = TKeyBindings::Defaults();
        Note = "The default controls (not saved yet)";
    } else {
        std::string problem;
        if (SaveKeyBindings(Edited, problem)) {
            QV_SDL::ReleaseKeys();
            return ResultBack;
        }
        // A failed save keeps the screen open, with the edits intact and the reason shown.
        Note = "Not saved: " + problem;
    }
    return Running;
}
