#include "platform/Bass.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace {

bool DeviceOpen = false;
uint32_t DeviceFrequency = 0;
std::atomic<TBassStreamSource> StreamSource{nullptr};

// The device's callback: the stream source's samples, or silence.
void FillStream(void*, Uint8* stream, int len) {
    const TBassStreamSource source = StreamSource.load(std::memory_order_acquire);
    if (source && len > 0)
        source(reinterpret_cast<int16_t*>(stream), len / static_cast<int>(2 * sizeof(int16_t)));
    else
        std::memset(stream, 0, static_cast<size_t>(len));
}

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
    want.callback = FillStream;
    // Without an "obtained" spec SDL converts to the hardware's format, so
    // the callback always sees 16-bit stereo at freq.
    if (SDL_OpenAudio(&want, nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudio(0);
    DeviceOpen = true;
    DeviceFrequency = freq;
    return true;
}

bool BASS_Free() {
    if (!DeviceOpen) return false;
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    DeviceOpen = false;
    DeviceFrequency = 0;
    return true;
}

void BassSetStreamSource(TBassStreamSource source) {
    StreamSource.store(source, std::memory_order_release);
    if (DeviceOpen) {
        // SDL holds this lock while the callback runs: taking it once waits
        // for a callback that may still use the old source.
        SDL_LockAudio();
        SDL_UnlockAudio();
    }
}

uint32_t BassDeviceFrequency() { return DeviceOpen ? DeviceFrequency : 0; }
