/*
 * Holds the actions' key and controller-button bindings, reads and writes them as INI text in
 * KeysFileName, and turns SDL key and first-controller events into the game's own key codes in the
 * shared KeyDown and KeyTapped table. FromText lays the [Keys] and [Buttons] entries over the
 * defaults, then KeepDistinct resets any key or button two actions share. LoadKeyBindings and
 * SaveKeyBindings wrap that with file access and logging, and both replace the global KeyBindings,
 * which the event translation reads on every event. The hat and the stick are merged into four
 * held directions, so the table changes only when their combined state changes.
 */
#include "platform/KeyBindingsUnit.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "config/KeyNamesUnit.h"
#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "core/FileLayer.h"
#include "core/Logger.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "platform/QV_SDL.h"
#include "storage/QVStream.h"

// Entries must follow TAction's order, since actions are looked up by Index(action). The first
// four are the directions: UpdateDirections and DirectionKeysLabel use indices 0 to 3, and the
// stick code relies on Left+1 being Right and Up+1 being Down.
const std::array<TActionInfo, ActionCount> ActionInfo = {{
    {"up", "Up", kcUp, NoButton},
    {"down", "Down", kcDown, NoButton},
    {"left", "Left", kcLeft, NoButton},
    {"right", "Right", kcRight, NoButton},
    {"bomb", "Bomb and confirm", kcSpace, 0},
    {"leave", "Leave", kcEscape, 1},
    {"pause", "Pause", kcP, 7},
}};

// ActionInfo is defined earlier in this same file, so it is already set up when Defaults reads it
// during static initialization.
TKeyBindings KeyBindings = TKeyBindings::Defaults();
const char* const KeysFileName = "Quillmoor.keys";

namespace {

const char* const KeysSection = "Keys";
const char* const ButtonsSection = "Buttons";
const char* const SrcLoad = "KeyBindingsUnit, LoadKeyBindings";

int32_t Index(TAction action) { return static_cast<int32_t>(action); }

// The lines of the normal section of that name; nullptr when there is none.
const TStringList* SectionLines(const TIniFile& ini, const std::string& name) {
    // Names are compared without case. The section type is asked for by the requested name, and
    // the matching section's object is taken as its list of lines.
    for (int32_t i = 0; i < ini.Sections->Count(); ++i)
        if (SameText(ini.Sections->Names(i), name) && ini.SectionType(name) == TIniFile::stNormal)
            return static_cast<const TStringList*>(ini.Sections->Objects(i));
    return nullptr;
}

// Comparison ignores case and surrounding spaces, so " Bomb " finds action 4; -1 when no action
// has the name.
int32_t ActionNamed(const std::string& name) {
    for (int32_t a = 0; a < ActionCount; ++a)
        if (SameText(ActionInfo[a].Name, Trim(name))) return a;
    return -1;
}

// Sits below NoButton (-1), so an entry of "none" (-1) stays distinct from an entry that is not in
// the file at all.
constexpr int32_t Absent = -100;

// Reads one section into values (an action's entry, Absent when it has
// none): every entry names an action and has a value that parse accepts.
template <class TParse>
void ReadSection(const TIniFile& ini, const char* section, const char* what, TParse parse,
                 std::array<int32_t, ActionCount>& values, std::vector<std::string>& warnings) {
    // Filled first, so a missing section leaves every action at Absent and FromText keeps all of
    // that section's defaults.
    values.fill(Absent);
    const TStringList* lines = SectionLines(ini, section);
    if (!lines) return;
    for (int32_t i = 0; i < lines->Count(); ++i) {
        const std::string line = Trim(lines->Strings(i));
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        const size_t eq = line.find('=');
        // A line without '=' is all name with an empty value, so a known action name alone fails
        // parse and gets the "unknown" warning.
        const std::string name = Trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        const int32_t action = ActionNamed(name);
        if (action < 0) {
            warnings.push_back(std::string("[") + section + "] names no action: \"" + name +
                               "\" (the actions are up, down, left, right, bomb, leave, pause)");
            continue;
        }
        const std::optional<int32_t> parsed = parse(value);
        if (!parsed) {
            warnings.push_back(std::string("unknown ") + what + " \"" + value + "\" for " + ActionInfo[action].Name +
                               ": the default is kept");
            continue;
        }
        // When a section names an action twice, the later entry wins.
        values[action] = *parsed;
    }
}

std::optional<int32_t> ParseKey(const std::string& value) {
    const int32_t code = KeyCodeFromName(value);
    // Codes of zero or below count as an unknown name.
    return code > 0 ? std::optional<int32_t>(code) : std::nullopt;
}

std::optional<int32_t> ParseButton(const std::string& value) {
    // "none" gives NoButton, so an action can have no button; any number outside 0 to
    // ButtonLimit-1 (0 to 31), such as "32", is rejected and the default is kept.
    if (SameText(value, "none")) return NoButton;
    int32_t button;
    if (!TryStrToInt(value, button) || button < 0 || button >= ButtonLimit) return std::nullopt;
    return button;
}

// Puts every action's value that is shared with another action back to its
// default, with a warning, until no two share one (the defaults share none).
void KeepDistinct(std::array<int32_t, ActionCount>& bound, const std::array<int32_t, ActionCount>& defaults,
                  const char* what, const std::string& (*show)(int32_t, std::string&),
                  std::vector<std::string>& warnings) {
    // The scan restarts after every reset, because a restored default can clash with another
    // action's new value. Example: up=Space and left=Up. The first pass finds up and bomb sharing
    // Space and resets both, which gives up the Up arrow; the next pass resets up and left. Each
    // pass turns at least one non-default value into its default, because two defaults never
    // clash. So the loop ends within ActionCount passes.
    for (bool again = true; again;) {
        again = false;
        for (int32_t a = 0; a < ActionCount && !again; ++a) {
            // Negative values are skipped, so any number of actions may all be NoButton, as the
            // four default directions are.
            if (bound[a] < 0) continue;
            std::vector<int32_t> sharing;
            for (int32_t b = 0; b < ActionCount; ++b)
                if (bound[b] == bound[a]) sharing.push_back(b);
            if (sharing.size() < 2) continue;
            std::string names;
            for (int32_t b : sharing) names += std::string(names.empty() ? "" : ", ") + ActionInfo[b].Name;
            std::string shown;
            warnings.push_back(std::string(what) + " " + show(bound[a], shown) + " is bound to more than one action (" +
                               names + "): those actions keep their defaults");
            for (int32_t b : sharing) bound[b] = defaults[b];
            again = true;
        }
    }
}

const std::string& ShowKey(int32_t key, std::string& out) { return out = "\"" + KeyNameFromCode(key) + "\""; }
const std::string& ShowButton(int32_t button, std::string& out) { return out = std::to_string(button); }

}  // namespace

TKeyBindings TKeyBindings::Defaults() {
    TKeyBindings b;
    for (int32_t a = 0; a < ActionCount; ++a) {
        b.Keys[a] = ActionInfo[a].GameKey;
        b.Buttons[a] = ActionInfo[a].DefaultButton;
    }
    return b;
}

// Sections are parsed into Absent-filled arrays first, then laid over the defaults. Exceptions
// from the INI reader pass to the caller, which LoadKeyBindings catches.
TKeyBindings TKeyBindings::FromText(const std::string& text, std::vector<std::string>& warnings) {
    const TKeyBindings defaults = Defaults();
    TKeyBindings b = defaults;
    TMemoryStream stream{text};
    TIniFile ini(stream);
    std::array<int32_t, ActionCount> keys{}, buttons{};
    ReadSection(ini, KeysSection, "key name", ParseKey, keys, warnings);
    ReadSection(ini, ButtonsSection, "button", ParseButton, buttons, warnings);
    for (int32_t a = 0; a < ActionCount; ++a) {
        if (keys[a] != Absent) b.Keys[a] = keys[a];
        if (buttons[a] != Absent) b.Buttons[a] = buttons[a];
    }
    // Distinctness is checked after merging, so a file value that clashes with the default of an
    // action the file never mentions is caught too.
    KeepDistinct(b.Keys, defaults.Keys, "The key", ShowKey, warnings);
    KeepDistinct(b.Buttons, defaults.Buttons, "Button", ShowButton, warnings);
    return b;
}

// Writes the same layout FromText reads back; negative buttons are written as "none".
std::string TKeyBindings::ToText() const {
    std::string text = "; Quillmoor's controls: a key name for each action ([Keys]) and a\n"
                       "; controller button number or none ([Buttons]).\n[Keys]\n";
    for (int32_t a = 0; a < ActionCount; ++a) text += std::string(ActionInfo[a].Name) + "=" + KeyNameFromCode(Keys[a]) + "\n";
    text += "\n[Buttons]\n";
    for (int32_t a = 0; a < ActionCount; ++a)
        text += std::string(ActionInfo[a].Name) + "=" + (Buttons[a] < 0 ? std::string("none") : std::to_string(Buttons[a])) + "\n";
    return text;
}

int32_t TKeyBindings::ActionOfKey(int32_t key) const {
    for (int32_t a = 0; a < ActionCount; ++a)
        if (Keys[a] == key) return a;
    return -1;
}

// A negative button never matches, so NoButton picks no action. Button 9 falls back to pause only
// when no action has 9 and pause still has its default 7. If pause is rebound to 5, button 9 does
// nothing.
int32_t TKeyBindings::ActionOfButton(int32_t button) const {
    if (button < 0) return -1;
    for (int32_t a = 0; a < ActionCount; ++a)
        if (Buttons[a] == button) return a;
    const int32_t pause = Index(TAction::Pause);
    if (button == SecondStartButton && Buttons[pause] == ActionInfo[pause].DefaultButton) return pause;
    return -1;
}

// Swaps with the action that held the key. With bomb=Space and leave=Escape, BindKey(Leave, Space)
// leaves bomb with Escape and leave with Space. When the action already has the key, other is the
// action itself and nothing changes.
void TKeyBindings::BindKey(TAction action, int32_t key) {
    const int32_t other = ActionOfKey(key);
    if (other >= 0) Keys[other] = Keys[Index(action)];
    Keys[Index(action)] = key;
}

void TKeyBindings::BindButton(TAction action, int32_t button) {
    // Binding NoButton skips the look-up, so the other actions with no button are left alone.
    const int32_t other = button < 0 ? -1 : ActionOfButton(button);
    if (other >= 0) Buttons[other] = Buttons[Index(action)];
    Buttons[Index(action)] = button;
}

void LoadKeyBindings() {
    // Reset first, so every early return below leaves the defaults rather than earlier bindings.
    KeyBindings = TKeyBindings::Defaults();
    // The file is the player's own, in the current directory: without it
    // the defaults hold (and the stream opener logs no failed look-up).
    if (!FileExists(KeysFileName)) {
        LogStatus(std::string("No ") + KeysFileName + ": the default controls", SrcLoad);
        return;
    }
    std::string text;
    try {
        std::unique_ptr<TStream> stream = OpenResource(KeysFileName);
        // Sized to the stream's reported size (a negative size gives 0), then shrunk to the bytes
        // actually read.
        text.resize(static_cast<size_t>(std::max<int64_t>(0, stream->Size())));
        text.resize(static_cast<size_t>(stream->Read(text.data(), static_cast<int64_t>(text.size()))));
    } catch (const EOpenStreamError&) {
        LogStatus(std::string("No ") + KeysFileName + ": the default controls", SrcLoad);
        return;
    } catch (const std::exception& e) {
        LogWarning(std::string(KeysFileName) + " cannot be read (" + e.what() + "): the default controls", SrcLoad);
        return;
    }
    std::vector<std::string> warnings;
    try {
        // KeyBindings takes the parsed bindings only when FromText returns; a throw puts the
        // defaults back.
        KeyBindings = TKeyBindings::FromText(text, warnings);
    } catch (const std::exception& e) {
        warnings.push_back(std::string("it cannot be read as INI text (") + e.what() + "): the defaults are used");
        KeyBindings = TKeyBindings::Defaults();
    }
    for (const std::string& w : warnings) LogWarning(std::string(KeysFileName) + ": " + w, SrcLoad);
    LogStatus(std::string("Controls read from ") + KeysFileName, SrcLoad);
}

bool SaveKeyBindings(const TKeyBindings& bindings, std::string& problem) {
    const std::string temporary = std::string(KeysFileName) + ".new";
    const std::string text = bindings.ToText();
    try {
        {
            // The inner block closes the file before the rename. On any throw the temporary file
            // is removed, and the old KeysFileName and KeyBindings stay as they were.
            std::unique_ptr<TStream> file = FileLayer().Open(temporary, TFileMode::Create);
            file->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
            file->Flush();
        }
        FileLayer().Rename(temporary, KeysFileName);
    } catch (const std::exception& e) {
        FileLayer().Remove(temporary);
        problem = e.what();
        LogWarning(std::string("Controls not saved: ") + KeysFileName + " (" + problem + ")",
                   "KeyBindingsUnit, SaveKeyBindings");
        return false;
    }
    KeyBindings = bindings;
    // The stream opener must not serve the file's former bytes.
    if (StreamOpener) {
        // The cache is keyed by the resolved path, so the entry for the old contents is found and
        // dropped.
        const int32_t cached = StreamOpener->Cache->IndexOf(StreamOpener->ResolvePath(KeysFileName));
        if (cached >= 0) StreamOpener->Cache->Delete(cached);
    }
    LogStatus(std::string("Controls saved in ") + KeysFileName, "KeyBindingsUnit, SaveKeyBindings");
    return true;
}

std::string KeyLabel(int32_t key) {
    std::string name = KeyNameFromCode(key);
    if (name.empty()) return "Key " + std::to_string(key);
    // The first character is kept and the rest lowercased, so a name such as "ESCAPE" shows as
    // "Escape".
    return name.substr(0, 1) + LowerCase(name.substr(1));
}

std::string ActionKeyLabel(TAction action) { return KeyLabel(KeyBindings.Keys[Index(action)]); }

std::string DirectionKeysLabel() {
    const TKeyBindings defaults = TKeyBindings::Defaults();
    // Only the four direction keys are compared with their defaults. Otherwise the labels come in
    // up, left, down, right order.
    if (std::equal(KeyBindings.Keys.begin(), KeyBindings.Keys.begin() + 4, defaults.Keys.begin())) return "Arrows";
    return ActionKeyLabel(TAction::Up) + " " + ActionKeyLabel(TAction::Left) + " " + ActionKeyLabel(TAction::Down) +
           " " + ActionKeyLabel(TAction::Right);
}

// ---------------------------------------------------------------- the event poll's translation

namespace {

// The raw key symbol and the button number of the last press; -1 until a press, or after
// ForgetLastPress.
int32_t LastKey = -1;
int32_t LastButton = -1;
// The directions up, down, left, right held on the hat and on the stick,
// and as the key table was last told.
std::array<bool, 4> HatHeld{}, StickHeld{}, DirectionHeld{};

void SetKey(int32_t code, bool down) {
    if (code < 0 || code >= KeyTableSize) return;
    // A press sets both flags, so a press released before the screen looks is still seen through
    // KeyTapped. Codes outside the table are dropped.
    if (down) KeyDown[code] = KeyTapped[code] = true;
    else KeyDown[code] = false;
}

bool IsActionKey(int32_t code) {
    return std::any_of(ActionInfo.begin(), ActionInfo.end(), [code](const TActionInfo& a) { return a.GameKey == code; });
}

// The raw symbol is recorded before any mapping, for the controls screen. Example: with leave
// bound to Q, pressing Q sets Escape's code. Pressing Escape finds no action and is an action's
// code, so it sets nothing. Any other unbound key sets its own code.
void KeyEvent(int32_t sym, bool down) {
    if (down) LastKey = sym;
    const int32_t action = KeyBindings.ActionOfKey(sym);
    if (action >= 0) SetKey(ActionInfo[action].GameKey, down);
    if (sym == kcReturn || sym == kcKeypadEnter) SetKey(sym, down);
    else if (action < 0 && !IsActionKey(sym)) SetKey(sym, down);
}

void ButtonEvent(int32_t button, bool down) {
    if (down) LastButton = button;
    const int32_t action = KeyBindings.ActionOfButton(button);
    if (action < 0) return;
    SetKey(ActionInfo[action].GameKey, down);
    // The bomb button also presses Return, so it confirms like the Return key.
    if (action == Index(TAction::Bomb)) SetKey(kcReturn, down);
}

// The key table changes only when the hat and stick together change a direction. Releasing the hat
// does not release a direction the stick still holds, and a repeated hat value does not tap again.
void UpdateDirections() {
    for (int32_t d = 0; d < 4; ++d) {
        const bool held = HatHeld[d] || StickHeld[d];
        if (held == DirectionHeld[d]) continue;
        DirectionHeld[d] = held;
        SetKey(ActionInfo[d].GameKey, held);
    }
}

}  // namespace

namespace QV_SDL {

bool TranslateInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: KeyEvent(event.key.keysym.sym, event.type == SDL_KEYDOWN); return true;
        // Only the first controller drives the game.
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (event.jbutton.which == 0) ButtonEvent(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            // Events from other controllers are still reported as handled.
            return true;
        case SDL_JOYHATMOTION:
            if (event.jhat.which == 0 && event.jhat.hat == 0) {
                const uint8_t v = event.jhat.value;
                // Flags are stored in Up, Down, Left, Right order, matching the action indices.
                HatHeld = {(v & SDL_HAT_UP) != 0, (v & SDL_HAT_DOWN) != 0, (v & SDL_HAT_LEFT) != 0,
                           (v & SDL_HAT_RIGHT) != 0};
                UpdateDirections();
            }
            return true;
        case SDL_JOYAXISMOTION:
            if (event.jaxis.which == 0 && event.jaxis.axis < 2) {
                // Only axes 0 and 1 count. With the dead zone of 8000, -8000 holds nothing and
                // -8001 holds left or up.
                const int32_t v = event.jaxis.value;
                // first+1 is Right for Left and Down for Up, by TAction's order.
                const int32_t first = event.jaxis.axis == 0 ? Index(TAction::Left) : Index(TAction::Up);
                // Left and up are the stick's negative side.
                StickHeld[first] = v < -StickDeadZone;
                StickHeld[first + 1] = v > StickDeadZone;
                UpdateDirections();
            }
            return true;
        default: return false;
    }
}

int32_t LastKeyPressed() { return LastKey; }
int32_t LastButtonPressed() { return LastButton; }

void ForgetLastPress() { LastKey = LastButton = -1; }

void ResetController() {
    // Initialize calls this before opening a controller. The key table itself is not touched.
    HatHeld.fill(false);
    StickHeld.fill(false);
    DirectionHeld.fill(false);
}

}  // namespace QV_SDL
