/*
 * Starts the listed engine units with the main log written to logFile, or with -nolog when it is
 * empty, and stops them when destroyed.
 */
#include "ToolUnits.h"

#include "core/ParametersUnit.h"
#include "units/UnitTable.h"

TToolUnits::TToolUnits(const std::string& programPath, const std::string& logFile) {
    if (logFile.empty())
        SetCommandLine(programPath, {"-nolog"});
    else
        SetCommandLine(programPath, {"-mainlog", logFile});
    StartUnits(SelectUnits({"core", "compression", "storage", "config", "pictures", "graphics", "maps", "starmap", "progress"}));
}

TToolUnits::~TToolUnits() { StopUnits(); }
