/*
 * Turns the command-line options into a TGameOptions record and that record into the window's size
 * and start flags, and recognises and prints the usage text. Read looks each option up by name in
 * TParameters; a bad -volume only warns, while a bad -editor level stops the start.
 */
#include "app/GameOptions.h"

#include <cstdio>
#include <cstring>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/SysUtils.h"
#include "platform/QV_SDL.h"

TGameOptions TGameOptions::Read(TParameters& parameters) {
    TGameOptions o;
    // A negative FindOption result means absent: Sound and Pause stay on unless -nosound or
    // -nopause is given.
    o.Sound = parameters.FindOption("nosound", false) < 0;
    o.Double = parameters.FindOption("double", false) >= 0;
    o.FullScreen = parameters.FindOption("fullscreen", false) >= 0;
    o.Pause = parameters.FindOption("nopause", false) < 0;
    if (parameters.FindOption("volume", false) >= 0) {
        std::string text;
        parameters.GetOptionValue("volume", false, text);
        int32_t volume = -1;
        // Only 0..100 is taken: "150", "-5" or "loud" leave Volume at 100 with a warning, and the
        // start goes on.
        if (TryStrToInt(text, volume) && volume >= 0 && volume <= 100)
            o.Volume = volume;
        else
            LogWarning("-volume needs a number from 0 to 100, not \"" + text + "\"; the volume stays at 100",
                       "GameOptions, Read");
    }
    if (parameters.FindOption("editor", false) >= 0) {
        std::string text;
        parameters.GetOptionValue("editor", false, text);
        // Level 1 is set before the value is looked at, so "-editor -nosound" opens level 1 while
        // -nosound is still found on its own.
        o.EditorLevel = 1;
        // The level is optional: another option may follow.
        if (!text.empty() && text[0] != '-' && text[0] != '/') {
            int32_t level = 0;
            // A value given but unusable, such as "0", "31" or "x", ends the start, unlike a bad
            // -volume.
            if (!TryStrToInt(text, level) || level < 1 || level > 30) {
                const std::string reason = "-editor needs a level number from 1 to 30, not \"" + text + "\"";
                LogError(reason, "GameOptions, Read");
                throw EFatalError(reason);
            }
            o.EditorLevel = level;
        }
    }
    return o;
}

uint32_t TGameOptions::WindowFlags() const {
    uint32_t flags = 0;
    // Doubling draws on a half-size surface that each frame shows at 2 x 2.
    if (Double) flags |= QV_SECONDARY | QV_DOUBLED;
    if (FullScreen) flags |= QV_FULLSCREEN;
    return flags;
}

bool WantsUsage(int argc, char** argv) {
    // Index 0, the program name, is skipped; any of the four spellings anywhere on the line is
    // enough.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-help") ||
                        !std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "/?")))
            return true;
    return false;
}

void PrintUsage() {
    std::fputs(
        "usage: quillmoor [options]\n"
        "\n"
        "Sound and window:\n"
        "  -nosound         no sound effects\n"
        "  -volume N        sound effects at N percent, 0..100 (default 100)\n"
        "  -double          1280 x 960 window, every pixel shown as 2 x 2\n"
        "  -fullscreen      full screen (Alt+Enter switches during play where the system allows it)\n"
        "  -nopause         P does not pause a level\n"
        "  -editor [N]      open level N (1-30, default 1) in the level editor\n"
        "\n"
        "Log (quillmoor.log beside the program):\n"
        "  -nolog           no log file\n"
        "  -appendlog       append to the log instead of starting it anew\n"
        "  -mainlog FILE    log to FILE\n"
        "  -safelog         log to run.log beside the program\n"
        "  -waitlog         wait a second before opening the log\n"
        "\n"
        "Keys: arrows move, Space drops a bomb, P pauses, Escape leaves a level or screen;\n"
        "the Controls screen (or Quillmoor.keys) binds others. A game controller plays too.\n"
        "  --keys FILE [--frames N]  play a key script headless, as qmdrive does\n"
        "  --help           this text\n",
        stdout);
}
