#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/KeysUnit.h"

union SDL_Event;

// The player's controls: which key and which controller button does each
// action of the game. The screens read the key table with the game's own
// key codes (an arrow, Space, Escape, P, Return); the event poll turns each
// key and controller event into those codes through the bindings, so every
// screen follows the bindings and the controller without knowing of them.
//
// A key bound to an action sets that action's code; a key of no action
// stands for itself, except the codes of the actions themselves, which a
// rebound action leaves unused. Return and keypad Enter always confirm.
// The controller's hat and left stick (beyond a dead zone) act as the
// direction actions; its buttons as the actions they are bound to; the
// bomb action's button also confirms (Return).
enum class TAction : int32_t { Up, Down, Left, Right, Bomb, Leave, Pause };
constexpr int32_t ActionCount = 7;

struct TActionInfo {
    const char* Name;    // its key in the keys file
    const char* Label;   // as the controls screen shows it
    int32_t GameKey;     // the key code the screens read
    int32_t DefaultButton;
};
extern const std::array<TActionInfo, ActionCount> ActionInfo;

constexpr int32_t NoButton = -1;
// Controllers number their start button 7 or 9: with the default pause
// button 7, button 9 pauses too unless another action has it.
constexpr int32_t SecondStartButton = 9;
// How far the stick must lean (of 32767) to count as a direction.
constexpr int32_t StickDeadZone = 8000;
// Buttons are numbered below this.
constexpr int32_t ButtonLimit = 32;

// One key and at most one controller button per action, no two actions
// sharing either.
struct TKeyBindings {
    std::array<int32_t, ActionCount> Keys{};
    std::array<int32_t, ActionCount> Buttons{};

    static TKeyBindings Defaults();
    // The bindings of a keys file's text: [Keys] action=KEYNAME and
    // [Buttons] action=number (or "none"). A missing entry keeps the
    // default; an unknown key name, a bad button number or a key or button
    // bound to two actions gets a warning (in warnings) and the defaults
    // for the actions concerned.
    static TKeyBindings FromText(const std::string& text, std::vector<std::string>& warnings);
    // The keys file's text of these bindings.
    std::string ToText() const;

    // The action bound to the key or button; -1 when none.
    int32_t ActionOfKey(int32_t key) const;
    int32_t ActionOfButton(int32_t button) const;
    // Binds the key (or the button) to the action; an action that had it
    // takes the action's former one, so no two actions share one.
    void BindKey(TAction action, int32_t key);
    void BindButton(TAction action, int32_t button);

    bool operator==(const TKeyBindings& other) const = default;
};

// The bindings in use (the defaults until LoadKeyBindings).
extern TKeyBindings KeyBindings;
// The file of the player's bindings, in the current directory.
extern const char* const KeysFileName;

// Reads KeysFileName through the stream opener (a loose file in the current
// directory); without one the defaults hold. Every problem is a warning in
// the log, and the actions concerned keep their defaults.
void LoadKeyBindings();
// Writes the bindings to KeysFileName safely (a new file put on the disk,
// then renamed over the old one) and puts them in use; false with the
// reason in problem when the file cannot be written (the old one stays).
bool SaveKeyBindings(const TKeyBindings& bindings, std::string& problem);

// How a key is shown to the player ("Space", "P", "Up"); "Key N" for a code
// without a name.
std::string KeyLabel(int32_t key);
// The key bound to the action, as shown to the player.
std::string ActionKeyLabel(TAction action);
// The four direction keys as shown to the player: "Arrows" for the arrow
// keys, else their labels.
std::string DirectionKeysLabel();

namespace QV_SDL {

// Puts a key or controller event into the key table through the bindings;
// false for any other event.
bool TranslateInput(const SDL_Event& event);
// The last key (its own code) and the last controller button pressed, -1
// when none since ForgetLastPress: what the controls screen binds.
int32_t LastKeyPressed();
int32_t LastButtonPressed();
void ForgetLastPress();
// Forgets the controller's held directions (a new controller or a test).
void ResetController();

}  // namespace QV_SDL
