#pragma once

#include <cstdint>
#include <memory>

#include "screens/ScreenUnit.h"
#include "ui/vcc_Menu.h"

class TVMU;

// The title screen: the big logo, the maker's logo and one menu configured
// from "Quillmoor.ini": section "Menu1" (Continue, New game with its
// "Really start over?" sub-menu, Instructions, Controls, Level editor, Quit)
// when there is progress, else "Menu2" (New game, Instructions, Controls,
// Level editor, Quit). The bomb key (Space by default) confirms as Return
// does. Confirming "Yes" erases the
// progress at once.
//
// The game flow makes one each time the title is shown, steps it once a
// frame until it answers and frees it. A bad command in the menu section ends the program through the
// setup-command handler (exit code 1).
class TKVLMenu : public TScreen {
public:
    // Configures the menu by the progress (not owned; it must outlive the
    // screen), clears the drawing target and draws the logos on it once.
    explicit TKVLMenu(TVMU& progress);
    ~TKVLMenu() override;

    std::unique_ptr<TMenu> Menu;

    // One frame: the menu updated, drawn and shown, its area cleared for
    // the next frame, the events read. Running until a choice is made, then
    // 0 play (Continue, New game, or No / Yes after "Really start over?"),
    // 1 instructions, 2 controls, 3 the level editor, -1 quit or Escape.
    int32_t Step() override;

    static constexpr int32_t ResultPlay = 0;
    static constexpr int32_t ResultInstructions = 1;
    static constexpr int32_t ResultControls = 2;
    static constexpr int32_t ResultEditor = 3;
    static constexpr int32_t ResultQuit = -1;

private:
    // The result of the choice made.
    int32_t Result() const;

    TVMU& Progress;
};
