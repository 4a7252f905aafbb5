#pragma once

#include "platform/PlatformUnit.h"

// The platform on SDL 1.2: its clock, window, event queue and audio.
class TSDLPlatform : public TPlatform {
public:
    uint32_t Ticks() override;
    void Delay(uint32_t ms) override;
    bool StartVideo() override;
    SDL_Surface* OpenScreen(int32_t width, int32_t height, int32_t depth, uint32_t flags) override;
    void ShowScreen(SDL_Surface* screen) override;
    void StopVideo() override;
    bool VideoStarted() override;
    void SetCaption(const std::string& caption) override;
    void ShowPointer(bool show) override;
    bool ToggleFullScreen() override;
    bool IsFullScreen() override;
    std::string LastError() override;
    bool PollEvent(SDL_Event& event) override;
    void FrameShown(uint32_t) override {}
    bool OpenAudio(uint32_t freq, TAudioFill fill) override;
    void CloseAudio() override;
    void SyncAudio() override;

private:
    bool AudioOpen = false;
};
