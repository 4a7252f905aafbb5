/*
 * Runs the game headless for scripted tests. RunDriver separates its own options from the game's,
 * and LoadKeys turns the key script into timed key and mouse events that are posted to a
 * THeadlessPlatform before the program starts. The loop then calls ProgramFrame until the game
 * ends or the --frames limit is reached. Screenshots are saved from the platform's frame-shown
 * hook, and each sound effect started is logged to a file. Usage errors return 64; a run ended by
 * the frame limit returns 0, otherwise the game's own exit code from StopProgram.
 */
#include "app/DriverUnit.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "config/KeyNamesUnit.h"
#include "core/SysUtils.h"
#include "platform/HeadlessPlatformUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "units/UnitTable.h"

namespace {

// Program name used in messages; RunDriver replaces it with the name it is given.
const char* Name = "qmdrive";

// One scripted input: Frame is the frame number it is posted for, Down tells a press from a
// release, and Key is a code from KeyCodeFromName, used only when the event is neither a move nor
// a button.
struct TKeyEvent {
    uint32_t Frame;
    bool Down;
    int Key;
    // The mouse: Button 0 with Move a pointer move; 1-3 a button at (X, Y).
    bool Move = false;
    uint8_t Button = 0;
    uint16_t X = 0, Y = 0;
};

// "MOUSELEFT", "MOUSEMIDDLE", "MOUSERIGHT": SDL's button number; 0 otherwise.
uint8_t MouseButtonFromName(const std::string& name) {
    const std::string n = UpperCase(name);
    if (n == "MOUSELEFT") return 1;
    if (n == "MOUSEMIDDLE") return 2;
    if (n == "MOUSERIGHT") return 3;
    return 0;
}

// Accepts only whole numbers 0..65535, so "70000" or "-1" fails and value is left untouched.
bool ParseCoordinate(const std::string& text, uint16_t& value) {
    int32_t v;
    if (!TryStrToInt(text, v) || v < 0 || v > 65535) return false;
    value = static_cast<uint16_t>(v);
    return true;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: %s [--keys FILE] [--frames N] [--shot FRAME FILE.bmp]... [--sounds FILE] [--realtime] [game options]\n"
                 "  --keys FILE    key script, lines \"FRAME down|up KEYNAME\" (e.g. \"10 down RETURN\"),\n"
                 "                 \"FRAME move X Y\", \"FRAME down|up MOUSELEFT|MOUSERIGHT X Y\" (window pixels)\n"
                 "  --frames N     end the program after frame N, exit code 0\n"
                 "  --shot F FILE  save the screen as shown at frame F as a BMP file (repeatable)\n"
                 "  --sounds FILE  write \"FRAME NAME\" for every sound effect the game starts\n"
                 "  --realtime     keep the game's frame period instead of running frames back to back\n"
                 "  --replay FILE  play a recorded replay and report won or lost, ticks, score and time left\n"
                 "  other options (-nolog, -mainlog FILE, -nosound, -double, ...) are passed to the game\n",
                 Name);
}

// Rejects negatives so that the int32_t result always fits the uint32_t.
bool ParseCount(const std::string& text, uint32_t& value) {
    int32_t v;
    if (!TryStrToInt(text, v) || v < 0) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Appends one event per script line and stops at the first bad line, printing the file and line
// number and returning false; events read before it stay in the vector.
bool LoadKeys(const std::string& fileName, std::vector<TKeyEvent>& events) {
    std::ifstream in(fileName);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read key script %s\n", Name, fileName.c_str());
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        std::istringstream words(t);
        std::string frame, action, key, extra;
        // Reads at most four words; missing ones stay empty, and the checks below reject them.
        words >> frame >> action >> key >> extra;
        TKeyEvent e{};
        // A line is a mouse line when the action is move or the third word names a mouse button.
        // "10 down MOUSELEFT 5 7" takes X from extra (5) and reads Y (7) from the stream, while
        // "10 move 5 7" takes X from key (5) and Y from extra (7).
        if (action == "move" || MouseButtonFromName(key) != 0) {
            // "FRAME move X Y" or "FRAME down|up MOUSE... X Y".
            std::string x = action == "move" ? key : extra, y, rest;
            if (action == "move") y = extra;
            else words >> y;
            // Any word after the coordinates makes the line invalid.
            words >> rest;
            e.Move = action == "move";
            e.Button = MouseButtonFromName(key);
            if (!ParseCount(frame, e.Frame) || (!e.Move && action != "down" && action != "up") ||
                !ParseCoordinate(x, e.X) || !ParseCoordinate(y, e.Y) || !rest.empty()) {
                std::fprintf(stderr, "%s: %s:%d: expected \"FRAME move X Y\" or \"FRAME down|up MOUSELEFT|MOUSEMIDDLE|MOUSERIGHT X Y\": %s\n",
                             Name, fileName.c_str(), lineNo, line.c_str());
                return false;
            }
            e.Down = action == "down";
            events.push_back(e);
            continue;
        }
        int code = KeyCodeFromName(key);
        // A fourth word on a key line makes it invalid, as does an unknown key name (code below
        // 0).
        if (!ParseCount(frame, e.Frame) || (action != "down" && action != "up") || code < 0 || !extra.empty()) {
            std::fprintf(stderr, "%s: %s:%d: expected \"FRAME down|up KEYNAME\": %s\n", Name, fileName.c_str(), lineNo,
                         line.c_str());
            return false;
        }
        e.Down = action == "down";
        e.Key = code;
        events.push_back(e);
    }
    return true;
}

}  // namespace

int RunDriver(int argc, char** argv, const char* name) {
    Name = name;
    std::vector<TKeyEvent> keys;
    std::multimap<uint32_t, std::string> shots;
    uint32_t frames = 0;
    bool frameLimit = false;
    bool realtime = false;
    std::string soundsFile;
    // argv[0] stays first so the game sees its own program name; options the driver does not know
    // are passed on in their order.
    std::vector<char*> gameArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "--realtime") {
            realtime = true;
        } else if (a == "--keys" && i + 1 < argc) {
            if (!LoadKeys(argv[++i], keys)) return 64;
        } else if (a == "--frames" && i + 1 < argc) {
            if (!ParseCount(argv[++i], frames)) {
                std::fprintf(stderr, "%s: --frames needs a number\n", Name);
                return 64;
            }
            frameLimit = true;
        } else if (a == "--shot" && i + 2 < argc) {
            uint32_t f;
            if (!ParseCount(argv[i + 1], f)) {
                std::fprintf(stderr, "%s: --shot needs a frame number\n", Name);
                return 64;
            }
            shots.emplace(f, argv[i + 2]);
            i += 2;
        } else if (a == "--sounds" && i + 1 < argc) {
            soundsFile = argv[++i];
        } else if (a == "--replay" && i + 1 < argc) {
            gameArgs.push_back(const_cast<char*>("-replay"));
            gameArgs.push_back(argv[++i]);
        } else if (a == "--keys" || a == "--frames" || a == "--shot" || a == "--sounds" || a == "--replay") {
            std::fprintf(stderr, "%s: %s is missing its value\n", Name, a.c_str());
            Usage();
            return 64;
        } else {
            gameArgs.push_back(argv[i]);
        }
    }
    // The array ends in nullptr as argv does; the count given to StartProgram leaves it out.
    gameArgs.push_back(nullptr);

    // SDL's dummy drivers, so no real window or audio device is opened.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    THeadlessPlatform platform(realtime);
    SetPlatform(&platform);

    std::FILE* sounds = nullptr;
    if (!soundsFile.empty()) {
        sounds = std::fopen(soundsFile.c_str(), "w");
        if (!sounds) {
            std::fprintf(stderr, "%s: cannot write %s\n", Name, soundsFile.c_str());
            return 64;
        }
        OnSoundPlayed = [sounds](TSoundEffect effect) {
            std::fprintf(sounds, "%u %s\n", FrameCount + 1, SoundEffectName(effect));
        };
    }

    // Every event is handed to the platform before the program starts, each tagged with its frame.
    for (const TKeyEvent& k : keys) {
        if (k.Move) platform.PostMouseMove(k.Frame, k.X, k.Y);
        else if (k.Button) platform.PostMouseButton(k.Frame, k.Button, k.Down, k.X, k.Y);
        else platform.PostKey(k.Frame, k.Key, k.Down);
    }
    // Every shot registered for the frame just shown is saved, so several files can share one
    // frame; a failed save is reported and the run goes on.
    platform.OnFrameShown = [&](uint32_t frame) {
        auto range = shots.equal_range(frame);
        for (auto it = range.first; it != range.second; ++it)
            if (!QV_SDL::SaveScreenBMP(it->second))
                std::fprintf(stderr, "%s: could not save %s\n", Name, it->second.c_str());
    };
    bool stopped = false;
    if (StartProgram(static_cast<int>(gameArgs.size()) - 1, gameArgs.data(), ProgramUnits())) {
        while (ProgramFrame()) {
            // Checked after each frame. With --frames 0 the loop stops after the first
            // ProgramFrame call that returns true. ProgramFrame returning false ends the run with
            // the game's own code instead.
            if (frameLimit && platform.FramesShown >= frames) {
                stopped = true;
                break;
            }
            // The virtual clock makes pacing free; --realtime waits as the game does.
            QV_SDL::PaceFrame();
        }
    }
    // StopProgram runs before the sound hook is cleared and the file closed, so effects started
    // while stopping are still logged and the hook never writes to a closed file.
    const int code = StopProgram();
    SetPlatform(nullptr);
    OnSoundPlayed = nullptr;
    if (sounds) std::fclose(sounds);
    return stopped ? 0 : code;
}
