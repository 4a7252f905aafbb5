#pragma once

#include "core/Units.h"

// Thrown to end the program early with an exit code after an orderly
// shut-down (the application object and the units are freed as usual).
struct TProgramStop {
    int ExitCode;
};

// The program entry: starts the units, seeds the random generator, runs the
// application object and shuts everything down. Returns the exit code: 0
// after a normal end, 1 when an exception escaped (it is logged first).
int RunProgram(int argc, char** argv);
// The same with another unit table (tests).
int RunProgram(int argc, char** argv, const TUnitTable& units);
