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
    // With the option "-replay FILE" it plays that replay instead, prints
    // how it ended and stops the program (exit code 0 when the level was
    // won within its time, 1 when not, 2 when the replay or its level could
    // not be used). With "-record FILE" the keys of every level played are
    // saved as replays (see RecordFileName).
    void Run();
    // Plays the replay file through the level runner with the pack's map of
    // its level; prints the result on standard output, problems on
    // standard error. Returns the exit code.
    int PlayReplayFile(const std::string& fileName);

    static constexpr uint32_t LevelCount = 30;
    // Levels below this one are on the galaxy map, the rest on the solar map.
    static constexpr int32_t FirstSolarLevel = 17;

private:
    void Play(TVMU& progress);
    // The file the replay of a level is recorded in: the "-record" name
    // with "-NN" (the level, from 01) before its extension.
    std::string RecordFileName(int32_t level) const;

    std::string Version;
    std::string RecordName;  // "-record FILE", or empty
};
