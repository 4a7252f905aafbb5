/*
 * Stops the units, flushes every C stream, then exits with the code.
 */
#include "core/Halt.h"

#include <cstdio>
#include <cstdlib>

#include "core/Units.h"

void Halt(int exitCode) {
    StopUnits();
    std::fflush(nullptr);
    std::exit(exitCode);
}
