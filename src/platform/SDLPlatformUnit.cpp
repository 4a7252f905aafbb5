#include "platform/SDLPlatformUnit.h"

#include <SDL.h>

#include <cstring>

namespace {

TSDLPlatform SDLPlatform;
TPlatform* Current = &SDLPlatform;

}  // namespace

TPlatform& Platform() { return *Current; }

void SetPlatform(TPlatform* platform) { Current = platform ? platform : &SDLPlatform; }

uint32_t TSDLPlatform::Ticks() { return static_cast<uint32_t>(SDL_GetTicks()); }

void TSDLPlatform::Delay(uint32_t ms) { SDL_Delay(ms); }

bool TSDLPlatform::StartVideo() { return SDL_Init(SDL_INIT_VIDEO) != -1; }

SDL_Surface* TSDLPlatform::OpenScreen(int32_t width, int32_t height, int32_t depth, uint32_t flags) {
    return SDL_SetVideoMode(width, height, depth, flags);
}

void TSDLPlatform::ShowScreen(SDL_Surface* screen) {
    if (screen) SDL_Flip(screen);
}

void TSDLPlatform::StopVideo() {
    AudioOpen = false;
    SDL_Quit();
}

bool TSDLPlatform::VideoStarted() { return SDL_WasInit(SDL_INIT_EVERYTHING) != 0; }

void TSDLPlatform::SetCaption(const std::string& caption) { SDL_WM_SetCaption(caption.c_str(), nullptr); }

void TSDLPlatform::ShowPointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool TSDLPlatform::ToggleFullScreen() {
    SDL_Surface* screen = SDL_GetVideoSurface();
    return screen && SDL_WM_ToggleFullScreen(screen) != 0;
}

bool TSDLPlatform::IsFullScreen() {
    const SDL_Surface* screen = SDL_GetVideoSurface();
    return screen && (screen->flags & SDL_FULLSCREEN) != 0;
}

std::string TSDLPlatform::LastError() { return SDL_GetError(); }

bool TSDLPlatform::PollEvent(SDL_Event& event) { return SDL_PollEvent(&event) != 0; }

bool TSDLPlatform::OpenAudio(uint32_t freq, TAudioFill fill) {
    if (AudioOpen || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = static_cast<int>(freq);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill;
    // Without an "obtained" spec SDL converts to the hardware's format, so
    // the fill always sees 16-bit stereo at freq.
    if (SDL_OpenAudio(&want, nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudio(0);
    AudioOpen = true;
    return true;
}

void TSDLPlatform::CloseAudio() {
    if (!AudioOpen) return;
    SDL_CloseAudio();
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
