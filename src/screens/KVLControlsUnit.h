#pragma once

#include <cstdint>
#include <string>

#include "platform/KeyBindingsUnit.h"
#include "screens/ScreenUnit.h"

// The controls screen the title offers: each action of the game with its
// key and its controller button, then "Defaults" and "Save and back".
// Up and down choose a row; confirming an action's row waits for the next
// key or controller button pressed, which becomes the action's (an action
// that had it takes the old one, so no two share one); confirming "Save and
// back" writes Quillmoor.keys safely and puts the bindings in use. Leave
// (Escape) goes back without saving. Written in the menu fonts like the
// instructions; every key named is the one bound now.
//
// The game flow makes one when the title answers "Controls", steps it once a
// frame until it answers and frees it.
class TKVLControls : public TScreen {
public:
    // Edits a copy of the bindings in use; clears the drawing target.
    TKVLControls();
    ~TKVLControls() override;

    // One frame: drawn, shown, the events read, then the keys acted on.
    int32_t Step() override;
    void Draw();

    static constexpr int32_t ResultBack = 0;
    static constexpr int32_t DefaultsRow = ActionCount;
    static constexpr int32_t SaveRow = ActionCount + 1;
    static constexpr int32_t RowCount = ActionCount + 2;

    TKeyBindings Edited;
    int32_t Selected = 0;
    bool Waiting = false;  // for the key or button of the selected action
    std::string Note;      // the outcome of the last change or save
};
