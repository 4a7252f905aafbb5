#include "app/Program.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#include "app/GameOptions.h"
#include "app/KVLMainUnit.h"
#include "units/UnitTable.h"
#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/Random.h"
#include "core/SysUtils.h"
#include "game/KVLReplayUnit.h"
#include "platform/QV_SDL.h"

namespace {

std::unique_ptr<TMain> Application;
int ExitCode = 0;
bool UnitsStarted = false;

// Runs part of the program; an exception that escapes is reported like any
// other failure (logged, on standard error, exit code 1) and ends it. A
// fatal error's reason is in the log already: it goes on standard error.
bool Guarded(const std::function<bool()>& part) {
    try {
        return part();
    } catch (const EFatalError& e) {
        std::fprintf(stderr, "quillmoor: %s\n", e.what());
    } catch (const std::exception& e) {
        LogError(std::string("Unhandled exception: ") + e.what(), "KVLMainUnit, main");
        std::fprintf(stderr, "quillmoor: %s\n", e.what());
    } catch (...) {
        LogError("Unhandled exception of unknown type", "KVLMainUnit, main");
        std::fprintf(stderr, "quillmoor: unhandled exception of unknown type\n");
    }
    ExitCode = 1;
    return false;
}

}  // namespace

bool StartProgram(int argc, char** argv, const TUnitTable& units) {
    ExitCode = 0;
    if (WantsUsage(argc, argv)) {
        PrintUsage();
        return false;
    }
    SetCommandLine(argc, argv);
    UnitsStarted = true;
    return Guarded([&] {
        // A unit that fails to start is reported like any other failure, and
        // the units started before it shut down.
        StartUnits(units);
        RandSeed(GetTickCount());
        Application = std::make_unique<TMain>(GameVersion, "2016.09.23", "0534");
        Application->Start();
        return true;
    });
}

bool ProgramFrame() {
    if (!Application) return false;
    return Guarded([] {
        if (Application->Frame()) return true;
        ExitCode = Application->ExitCode;
        return false;
    });
}

int StopProgram() {
    // reset lets go of the object before freeing it: after a failing
    // shut-down there is no application left either.
    Guarded([] {
        Application.reset();
        return true;
    });
    if (UnitsStarted) StopUnits();
    UnitsStarted = false;
    return ExitCode;
}

int RunProgram(int argc, char** argv) { return RunProgram(argc, argv, ProgramUnits()); }

int RunProgram(int argc, char** argv, const TUnitTable& units) {
    if (StartProgram(argc, argv, units))
        while (ProgramFrame()) QV_SDL::PaceFrame();
    return StopProgram();
}
