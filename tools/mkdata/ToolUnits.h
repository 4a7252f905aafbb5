#pragma once

#include <string>

// Starts the units of the engine subsystems the data tools use (core with the
// logger writing to logFile, or to no file at all when it is empty,
// compression, storage, config, graphics, maps, starmap, and the game's level
// rules for the level checker and the solver), in the unit table's order, and
// stops them again when it goes out of scope.
class TToolUnits {
public:
    TToolUnits(const std::string& programPath, const std::string& logFile);
    ~TToolUnits();
    TToolUnits(const TToolUnits&) = delete;
    TToolUnits& operator=(const TToolUnits&) = delete;
};
