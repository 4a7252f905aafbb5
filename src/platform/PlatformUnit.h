#pragma once

#include <cstdint>
#include <string>

#include "core/Object.h"

union SDL_Event;
class TImage;

// What the engine asks of the machine it runs on, in one place: the clock
// of frame pacing, the window and its screen surface, the events, the
// moment a frame is shown, and the audio device. The engine's platform
// layer (QV_SDL, the audio shim, the screen-mode switch) reaches the
// machine only through the current platform, so another backend is one new
// implementation beside the SDL one and the headless one.
class TPlatform : public TObject {
public:
    // Milliseconds of the pacing clock, and a wait on that clock.
    virtual uint32_t Ticks() = 0;
    virtual void Delay(uint32_t ms) = 0;

    // Starts the video device; false with the reason in LastError.
    virtual bool StartVideo() = 0;
    // Opens the window of width x height (SDL_SetVideoMode flags); false
    // with the reason in LastError. The window's pixels belong to the platform.
    virtual bool OpenScreen(int32_t width, int32_t height, int32_t depth, uint32_t flags) = 0;
    // Shows the engine's frame in the window: each pixel of frame (0x00RRGGBB
    // values, see graphics/ImageUnit.h) as scale x scale pixels from the top
    // left corner (scale 1 or 2), uploaded once.
    virtual void ShowScreen(const TImage& frame, int32_t scale) = 0;
    // Closes the window and every device (video, audio, events).
    virtual void StopVideo() = 0;
    virtual bool VideoStarted() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void ShowPointer(bool show) = 0;
    // Switches the open window between full screen and a window; false
    // when the driver cannot.
    virtual bool ToggleFullScreen() = 0;
    virtual bool IsFullScreen() = 0;
    virtual std::string LastError() = 0;

    // Opens the first game controller found, whose events then come with
    // the others; a line for the log saying which one, or that there is
    // none. A platform without controllers keeps this one.
    virtual std::string OpenController() { return "No game controller"; }

    // The next pending event; false when none is left.
    virtual bool PollEvent(SDL_Event& event) = 0;
    // Called once a frame has been shown, with the frame's number (from 1).
    virtual void FrameShown(uint32_t frame) = 0;

    // A device of 16-bit signed stereo at freq Hz whose fill runs on the
    // audio thread and writes len bytes; false when it cannot open.
    using TAudioFill = void (*)(void* user, uint8_t* stream, int len);
    virtual bool OpenAudio(uint32_t freq, TAudioFill fill) = 0;
    virtual void CloseAudio() = 0;
    // Returns once a fill that may be running has ended.
    virtual void SyncAudio() = 0;
};

// The platform the engine runs on: the SDL one unless a program or a test
// installs another (not owned; it must outlive every use).
TPlatform& Platform();
// Installs a platform; nullptr goes back to the SDL one.
void SetPlatform(TPlatform* platform);
