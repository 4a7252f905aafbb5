#pragma once

#include <cstdint>
#include <string>

#include "core/Object.h"

class TVMU;

// The application object: sets the machine up, runs the game flow and
// tears it down again.
class TMain : public TObject {
public:
    TMain(const std::string& version, const std::string& date, const std::string& build);
    ~TMain() override;
    // The game flow: title, star maps and levels until the player quits.
    void Run();

    static constexpr uint32_t LevelCount = 30;
    // Levels below this one are on the galaxy map, the rest on the solar map.
    static constexpr int32_t FirstSolarLevel = 17;

private:
    void Play(TVMU& progress);
};
