#pragma once

#include <cstdint>

#include "platform/SDLPlatformUnit.h"

// The platform in a web browser (built with emscripten only): emscripten's
// SDL 1.2 over the page's canvas, driven by the browser's frame callback.
//   - the frame is copied into the canvas surface once per frame (locked,
//     in the canvas' byte order R, G, B, A, opaque);
//   - key symbols are translated in one place (WebKeyCode) as events are
//     polled, so the engine sees the desktop's key codes;
//   - a wait never blocks (the browser calls each frame when it is due);
//   - the audio device opens at the first key pressed: browsers start sound
//     only after the player has touched the page;
//   - while the page is hidden the audio stands (SetHidden).
class TWebPlatform : public TSDLPlatform {
public:
    void Delay(uint32_t ms) override;
    bool OpenScreen(int32_t width, int32_t height, int32_t depth, uint32_t flags) override;
    void ShowScreen(const TImage& frame, int32_t scale) override;
    bool ToggleFullScreen() override { return false; }
    bool IsFullScreen() override { return false; }
    bool PollEvent(SDL_Event& event) override;
    void FrameShown(uint32_t frame) override;
    bool OpenAudio(uint32_t freq, TAudioFill fill) override;
    void CloseAudio() override;
    void SyncAudio() override;

    // The page was hidden (true) or shown again.
    void SetHidden(bool hidden);

private:
    void StartAudio();

    bool AudioWanted = false;   // the engine opened the device
    bool AudioStarted = false;  // and the browser's audio runs
    uint32_t AudioFreq = 0;
    TAudioFill AudioFill = nullptr;
};
