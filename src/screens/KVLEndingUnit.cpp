/*
 * Plays the ending one frame per Step. Each frame draws the sky of a solar map built with every
 * level won, starting from Scroll, under a black band with the title line and beneath a message
 * box. Scroll drops by 2 pixels a frame until it reaches 0, and any key down ends the screen.
 */
#include "screens/KVLEndingUnit.h"

#include <algorithm>

#include "core/Logger.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "platform/QV_SDL.h"
#include "screens/KVLStarMap2Unit.h"
#include "screens/MessageBoxUnit.h"

namespace {

constexpr int32_t EveryLevelWon = 30;
constexpr int32_t LastLevel = 29;
constexpr int32_t SkyTop = TStarMap::SkyTop;
constexpr int32_t SkyHeight = TStarMap::SkyHeight;
constexpr int32_t ViewWidth = TStarMap::ViewWidth;

}  // namespace

TKVLEnding::TKVLEnding(TXMapPack* pack) {
    LogStatus("Every level won: the ending", "KVLEndingUnit, TKVLEnding.Create");
    Journey = std::make_unique<TStarMap2>(pack, EveryLevelWon, LastLevel);
    // The journey runs from right to left: the sky starts at its right end.
    Scroll = Journey->Sky ? std::max(Journey->Sky->Width() - ViewWidth, 0) : 0;
}

TKVLEnding::~TKVLEnding() = default;

int32_t TKVLEnding::Step() {
    QV_SDL::PollEvents();
    // Scroll is clamped at 0. For example, a sky 960 pixels wider than the view starts at 960 and
    // reaches its left end after 480 frames; after that the picture stands still until a key is
    // pressed.
    Scroll = std::max(Scroll - 2, 0);
    QV_SDL::FillRect(0, 100, ViewWidth, 38, 0, 0, 0);
    if (TFont* font = Fonts[0].get()) font->DrawText("All stars visited", ViewWidth / 2, 112, 1);
    QV_SDL::HLine(0, 138, ViewWidth, 160, 160, 160);
    QV_SDL::DrawImagePart(0, SkyTop, Scroll, 0, ViewWidth, SkyHeight, Journey->Sky.get());
    QV_SDL::HLine(0, SkyTop + SkyHeight, ViewWidth, 160, 160, 160);
    QV_SDL::FillRect(0, SkyTop + SkyHeight + 1, ViewWidth, 480 - SkyTop - SkyHeight - 1, 0, 0, 0);
    if (TImage* screen = QV_SDL::DrawTarget())
        DrawMessageBox(*screen, ViewWidth / 2, SkyTop + SkyHeight - 48, "Thank you for playing Quillmoor",
                       {"Press any key"}, Shade);
    QV_SDL::Flip();
    return QV_SDL::AnyKeyDown() ? ResultDone : Running;
}
