#pragma once

#include "core/Units.h"

// The program in three parts, so that any frame loop can drive it: the
// desktop loop with its frame pacing (RunProgram), the headless driver's
// plain loop, or a browser's frame callback.
//
// Starts the units, seeds the random generator, makes the application
// object and starts it. False when the program is already over (usage
// printed, a failure at start): StopProgram then gives the exit code.
bool StartProgram(int argc, char** argv, const TUnitTable& units);
// One frame of the program. False once it is over.
bool ProgramFrame();
// Frees the application object, shuts the units down and returns the exit
// code: 0 after a normal end, 1 when an exception escaped (it is logged
// first and written on standard error; a fatal error, EFatalError, was
// logged where it was raised), or the application's own code.
int StopProgram();

// Start, every frame paced to the frame rate, stop. Returns the exit code.
int RunProgram(int argc, char** argv);
// The same with another unit table (tests).
int RunProgram(int argc, char** argv, const TUnitTable& units);
