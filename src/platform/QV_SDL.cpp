/*
 * Runs the engine's display, pacing and input on the current platform. It opens a window with a
 * frame image that the drawing helpers write into, hands that frame to the platform in Flip, waits
 * out each frame's period, and polls events. Events go in turn to the mouse receivers, the key
 * bindings' translation, the typed characters and the mouse state. Initialize opens the mode
 * (twice for full screen), then the controller and the audio library. Finalize undoes that, and
 * DoneQV_SDL covers an end that skipped Finalize. Screens read key and mouse flags through TakeKey
 * and TakeMouseButton, which clear the tap they report.
 */
#include "platform/QV_SDL.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "platform/Bass.h"
#include "platform/KeyBindingsUnit.h"
#include "platform/PlatformUnit.h"
#include "platform/ScreenModeUnit.h"

// The frame the helpers draw into, of Width x Height; null outside Initialize and Finalize, which
// the helpers check.
std::unique_ptr<TImage> ScreenImage;
// Milliseconds per frame: the default 25 gives 40 frames a second.
uint32_t FramePeriod = 25;
uint32_t NextFrameDue = 0;
uint32_t FrameCount = 0;
// Sum of the milliseconds left at each PaceFrame, averaged over FrameCount in Finalize's log line.
uint32_t RemainingSum = 0;
// Indexed by the game's key codes (KeysUnit.h). KeyTapped stays set after a release until TakeKey
// reads it.
bool KeyDown[KeyTableSize] = {};
bool KeyTapped[KeyTableSize] = {};
bool QuitRequested = false;
bool AltEnterSwitches = false;
std::unique_ptr<TMouseObjects> MouseObjects;
std::unique_ptr<TFIFOStringList> CommandQueue;
uint16_t PointerX = 0, PointerY = 0;
bool MouseButton = false;
bool MouseHeld[8] = {};
bool MouseTapped[8] = {};
TTypedChars TypedChars;


namespace {

bool UseSecondary = false;
// Set from QV_DOUBLED; mouse coordinates are halved whenever it is on.
bool Doubled = false;
int32_t FrameScale = 1;  // window pixels per frame pixel, across and down
uint32_t Width = 0, Height = 0;
bool AudioReady = false;

const char* const SrcInitialize = "QV_SDL, Initialize";

}  // namespace

// ---------------------------------------------------------------- receivers

TMouseObject::TMouseObject() = default;

// Empty commands are skipped, and nothing is queued while CommandQueue is null, before Initialize
// or after Finalize.
void TMouseObject::QueueCommand(const std::string& command) {
    if (CommandQueue && !command.empty()) CommandQueue->Add(command);
}

bool TMouseObject::OnMouseDown(int32_t, int32_t, int32_t) {
    QueueCommand(DownCommand);
    return true;
}

// The up command is queued before OnClick's click command.
bool TMouseObject::OnMouseUp(int32_t x, int32_t y, int32_t button) {
    QueueCommand(UpCommand);
    Clicked = true;
    OnClick(x, y, button);
    return true;
}

bool TMouseObject::OnMouseMove(int32_t, int32_t, int32_t) {
    QueueCommand(MoveCommand);
    return true;
}

bool TMouseObject::OnMouseEnter(int32_t, int32_t, int32_t) {
    QueueCommand(EnterCommand);
    return true;
}

bool TMouseObject::OnMouseLeave(int32_t, int32_t, int32_t) {
    QueueCommand(LeaveCommand);
    return true;
}

bool TMouseObject::OnClick(int32_t, int32_t, int32_t) {
    QueueCommand(ClickCommand);
    return true;
}

bool TMouseObject::OnKeyDown(int32_t) {
    // Returns false, so a key event goes on to the receivers below and then to the key
    // translation.
    KeyPending = false;
    return false;
}

bool TMouseObject::OnKeyUp(int32_t) {
    KeyPending = false;
    return false;
}

bool TMouseObject::HandleEvent(const SDL_Event& event) {
    if (!Enabled) return false;
    int32_t x = 0, y = 0;
    if (event.type == SDL_MOUSEMOTION) {
        x = event.motion.x;
        y = event.motion.y;
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        x = event.button.x;
        y = event.button.y;
    }
    // Window coordinates are mapped to frame coordinates: a click at (300,200) becomes (150,100).
    if (Doubled) {
        x >>= 1;
        y >>= 1;
    }
    switch (event.type) {
        case SDL_KEYDOWN: return OnKeyDown(event.key.keysym.sym);
        case SDL_KEYUP: return OnKeyUp(event.key.keysym.sym);
        case SDL_MOUSEBUTTONDOWN: return Contains(x, y) ? OnMouseDown(x, y, event.button.button) : false;
        case SDL_MOUSEBUTTONUP: return Contains(x, y) ? OnMouseUp(x, y, event.button.button) : false;
        case SDL_MOUSEMOTION:
            if (Contains(x, y)) {
                // On the first move inside, the enter handler's result replaces the move's. A move
                // outside calls leave only once, then reports not handled.
                bool handled = OnMouseMove(x, y, event.motion.state);
                if (!Inside) {
                    handled = OnMouseEnter(x, y, event.motion.state);
                    Inside = true;
                }
                return handled;
            }
            if (Inside) {
                Inside = false;
                return OnMouseLeave(x, y, event.motion.state);
            }
            return false;
        default: return false;
    }
}

TMouseObjects::TMouseObjects() : Stack(std::make_unique<TStack>()) {}

void TMouseObjects::Add(TMouseObject* object) { Objects.push_back(object); }

void TMouseObjects::Remove(TMouseObject* object) {
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Objects[i] == object) {
            Objects.erase(Objects.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

bool TMouseObjects::Dispatch(const SDL_Event& event) {
    if (Objects.empty()) return false;
    // Receivers are tried from the last added down to index Floor; the first that handles the
    // event ends the search. Receivers below Floor never see events.
    for (size_t i = Objects.size(); i-- > Floor;) {
        if (Objects[i]->HandleEvent(event)) {
            LogTrace("Event handled by object number " + std::to_string(i) + " (" + Objects[i]->Name + ")");
            return true;
        }
    }
    LogTrace("Event not handled by any objects.");
    return false;
}

// ---------------------------------------------------------------- typed characters

void TTypedChars::Put(char c) {
    // Positions run from 0 to 254 and wrap. When the writer catches the reader, the reader moves
    // on one, so the oldest unread character is lost, and at most 254 wait.
    Slots[WritePos] = c;
    WritePos = static_cast<uint8_t>(WritePos == 254 ? 0 : WritePos + 1);
    if (WritePos == ReadPos) ReadPos = static_cast<uint8_t>(ReadPos == 254 ? 0 : ReadPos + 1);
}

bool TTypedChars::Get(char& c) {
    if (ReadPos == WritePos) return false;
    c = Slots[ReadPos];
    ReadPos = static_cast<uint8_t>(ReadPos == 254 ? 0 : ReadPos + 1);
    return true;
}

// ---------------------------------------------------------------- start and stop

namespace {

// The frame's pixels are the engine's; the window's are the platform's.
void ReleaseSurfaces() { ScreenImage.reset(); }

void OpenMode(uint16_t width, uint16_t height, uint16_t depth, uint32_t flags) {
    // QV_DOUBLED is taken out before the flags reach the platform. Each failure below stops video
    // and throws EFatalError.
    Doubled = (flags & QV_DOUBLED) != 0;
    flags &= ~QV_DOUBLED;
    if (!Platform().StartVideo()) {
        const std::string reason = "Could not initialize SDL : " + Platform().LastError();
        LogError(reason, SrcInitialize);
        Platform().StopVideo();
        throw EFatalError(reason);
    }
    Width = width;
    Height = height;
    uint32_t sdlFlags = flags & ~QV_SECONDARY;
    // Without QV_SECONDARY, the hardware-surface and double-buffer flags are added.
    if (!Platform().OpenScreen(width, height, depth, UseSecondary ? sdlFlags : (sdlFlags | SDL_HWSURFACE | SDL_DOUBLEBUF))) {
        const std::string reason = "Couldn't set " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                                   std::to_string(depth) + " video mode : " + Platform().LastError();
        LogError(reason, SrcInitialize);
        Platform().StopVideo();
        throw EFatalError(reason);
    }
    // A doubled window shows each pixel of a frame of half its size as 2 x 2.
    FrameScale = Doubled && UseSecondary ? 2 : 1;
    // Only a scale of 2 halves the frame: a doubled 640x480 window with QV_SECONDARY gets a
    // 320x240 frame.
    if (FrameScale == 2) {
        Width >>= 1;
        Height >>= 1;
    }
    try {
        ScreenImage = std::make_unique<TImage>(static_cast<int32_t>(Width), static_cast<int32_t>(Height));
    } catch (const ESurfaceError& e) {
        const std::string reason = std::string("Couldn't create the frame: ") + e.what();
        LogError(reason, SrcInitialize);
        Platform().StopVideo();
        throw EFatalError(reason);
    }
    // New receiver and command lists, so receivers and queued commands from an earlier mode are
    // gone.
    MouseObjects = std::make_unique<TMouseObjects>();
    CommandQueue = std::make_unique<TFIFOStringList>();
    AudioReady = false;
    Platform().SetCaption("Torvane SDL Application");
    FrameCount = 0;
    QuitRequested = false;
    RemainingSum = 0;
}

}  // namespace

namespace QV_SDL {

void Initialize(uint16_t width, uint16_t height, uint16_t depth, uint32_t flags) {
    UseSecondary = (flags & QV_SECONDARY) != 0;
    // The mode is first opened as a window. For full screen it is closed and opened again with the
    // full flags. OpenMode sets AudioReady to false, so the Finalize in between frees no audio.
    OpenMode(width, height, depth, flags & ~QV_FULLSCREEN);
    if (flags & QV_FULLSCREEN) {
        Finalize();
        OpenMode(width, height, depth, flags);
    }
    // Set after the last OpenMode, because Finalize clears ImageTarget.
    ImageTarget = DrawTarget();
    ResetController();
    LogStatus(Platform().OpenController(), SrcInitialize);
    Init_Audio();
}

void Finalize() {
    // Cleared before the frame is freed, so nothing keeps pointing at it.
    ImageTarget = nullptr;
    ScreenImage.reset();
    if (AudioReady) {
        BASS_Free();
        LogStatus("BASS: Shutdown...", "QV_SDL, Finalize");
    }
    AudioReady = false;
    Platform().StopVideo();
    MouseObjects.reset();
    CommandQueue.reset();
    if (FrameCount > 0)
        LogStatus("QV_SDL: Average ms remaining in each frame: " + std::to_string(RemainingSum / FrameCount),
                  "QV_SDL, Finalize");
}

void Init_Audio() {
    const char* src = "QV_SDL, Init_Audio";
    // The high 16 bits of the library's version must equal 0x0204 exactly; any other value leaves
    // audio off.
    if ((BASS_GetVersion() >> 16) != 0x0204) {
        LogError("An incorrect version of BASS.DLL was loaded", src);
        AudioReady = false;
        return;
    }
    LogStatus("BASS V2.4 loaded.", src);
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        LogError("BASS: Can't initialize device!", src);
        AudioReady = false;
    } else {
        LogStatus("BASS: Device initialized.", src);
        AudioReady = true;
    }
}

// ---------------------------------------------------------------- frames

void SetFrameRate(uint32_t fps) {
    // Zero becomes 1 (a 1000 ms period). The division is integer: 60 gives 16 ms, and any rate
    // above 1000 gives 0.
    if (fps < 1) fps = 1;
    FramePeriod = 1000 / fps;
}

uint32_t TimeLeft() {
    uint32_t now = Platform().Ticks();
    // Once the due time is reached, the next one is set a full period from now and 0 is returned,
    // so late frames are not made up.
    if (NextFrameDue > now) return NextFrameDue - now;
    NextFrameDue = now + FramePeriod;
    return 0;
}

void Flip() {
    if (ScreenImage) Platform().ShowScreen(*ScreenImage, FrameScale);
    ++FrameCount;
    Platform().FrameShown(FrameCount);
}

void PaceFrame() {
    // Only the first sample is summed. Example: period 25, due at 1000, now 990: it adds 10,
    // delays 10, then the call at 1000 returns 0 and sets the next due time to 1025.
    RemainingSum += TimeLeft();
    for (uint32_t left = TimeLeft(); left > 0; left = TimeLeft()) Platform().Delay(left);
}

void PollEvents() {
    SDL_Event event;
    while (Platform().PollEvent(event)) {
        // An event taken by the full-screen shortcut or by a receiver goes no further; every other
        // event reaches the translation as well as the cases below.
        if (AltEnterSwitches && FullScreenShortcut(event)) continue;
        if (MouseObjects && MouseObjects->Dispatch(event)) continue;
        // Keys and the controller reach the key table through the bindings.
        TranslateInput(event);
        switch (event.type) {
            case SDL_KEYDOWN: {
                int sym = event.key.keysym.sym;
                // Shift turns a lower-case letter upper-case by subtracting 32 ('a' 97 becomes 'A'
                // 65). Other symbols below 127, such as Return or Backspace, are typed as they
                // are; symbols from 127 up are not typed.
                if (sym >= 'a' && sym <= 'z') {
                    bool shift = (event.key.keysym.mod & (KMOD_LSHIFT | KMOD_RSHIFT)) != 0;
                    TypedChars.Put(static_cast<char>(shift ? sym - 32 : sym));
                } else if (sym >= 0 && sym < 127) {
                    TypedChars.Put(static_cast<char>(sym));
                }
                break;
            }
            case SDL_MOUSEMOTION:
                PointerX = Doubled ? static_cast<uint16_t>(event.motion.x >> 1) : event.motion.x;
                PointerY = Doubled ? static_cast<uint16_t>(event.motion.y >> 1) : event.motion.y;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                MouseButton = down;
                PointerX = Doubled ? static_cast<uint16_t>(event.button.x >> 1) : event.button.x;
                PointerY = Doubled ? static_cast<uint16_t>(event.button.y >> 1) : event.button.y;
                const int button = event.button.button;
                // Only buttons 0 to 7 have flags; others move the pointer and set MouseButton
                // only.
                if (button >= 0 && button < 8) {
                    MouseHeld[button] = down;
                    if (down) MouseTapped[button] = true;
                }
                break;
            }
            case SDL_QUIT: QuitRequested = true; break;
            default: break;
        }
    }
}

bool TakeKey(int32_t key) {
    if (key < 0 || key >= KeyTableSize) return false;
    // True while held or once after a tap. Only the tap is cleared, so a held key keeps answering
    // true.
    const bool taken = KeyDown[key] || KeyTapped[key];
    KeyTapped[key] = false;
    return taken;
}

bool TakeMouseButton(int32_t button) {
    if (button < 0 || button >= 8) return false;
    const bool taken = MouseHeld[button] || MouseTapped[button];
    MouseTapped[button] = false;
    return taken;
}

bool AnyKeyDown() { return std::any_of(std::begin(KeyDown), std::end(KeyDown), [](bool down) { return down; }); }

// Clears key and mouse flags but not the controller's held directions.
void ReleaseKeys() {
    std::fill(std::begin(KeyDown), std::end(KeyDown), false);
    std::fill(std::begin(KeyTapped), std::end(KeyTapped), false);
    std::fill(std::begin(MouseHeld), std::end(MouseHeld), false);
    std::fill(std::begin(MouseTapped), std::end(MouseTapped), false);
}

// ---------------------------------------------------------------- drawing

TImage* DrawTarget() { return ScreenImage.get(); }

void ClearScreen(uint8_t r, uint8_t g, uint8_t b) {
    if (ScreenImage) ScreenImage->FillRect(0, 0, ScreenImage->Width(), ScreenImage->Height(), r, g, b);
}

void DrawImage(int16_t x, int16_t y, TImage* image) {
    if (DrawTarget() && image) DrawTarget()->Draw(x, y, *image);
}

void DrawImageRect(int16_t x, int16_t y, int16_t x1, int16_t y1, int16_t x2, int16_t y2, TImage* image) {
    // Corners are inclusive: x1=10, x2=19 draws 10 columns.
    DrawImagePart(x, y, x1, y1, x2 - x1 + 1, y2 - y1 + 1, image);
}

void DrawImagePart(int16_t x, int16_t y, int32_t sx, int32_t sy, int32_t w, int32_t h, TImage* image) {
    if (DrawTarget() && image) DrawTarget()->DrawPart(x, y, sx, sy, w, h, *image);
}

void DrawImageFile(int16_t x, int16_t y, const std::string& fileName) {
    std::unique_ptr<TImage> image = TImage::LoadImage(fileName);
    DrawImage(x, y, image.get());
}

void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    if (DrawTarget()) DrawTarget()->FillRect(x, y, w, h, r, g, b);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t r, uint8_t g, uint8_t b) {
    // Inclusive corners, as in DrawImageRect.
    FillRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1, r, g, b);
}

void FillBoxColor(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t color) {
    if (DrawTarget()) DrawTarget()->FillRectRaw(x1, y1, x2 - x1 + 1, y2 - y1 + 1, color);
}

void HLine(int16_t x, int16_t y, int16_t length, uint8_t r, uint8_t g, uint8_t b) { FillRect(x, y, length, 1, r, g, b); }

void VLine(int16_t x, int16_t y1, int16_t y2, uint8_t r, uint8_t g, uint8_t b) {
    FillRect(x, y1, 1, y2 - y1 + 1, r, g, b);
}

bool SaveScreenBMP(const std::string& fileName) {
    // Written at FrameScale, so a doubled window's shot has the window's size.
    return ScreenImage && ScreenImage->SaveBMP(fileName, FrameScale);
}

}  // namespace QV_SDL

namespace {

// Shut-down after an early end (Halt, a fatal error) that skipped Finalize:
// the sound device and SDL are closed as well.
void DoneQV_SDL() {
    // Only the frame is released here, together with audio and video.
    ReleaseSurfaces();
    if (AudioReady) BASS_Free();
    AudioReady = false;
    if (Platform().VideoStarted()) Platform().StopVideo();
}

}  // namespace

const TUnitInfo QV_SDLInfo = {"QV_SDL", "1.1.5", nullptr, DoneQV_SDL};
