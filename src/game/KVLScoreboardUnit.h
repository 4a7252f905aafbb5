#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"

class TImage;

// Dirty bits of the panel parts.
enum : uint32_t {
    sbFrame = 1,  // labels, strips and icons
    sbScore = 2,
    sbTime = 4,
    sbLives = 8,
    sbBombs = 16,
    sbEnergy = 32,
    sbTrigons = 64,
    sbCircsaws = 128,
    sbAll = 0xFFFFFFFFu,
};

// The level's counters, and the status panel on the right of the screen,
// of which Draw redraws only the parts whose values changed.
class TScoreboard : public TObject {
public:
    int32_t Score = 0;
    int32_t Time = 0;
    int32_t Lives = 5;
    int32_t Energy = 500;
    int32_t Trigons = 0;
    int32_t Circsaws = 0;
    int32_t Bombs = 8;
    int32_t LevelNumber = 0;  // shown beside "Level" (from 1; 0 shows none)
    int32_t Icons[5] = {-1, -1, -1, -1, -1};  // collection indexes of "S4", "B", "=", "1", "2"
    uint32_t Dirty = sbAll;
    std::unique_ptr<TImage> Strip;  // 136 x 32, the background of one panel row

    TScoreboard();
    ~TScoreboard() override;

    TScoreboard(const TScoreboard&) = delete;
    TScoreboard& operator=(const TScoreboard&) = delete;

    void SetScore(int32_t value);
    void SetTime(int32_t value);
    void SetLives(int32_t value);
    void SetEnergy(int32_t value);
    void SetTrigons(int32_t value);
    void SetCircsaws(int32_t value);
    void SetBombs(int32_t value);
    void SetLevelNumber(int32_t value);
    // Each lowers its value by 1 only while it is above 0.
    void DecEnergy();
    void DecTrigons();
    void DecCircsaws();
    void DecBombs();

    // Redraws the dirty parts of the panel on the drawing target.
    void Draw();
};

// The value padded on the left with "0" to width characters (a minus sign
// stays after the zeros; longer values are kept whole).
std::string PanelDigits(int32_t value, int32_t width);

// The running level's counters (exist only while a level runs), one per
// thread like Map.
extern thread_local std::unique_ptr<TScoreboard> Scoreboard;
