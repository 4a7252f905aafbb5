#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"

class TGameFlow;
class TKVLReplayWatch;
class TXMap;

// The application object: sets the machine up, runs the game one frame at a
// time and tears it down again.
class TMain : public TObject {
public:
    TMain(const std::string& version, const std::string& date, const std::string& build);
    ~TMain() override;
    // Starts what the options ask for: the game flow (title, star maps and
    // levels until the player quits) or, with the option "-replay FILE",
    // the playing of that replay; with "-watch FILE", the replay shown
    // as it plays (see TKVLReplayWatch). With "-record FILE" the keys of every
    // level played are saved as replays (see TGameFlow::RecordFileName).
    // With "-editor [N]" the game opens in the level editor on level N.
    void Start();
    // One frame. False once the program is over: the player quit, the
    // window was closed (exit code 2), or the replay was played (exit code
    // 0 when the level was won within its time, 1 when not, 2 when the
    // replay or its level could not be used; the same for a replay watched,
    // whose verdict, "Replay NN: won in T ticks" or "Replay NN: lost", is
    // written on standard output).
    bool Frame();
    int32_t ExitCode = 0;

    // Plays the replay file through the level runner with the pack's map of
    // its level; prints the result on standard output, problems on
    // standard error. Returns the exit code.
    int PlayReplayFile(const std::string& fileName);

private:
    std::string Version;
    std::string RecordName;  // "-record FILE", or empty
    std::string ReplayName;  // "-replay FILE", or empty
    int32_t EditorLevel = 0; // "-editor [N]": the level (from 1) the editor opens on; 0 none
    std::unique_ptr<TGameFlow> Flow;
    std::unique_ptr<TXMap> WatchMap;  // "-watch FILE": the replay's level
    std::unique_ptr<TKVLReplayWatch> Watch;

    // Opens the replay file to be watched; false (with the exit code set,
    // the problem on standard error) when it cannot be played.
    bool OpenWatch(const std::string& fileName);
};
