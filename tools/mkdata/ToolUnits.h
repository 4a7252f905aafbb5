#pragma once

#include <string>

// Starts the engine units the data tools use (parameters, logger writing to
// logFile, or to no file at all when it is empty, toolbox, lists, archive,
// compression, pictures, images, INI, maps, RIFF, ISB writer) and stops them
// again when it goes out of scope.
class TToolUnits {
public:
    TToolUnits(const std::string& programPath, const std::string& logFile);
    ~TToolUnits();
    TToolUnits(const TToolUnits&) = delete;
    TToolUnits& operator=(const TToolUnits&) = delete;
};
