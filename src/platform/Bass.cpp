/*
 * Provides the audio library's start-up calls on top of the platform audio. BASS_Init opens the
 * platform audio with FillStream as its callback and records the frequency; BASS_Free closes it.
 * Only one device is open at a time. The stream source is an atomic function pointer, stored from
 * the program thread and loaded by the callback on each fill.
 */
#include "platform/Bass.h"

#include "platform/PlatformUnit.h"

#include <atomic>
#include <cstring>

namespace {

bool DeviceOpen = false;
uint32_t DeviceFrequency = 0;
std::atomic<TBassStreamSource> StreamSource{nullptr};

// The device's callback: the stream source's samples, or silence.
void FillStream(void*, uint8_t* stream, int len) {
    // Acquire pairs with the release store in BassSetStreamSource. Frames are stereo 16-bit, 4
    // bytes each, so 4096 bytes ask for 1024 frames.
    const TBassStreamSource source = StreamSource.load(std::memory_order_acquire);
    if (source && len > 0)
        source(reinterpret_cast<int16_t*>(stream), len / static_cast<int>(2 * sizeof(int16_t)));
    else
        std::memset(stream, 0, static_cast<size_t>(len));
}

}  // namespace

uint32_t BASS_GetVersion() { return 0x02040000u; }

bool BASS_Init(int32_t device, uint32_t freq, uint32_t, void*, const void*) {
    // A second init while open fails, and so does any device number below -1.
    if (DeviceOpen || device < -1) return false;
    if (!Platform().OpenAudio(freq, FillStream)) return false;
    DeviceOpen = true;
    DeviceFrequency = freq;
    return true;
}

bool BASS_Free() {
    if (!DeviceOpen) return false;
    Platform().CloseAudio();
    DeviceOpen = false;
    DeviceFrequency = 0;
    return true;
}

void BassSetStreamSource(TBassStreamSource source) {
    StreamSource.store(source, std::memory_order_release);
    // Waits for a fill that may still use the old source.
    if (DeviceOpen) Platform().SyncAudio();
}

uint32_t BassDeviceFrequency() { return DeviceOpen ? DeviceFrequency : 0; }
