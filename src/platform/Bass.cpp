#include "platform/Bass.h"

#include <SDL.h>

#include <cstring>

namespace {

bool DeviceOpen = false;

void Silence(void*, Uint8* stream, int len) { std::memset(stream, 0, static_cast<size_t>(len)); }

}  // namespace

uint32_t BASS_GetVersion() { return 0x02040000u; }

bool BASS_Init(int32_t device, uint32_t freq, uint32_t, void*, const void*) {
    if (DeviceOpen || device < -1) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = static_cast<int>(freq);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Silence;
    if (SDL_OpenAudio(&want, nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudio(0);
    DeviceOpen = true;
    return true;
}

bool BASS_Free() {
    if (!DeviceOpen) return false;
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    DeviceOpen = false;
    return true;
}
