#pragma once

#include <cstdint>

// The audio library's start-up interface as the platform layer uses it:
// version query, device start and stop. The device is an SDL audio stream
// of 16-bit signed stereo at the frequency BASS_Init was given; it plays
// silence unless a stream source is set.

// High word: major and minor version (0x0204 for 2.4).
uint32_t BASS_GetVersion();
// device -1 is the default device. Returns false when the device cannot start.
bool BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void* window, const void* clsid);
bool BASS_Free();

// Beyond the library's interface: what fills the device's stream. The
// source runs on the audio thread and writes the frames asked for, as
// interleaved left/right samples. nullptr plays silence; once the call returns, the
// previous source is no longer running (so its data may be freed).
using TBassStreamSource = void (*)(int16_t* samples, int32_t frames);
void BassSetStreamSource(TBassStreamSource source);
// The open device's frequency in Hz, 0 when no device is open.
uint32_t BassDeviceFrequency();
