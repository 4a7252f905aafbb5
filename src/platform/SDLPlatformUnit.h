#pragma once

#include "platform/PlatformUnit.h"

struct SDL_Surface;
struct _SDL_Joystick;

// Copies frame into surface (locked meanwhile where SDL wants it), each
// pixel as scale x scale pixels from the top left corner; what does not fit
// is left out. Any pixel format of SDL's; false when the surface cannot be
// locked or scale is not 1 or 2.
bool UploadFrame(const TImage& frame, int32_t scale, SDL_Surface* surface);

// The platform on SDL 1.2: its clock, window, event queue and audio.
class TSDLPlatform : public TPlatform {
public:
    uint32_t Ticks() override;
    void Delay(uint32_t ms) override;
    bool StartVideo() override;
    bool OpenScreen(int32_t width, int32_t height, int32_t depth, uint32_t flags) override;
    void ShowScreen(const TImage& frame, int32_t scale) override;
    void StopVideo() override;
    bool VideoStarted() override;
    void SetCaption(const std::string& caption) override;
    void ShowPointer(bool show) override;
    bool ToggleFullScreen() override;
    bool IsFullScreen() override;
    std::string LastError() override;
    std::string OpenController() override;
    bool PollEvent(SDL_Event& event) override;
    void FrameShown(uint32_t) override {}
    bool OpenAudio(uint32_t freq, TAudioFill fill) override;
    void CloseAudio() override;
    void SyncAudio() override;

private:
    bool AudioOpen = false;
    _SDL_Joystick* Controller = nullptr;  // SDL's, closed with the video
};
