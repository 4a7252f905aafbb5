/*
 * Holds the level's counters and draws the status panel. Each setter stores its value and marks
 * its part dirty. Draw repaints only the dirty parts, then clears Dirty. Dirty starts as sbAll, so
 * the first Draw paints the whole panel. Scoreboard is one instance per thread.
 */
#include "game/KVLScoreboardUnit.h"

#include "core/QVToolbox.h"
#include "game/KVLSpriteUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "platform/QV_SDL.h"

thread_local std::unique_ptr<TScoreboard> Scoreboard;

namespace {

constexpr int32_t PanelCentre = 560;
// Rows 32 pixels apart, the height of Strip.
constexpr int32_t RowTops[5] = {312, 344, 376, 408, 440};
constexpr int32_t CounterClearWidth = 96;  // strip columns 0..95, x 528..623

void Text(int32_t slot, const std::string& text, int32_t x, int32_t y, int32_t align) {
    // A font that is not loaded is skipped, so nothing is drawn.
    if (TFont* font = Fonts[slot].get()) font->DrawText(text, x, y, align);
}

}  // namespace

std::string PanelDigits(int32_t value, int32_t width) {
    return IntToStrPadded(value, static_cast<uint8_t>(width), '0');
}

TScoreboard::TScoreboard() {
    const char* const icons[5] = {"S4", "B", "=", "1", "2"};
    for (int i = 0; i < 5; ++i) Icons[i] = PictureIndex(icons[i]);
    Strip = std::make_unique<TImage>(136, 32);
    Strip->FillRect(0, 4, 135, 1, 32, 32, 32);
    Strip->FillRect(0, 5, 135, 26, 16, 16, 16);
}

TScoreboard::~TScoreboard() = default;

void TScoreboard::SetScore(int32_t value) {
    Score = value;
    Dirty |= sbScore;
}
void TScoreboard::SetTime(int32_t value) {
    Time = value;
    Dirty |= sbTime;
}
void TScoreboard::SetLives(int32_t value) {
    Lives = value;
    Dirty |= sbLives;
}
void TScoreboard::SetEnergy(int32_t value) {
    Energy = value;
    Dirty |= sbEnergy;
}
void TScoreboard::SetTrigons(int32_t value) {
    Trigons = value;
    Dirty |= sbTrigons;
}
void TScoreboard::SetCircsaws(int32_t value) {
    Circsaws = value;
    Dirty |= sbCircsaws;
}
void TScoreboard::SetBombs(int32_t value) {
    Bombs = value;
    Dirty |= sbBombs;
}

void TScoreboard::SetLevelNumber(int32_t value) {
    LevelNumber = value;
    Dirty |= sbFrame;
}

void TScoreboard::DecEnergy() {
    // The guard keeps the value from going below 0, and a value already at 0 does not mark its
    // part dirty.
    if (Energy > 0) SetEnergy(Energy - 1);
}
void TScoreboard::DecTrigons() {
    if (Trigons > 0) SetTrigons(Trigons - 1);
}
void TScoreboard::DecCircsaws() {
    if (Circsaws > 0) SetCircsaws(Circsaws - 1);
}
void TScoreboard::DecBombs() {
    if (Bombs > 0) SetBombs(Bombs - 1);
}

void TScoreboard::Draw() {
    if (Dirty & sbFrame) {
        QV_SDL::FillBox(484, 116, 635, 135, 0, 0, 0);
        // A LevelNumber of 0 shows the bare word "Level".
        Text(1, LevelNumber > 0 ? "Level " + std::to_string(LevelNumber) : std::string("Level"), PanelCentre, 116, 1);
        Text(1, "Score", PanelCentre, 136, 1);
        Text(1, "Time", PanelCentre, 224, 1);
        for (int i = 0; i < 5; ++i) {
            QV_SDL::DrawImage(492, static_cast<int16_t>(RowTops[i]), Strip.get());
            QV_SDL::DrawImage(496, static_cast<int16_t>(RowTops[i]), PictureImage(Icons[i]));
        }
    }
    if (Dirty & sbScore) {
        QV_SDL::FillBox(484, 160, 635, 179, 0, 0, 0);
        Text(0, PanelDigits(Score, 6), PanelCentre, 160, 1);
    }
    if (Dirty & sbTime) {
        QV_SDL::FillBox(484, 256, 635, 275, 0, 0, 0);
        Text(0, PanelDigits(Time, 6), PanelCentre, 256, 1);
    }
    // The counters of the five rows: the strip is redrawn behind the number,
    // which stands with its right edge at x 623. The strip part reaches to
    // x 623 (columns 0..95 from x 528): a glyph's last column lies at x 622,
    // and a narrower part (to x 621) left a column of the old number behind.
    const struct {
        uint32_t Mask;
        int32_t Value;
        int32_t Width;
    } rows[5] = {{sbLives, Lives, 2}, {sbBombs, Bombs, 2}, {sbEnergy, Energy, 4}, {sbTrigons, Trigons, 2},
                 {sbCircsaws, Circsaws, 2}};
    for (int i = 0; i < 5; ++i)
        if (Dirty & rows[i].Mask) {
            QV_SDL::DrawImagePart(528, static_cast<int16_t>(RowTops[i]), 0, 0, CounterClearWidth, 32, Strip.get());
            // Right-aligned at x 623, 8 pixels below the row top.
            Text(0, PanelDigits(rows[i].Value, rows[i].Width), 623, RowTops[i] + 8, 2);
        }
    // Everything is drawn now, so nothing is repainted until a setter marks it again.
    Dirty = 0;
}
