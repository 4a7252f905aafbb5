#include "app/Program.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "app/GameOptions.h"
#include "app/KVLMainUnit.h"
#include "units/UnitTable.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/Random.h"
#include "core/SysUtils.h"
#include "game/KVLReplayUnit.h"

int RunProgram(int argc, char** argv) {
    if (WantsUsage(argc, argv)) {
        PrintUsage();
        return 0;
    }
    return RunProgram(argc, argv, ProgramUnits());
}

int RunProgram(int argc, char** argv, const TUnitTable& units) {
    SetCommandLine(argc, argv);
    int exitCode = 0;
    try {
        // A unit that fails to start is reported like any other failure, and
        // the units started before it shut down.
        StartUnits(units);
        RandSeed(GetTickCount());
        auto application = std::make_unique<TMain>(GameVersion, "2016.09.23", "0534");
        application->Run();
    } catch (const TProgramStop& stop) {
        exitCode = stop.ExitCode;
    } catch (const std::exception& e) {
        LogError(std::string("Unhandled exception: ") + e.what(), "KVLMainUnit, main");
        std::fprintf(stderr, "quillmoor: %s\n", e.what());
        exitCode = 1;
    } catch (...) {
        LogError("Unhandled exception of unknown type", "KVLMainUnit, main");
        std::fprintf(stderr, "quillmoor: unhandled exception of unknown type\n");
        exitCode = 1;
    }
    StopUnits();
    return exitCode;
}
