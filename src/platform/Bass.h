#pragma once

#include <cstdint>

// The audio library's start-up interface as the platform layer uses it:
// version query, device start and stop. No sound is ever played; the device
// is a silent SDL audio stream.

// High word: major and minor version (0x0204 for 2.4).
uint32_t BASS_GetVersion();
// device -1 is the default device. Returns false when the device cannot start.
bool BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void* window, const void* clsid);
bool BASS_Free();
