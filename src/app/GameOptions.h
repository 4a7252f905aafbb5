#pragma once

#include <cstdint>
#include <string>

class TParameters;

// The player's options beyond the logging ones, each off (or at its plain
// value) unless given:
//   -nosound      no sound effects (the audio device starts as always)
//   -volume N     sound effects at N percent, 0..100 (default 100)
//   -double       a 1280 x 960 window showing every pixel as 2 x 2
//   -fullscreen   full screen instead of a window
//   -nopause      P does not pause a level
//   -editor [N]   open level N (1-30, default 1) in the level editor
struct TGameOptions {
    bool Sound = true;
    int32_t Volume = 100;
    bool Double = false;
    bool FullScreen = false;
    bool Pause = true;
    int32_t EditorLevel = 0;  // -editor: the level (from 1) to open in the editor; 0 none

    // The options found in Parameters; an unusable -volume value keeps 100
    // with a warning in the log. A level after -editor that is not 1 to 30
    // is logged and raised as EFatalError (the start cannot go on).
    static TGameOptions Read(TParameters& parameters);
    // The window: width, height and the platform's start flags.
    uint16_t WindowWidth() const { return Double ? 1280 : 640; }
    uint16_t WindowHeight() const { return Double ? 960 : 480; }
    uint32_t WindowFlags() const;
};

// True when the command line asks for the usage text ("--help", "-help",
// "-h", "/?"), which PrintUsage writes to standard output.
bool WantsUsage(int argc, char** argv);
void PrintUsage();
