#include "app/KVLMainUnit.h"

#include <SDL.h>

#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/SysUtils.h"
#include "platform/QV_SDL.h"
#include "storage/MAD4HighLevelUnit.h"

namespace {

// The game data: "Quillmoor.data" beside the executable when it exists,
// else the executable itself, whose appended archive carries the same data.
std::string GameDataVolume() {
    std::string self = Parameters ? Parameters->Get(0) : std::string();
    std::string data = ExtractFilePath(self) + "Quillmoor.data";
    return FileExists(data) ? data : self;
}

}  // namespace

TMain::TMain(const std::string& version, const std::string& date, const std::string& build) {
    // "yyyy.mm.dd" is shown as "dd.mm.yyyy".
    std::string shown = date.size() >= 10 ? date.substr(8, 2) + "." + date.substr(5, 2) + "." + date.substr(0, 4) : date;
    Logger->Headline("Quillmoor V" + version + " Build " + build, "KVLMainUnit, TMain.Create");
    QV_SDL::Initialize(640, 480, 32, 0);
    std::string caption = "Quillmoor V" + version + " Build " + build + " (" + shown + ")";
    SDL_WM_SetCaption(caption.c_str(), nullptr);
    SDL_ShowCursor(SDL_DISABLE);
    QV_SDL::SetFrameRate(60);
    QV_SDL::ClearScreen(0, 0, 0);
    if (VolumeManager && !GameDataVolume().empty()) VolumeManager->Mount(GameDataVolume(), 100, true);
}

TMain::~TMain() {
    if (VolumeManager) VolumeManager->Unmount(GameDataVolume());
    QV_SDL::Finalize();
}

void TMain::Run() {
    // Until the screens exist: a black frame loop that ends on Escape.
    for (;;) {
        QV_SDL::ClearScreen(0, 0, 0);
        QV_SDL::Flip();
        QV_SDL::PollEvents();
        if (KeyDown[SDLK_ESCAPE]) {
            KeyDown[SDLK_ESCAPE] = false;
            return;
        }
    }
}
