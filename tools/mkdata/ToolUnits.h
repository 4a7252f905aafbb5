#pragma once

#include <string>

// Starts the units of the engine subsystems the data tools use (core with the
// logger writing to logFile, compression, storage, config, graphics, maps,
// starmap), in the unit table's order, and stops them again when it goes out
// of scope.
class TToolUnits {
public:
    TToolUnits(const std::string& programPath, const std::string& logFile);
    ~TToolUnits();
    TToolUnits(const TToolUnits&) = delete;
    TToolUnits& operator=(const TToolUnits&) = delete;
};
