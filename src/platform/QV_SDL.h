#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Lists.h"
#include "core/Object.h"
#include "core/StackUnit.h"
#include "core/Streams.h"
#include "core/Units.h"
#include "graphics/ImageUnit.h"
#include "platform/KeysUnit.h"

// The platform layer: the window and its surfaces, frame pacing, the event
// pump with its key table, event receivers, and audio device start-up.

// Flag bits of Initialize beyond SDL's own.
constexpr uint32_t QV_FULLSCREEN = 0x80000000u;  // SDL_FULLSCREEN
constexpr uint32_t QV_DOUBLED = 0x08000000u;     // with QV_SECONDARY: the frame shown with 2 x 2 pixels
constexpr uint32_t QV_SECONDARY = 0x04000000u;   // (the frame is always the engine's own image)

// An event receiver with a rectangle (the base of every visual component).
class TMouseObject : public TObject {
public:
    TMouseObject();

    int32_t X1 = -1, Y1 = 0, X2 = 0, Y2 = 0;
    bool Inside = false;
    bool KeyPending = false;
    std::string ClickCommand, DownCommand, UpCommand, EnterCommand, LeaveCommand, MoveCommand;
    std::string Name;
    bool Clicked = false;
    bool Enabled = true;

    virtual bool HandleEvent(const SDL_Event& event);
    virtual bool OnMouseDown(int32_t x, int32_t y, int32_t button);
    virtual bool OnMouseUp(int32_t x, int32_t y, int32_t button);
    virtual bool OnMouseMove(int32_t x, int32_t y, int32_t state);
    virtual bool OnMouseEnter(int32_t x, int32_t y, int32_t state);
    virtual bool OnMouseLeave(int32_t x, int32_t y, int32_t state);
    virtual bool OnClick(int32_t x, int32_t y, int32_t button);
    virtual bool OnKeyDown(int32_t key);
    virtual bool OnKeyUp(int32_t key);
    virtual void Draw() = 0;

    bool Contains(int32_t x, int32_t y) const { return X1 <= x && x <= X2 && Y1 <= y && y <= Y2; }

protected:
    void QueueCommand(const std::string& command);
};

// The receivers, offered each event from the last registered down to Floor.
class TMouseObjects : public TObject {
public:
    TMouseObjects();

    std::vector<TMouseObject*> Objects;  // not owned
    std::unique_ptr<TStack> Stack;
    uint16_t Floor = 0;

    void Add(TMouseObject* object);
    void Remove(TMouseObject* object);
    bool Dispatch(const SDL_Event& event);
};

// ---- platform state
// The frame every drawing operation draws on (the engine's pixels, half
// the window's size in a doubled window), shown by QV_SDL::Flip.
extern std::unique_ptr<TImage> ScreenImage;
extern uint32_t FramePeriod;
extern uint32_t NextFrameDue;
extern uint32_t FrameCount;
extern uint32_t RemainingSum;
extern bool KeyDown[KeyTableSize];
// Keys pressed since their reader last took them (see QV_SDL::TakeKey).
extern bool KeyTapped[KeyTableSize];
// Set when the window was asked to close; the program ends after the frame.
extern bool QuitRequested;
// While true, Alt+Enter switches between full screen and a window and the
// press goes no further.
extern bool AltEnterSwitches;
extern std::unique_ptr<TMouseObjects> MouseObjects;
extern std::unique_ptr<TFIFOStringList> CommandQueue;
extern uint16_t PointerX, PointerY;  // on the drawing target (halved in a doubled window)
extern bool MouseButton;             // any button held
// The buttons by number (MouseLeft, MouseRight: SDL's numbering): held now,
// and pressed since their reader last took them (QV_SDL::TakeMouseButton).
// A button's press and release move the pointer to where they happened.
constexpr int32_t MouseLeft = 1, MouseMiddle = 2, MouseRight = 3;
extern bool MouseHeld[8];
extern bool MouseTapped[8];

// Characters typed, oldest dropped when full (254 unread at most).
struct TTypedChars {
    char Slots[255] = {};
    uint8_t WritePos = 0;
    uint8_t ReadPos = 0;
    void Put(char c);
    // false when empty.
    bool Get(char& c);
    void Clear() { WritePos = ReadPos = 0; }
};
extern TTypedChars TypedChars;

// The platform's operations, under the unit's name (TMain and the screens
// call QV_SDL::Initialize, QV_SDL::Flip, ...).
namespace QV_SDL {

// The image every drawing operation draws on: ScreenImage.
TImage* DrawTarget();

// Starts SDL's video and opens the window. A display that cannot be had
// (SDL's video does not start, the mode cannot be set) is logged and
// raised as EFatalError with the same text.
void Initialize(uint16_t width, uint16_t height, uint16_t depth, uint32_t flags);
void Finalize();
void Init_Audio();
void SetFrameRate(uint32_t fps);
uint32_t TimeLeft();
// Shows the frame drawn (the platform uploads ScreenImage, doubled in a
// doubled window) and tells the platform it was shown.
void Flip();
// Waits on the platform's clock until the next frame is due (the frame
// pacing of the program's frame loop).
void PaceFrame();
void PollEvents();
// Whether the key is held now or was pressed since the last call for it
// (a tap that came and went between two readings counts once).
bool TakeKey(int32_t key);
// Whether the mouse button is held now or was pressed since the last call
// for it (a click within one frame counts once).
bool TakeMouseButton(int32_t button);
// Whether any key of the key table is down.
bool AnyKeyDown();
// Forgets every key held or pressed: a screen that opens sees only keys
// pressed after it opened (a key still held counts again once released
// and pressed anew). The mouse buttons are forgotten the same way.
void ReleaseKeys();
void ClearScreen(uint8_t r, uint8_t g, uint8_t b);

void DrawImage(int16_t x, int16_t y, TImage* image);
void DrawImageRect(int16_t x, int16_t y, int16_t x1, int16_t y1, int16_t x2, int16_t y2, TImage* image);
void DrawImagePart(int16_t x, int16_t y, int32_t sx, int32_t sy, int32_t w, int32_t h, TImage* image);
void DrawImageFile(int16_t x, int16_t y, const std::string& fileName);
void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t r, uint8_t g, uint8_t b);
void FillBoxColor(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t color);
void HLine(int16_t x, int16_t y, int16_t length, uint8_t r, uint8_t g, uint8_t b);
void VLine(int16_t x, int16_t y1, int16_t y2, uint8_t r, uint8_t g, uint8_t b);

// Writes the frame as the window shows it (doubled in a doubled window) as a
// 24-bit BMP file; false without a window or when the file cannot be written.
bool SaveScreenBMP(const std::string& fileName);

}  // namespace QV_SDL

extern const TUnitInfo QV_SDLInfo;
