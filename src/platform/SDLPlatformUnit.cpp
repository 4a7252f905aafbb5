/*
 * Implements the platform interface on SDL 1.2 and keeps the one SDL instance that Platform()
 * returns unless SetPlatform installs another. ShowScreen takes SDL's current video surface,
 * copies the engine's image into it with UploadFrame at scale 1 or 2, then flips it. StopVideo
 * clears the audio flag and closes the controller before SDL_Quit, so a later OpenAudio or
 * OpenController starts afresh. The audio fill runs on SDL's callback thread, and SyncAudio waits
 * for a fill still in progress.
 */
#include "platform/SDLPlatformUnit.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "core/Logger.h"
#include "graphics/ImageUnit.h"

namespace {

TSDLPlatform SDLPlatform;
TPlatform* Current = &SDLPlatform;

}  // namespace

TPlatform& Platform() { return *Current; }

// A null platform puts the SDL one back, so Current is never null and Platform() always has an
// object to return.
void SetPlatform(TPlatform* platform) { Current = platform ? platform : &SDLPlatform; }

uint32_t TSDLPlatform::Ticks() { return static_cast<uint32_t>(SDL_GetTicks()); }

void TSDLPlatform::Delay(uint32_t ms) { SDL_Delay(ms); }

// SDL_Init reports failure as -1.
bool TSDLPlatform::StartVideo() { return SDL_Init(SDL_INIT_VIDEO) != -1; }

bool UploadFrame(const TImage& frame, int32_t scale, SDL_Surface* surface) {
    if (!surface || (scale != 1 && scale != 2)) return false;
    // Surfaces that need locking are locked before their pixels are touched; if the lock fails
    // nothing is written.
    const bool lock = SDL_MUSTLOCK(surface);
    if (lock && SDL_LockSurface(surface) != 0) return false;
    const SDL_PixelFormat* format = surface->format;
    const int bpp = format->BytesPerPixel;
    // The engine's own layout needs no conversion.
    const bool same = bpp == 4 && format->Rmask == 0xFF0000u && format->Gmask == 0xFF00u && format->Bmask == 0xFFu;
    // Only what fits is copied: a 320 x 200 frame at scale 2 fills a 640 x 400 surface exactly,
    // while on a 600 x 400 surface only 300 columns are copied.
    const int32_t width = std::min(frame.Width(), surface->w / scale);
    const int32_t height = std::min(frame.Height(), surface->h / scale);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* in = frame.Row(y);
        // Each source row is written scale times to consecutive surface rows, addressed through
        // pitch because a row may be longer than w times bpp bytes.
        for (int32_t copy = 0; copy < scale; ++copy) {
            auto* out = static_cast<uint8_t*>(surface->pixels) + (y * scale + copy) * surface->pitch;
            // In the engine's own layout at scale 1 a whole row is copied at once.
            if (same && scale == 1) {
                std::memcpy(out, in, static_cast<size_t>(width) * 4);
                continue;
            }
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t p = in[x];
                // Other layouts map each pixel with SDL_MapRGB, and in the same layout at scale 2
                // the pixel is written unchanged twice.
                const uint32_t value = same ? p : SDL_MapRGB(surface->format, PixelRed(p), PixelGreen(p), PixelBlue(p));
                for (int32_t twice = 0; twice < scale; ++twice, out += bpp) {
                    if (bpp == 4) std::memcpy(out, &value, 4);
                    else if (bpp == 3) {
                        // In a 3-byte format each channel is stored at the byte its shift names,
                        // because a 3-byte pixel cannot be stored as an integer.
                        out[format->Rshift / 8] = PixelRed(p);
                        out[format->Gshift / 8] = PixelGreen(p);
                        out[format->Bshift / 8] = PixelBlue(p);
                    } else if (bpp == 2) {
                        // In 16-bit formats the mapped value fits in its low 16 bits.
                        const uint16_t v = static_cast<uint16_t>(value);
                        std::memcpy(out, &v, 2);
                    } else {
                        *out = static_cast<uint8_t>(value);
                    }
                }
            }
        }
    }
    // Unlocks only a surface that was locked.
    if (lock) SDL_UnlockSurface(surface);
    return true;
}

bool TSDLPlatform::OpenScreen(int32_t width, int32_t height, int32_t depth, uint32_t flags) {
    // The surface SDL_SetVideoMode returns belongs to SDL; null means the mode could not be set.
    return SDL_SetVideoMode(width, height, depth, flags) != nullptr;
}

// The window's surface is SDL's own (one a program), so that any SDL
// platform installed later shows on the same window.
void TSDLPlatform::ShowScreen(const TImage& frame, int32_t scale) {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen) return;
    // A failed upload is only logged and the surface is flipped anyway.
    if (!UploadFrame(frame, scale, screen)) LogWarning("Cannot upload the frame", "SDLPlatformUnit, ShowScreen");
    SDL_Flip(screen);
}

void TSDLPlatform::StopVideo() {
    // The flag is cleared without CloseAudio because SDL_Quit shuts down every subsystem, audio
    // included.
    AudioOpen = false;
    // The joystick is closed only while its subsystem is still up.
    if (Controller && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(Controller);
    Controller = nullptr;
    SDL_Quit();
}

// True while any SDL subsystem is initialised, not only video.
bool TSDLPlatform::VideoStarted() { return SDL_WasInit(SDL_INIT_EVERYTHING) != 0; }

void TSDLPlatform::SetCaption(const std::string& caption) { SDL_WM_SetCaption(caption.c_str(), nullptr); }

void TSDLPlatform::ShowPointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool TSDLPlatform::ToggleFullScreen() {
    SDL_Surface* screen = SDL_GetVideoSurface();
    // SDL_WM_ToggleFullScreen returns 0 where the video driver cannot switch.
    return screen && SDL_WM_ToggleFullScreen(screen) != 0;
}

bool TSDLPlatform::IsFullScreen() {
    const SDL_Surface* screen = SDL_GetVideoSurface();
    return screen && (screen->flags & SDL_FULLSCREEN) != 0;
}

std::string TSDLPlatform::LastError() { return SDL_GetError(); }

std::string TSDLPlatform::OpenController() {
    // A controller that is already open is described again rather than reopened.
    if (Controller) return std::string("Game controller: ") + SDL_JoystickName(SDL_JoystickIndex(Controller));
    // Every outcome comes back as one line of text, and only the first joystick, index 0, is
    // opened.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return std::string("No game controller: ") + SDL_GetError();
    if (SDL_NumJoysticks() < 1) return "No game controller found";
    Controller = SDL_JoystickOpen(0);
    if (!Controller) return std::string("The game controller cannot be opened: ") + SDL_GetError();
    // Turns on joystick events so that they arrive through PollEvent.
    SDL_JoystickEventState(SDL_ENABLE);
    const char* name = SDL_JoystickName(0);
    return std::string("Game controller: ") + (name ? name : "(no name)") + ", " +
           std::to_string(SDL_JoystickNumButtons(Controller)) + " buttons, " +
           std::to_string(SDL_JoystickNumHats(Controller)) + " hats, " + std::to_string(SDL_JoystickNumAxes(Controller)) +
           " axes";
}

// Returns at once, false when the queue is empty.
bool TSDLPlatform::PollEvent(SDL_Event& event) { return SDL_PollEvent(&event) != 0; }

bool TSDLPlatform::OpenAudio(uint32_t freq, TAudioFill fill) {
    // A second open fails while the first is still open; the audio subsystem started here is shut
    // down again if the device cannot be opened.
    if (AudioOpen || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = static_cast<int>(freq);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // The fill is asked for 1024 stereo frames at a time, about 23 ms at 44100 Hz.
    want.samples = 1024;
    want.callback = fill;
    // Without an "obtained" spec SDL converts to the hardware's format, so
    // the fill always sees 16-bit stereo at freq.
    if (SDL_OpenAudio(&want, nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens the device paused, so no fill runs until it is unpaused here.
    SDL_PauseAudio(0);
    AudioOpen = true;
    return true;
}

void TSDLPlatform::CloseAudio() {
    if (!AudioOpen) return;
    SDL_CloseAudio();
    // Closing the device also shuts down the audio subsystem that OpenAudio started.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioOpen = false;
}

void TSDLPlatform::SyncAudio() {
    if (!AudioOpen) return;
    // SDL holds this lock while the fill runs: taking it once waits for
    // a fill that may still be running.
    SDL_LockAudio();
    SDL_UnlockAudio();
}
