#include "platform/WebPlatformUnit.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>

#include "core/Logger.h"
#include "graphics/ImageUnit.h"
#include "platform/WebKeysUnit.h"

void TWebPlatform::Delay(uint32_t) {}

// Emscripten's SDL has its own flag values (SDL_FULLSCREEN among them) and
// always makes an RGBA canvas surface: the window is opened plainly.
bool TWebPlatform::OpenScreen(int32_t width, int32_t height, int32_t, uint32_t) {
    return SDL_SetVideoMode(width, height, 32, SDL_SWSURFACE) != nullptr;
}

void TWebPlatform::ShowScreen(const TImage& frame, int32_t scale) {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen || (scale != 1 && scale != 2)) return;
    // Pixels written outside a lock never reach the canvas.
    if (SDL_LockSurface(screen) != 0) {
        LogWarning("Cannot lock the canvas", "WebPlatformUnit, ShowScreen");
        return;
    }
    const int32_t width = std::min(frame.Width(), screen->w / scale);
    const int32_t height = std::min(frame.Height(), screen->h / scale);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* in = frame.Row(y);
        for (int32_t copy = 0; copy < scale; ++copy) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(screen->pixels) + (y * scale + copy) * screen->pitch);
            for (int32_t x = 0; x < width; ++x) {
                // 0x00RRGGBB -> the bytes R, G, B, 255 (opaque: the page
                // sets SDL's surfaces to neither read the canvas back at a
                // lock nor make it opaque at the unlock).
                const uint32_t p = in[x];
                const uint32_t value = 0xFF000000u | ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
                for (int32_t twice = 0; twice < scale; ++twice) *out++ = value;
            }
        }
    }
    SDL_UnlockSurface(screen);
}

bool TWebPlatform::PollEvent(SDL_Event& event) {
    if (SDL_PollEvent(&event) == 0) return false;
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        event.key.keysym.sym = static_cast<SDL_Keycode>(WebKeyCode(event.key.keysym.sym));
        if (event.type == SDL_KEYDOWN) StartAudio();
    }
    return true;
}

void TWebPlatform::FrameShown(uint32_t frame) {
    // The page's own measures: the moment the first frame was shown.
    if (frame == 1) EM_ASM({ if (Module.qmFirstFrame) Module.qmFirstFrame(); });
}

bool TWebPlatform::OpenAudio(uint32_t freq, TAudioFill fill) {
    if (AudioWanted) return false;
    AudioWanted = true;
    AudioFreq = freq;
    AudioFill = fill;
    return true;
}

void TWebPlatform::StartAudio() {
    if (!AudioWanted || AudioStarted) return;
    AudioStarted = TSDLPlatform::OpenAudio(AudioFreq, AudioFill);
    if (!AudioStarted) {
        LogWarning("The browser's audio did not start: " + LastError(), "WebPlatformUnit, StartAudio");
        AudioWanted = false;  // tried once: the game goes on silent
    }
}

void TWebPlatform::CloseAudio() {
    if (AudioStarted) TSDLPlatform::CloseAudio();
    AudioWanted = AudioStarted = false;
}

void TWebPlatform::SyncAudio() {
    if (AudioStarted) TSDLPlatform::SyncAudio();
}

void TWebPlatform::SetHidden(bool hidden) {
    if (AudioStarted) SDL_PauseAudio(hidden ? 1 : 0);
}
