#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"

// A unit with start-up and shut-down code. The program starts its units in
// one fixed order (the table in units/UnitTable) and stops them in reverse.
// After Initialize has run, a unit with a version writes its "uses" line:
// Name + ", version " + Version.
struct TUnitInfo {
    const char* Name;
    const char* Version;     // nullptr: the unit writes no "uses" line
    void (*Initialize)();    // may be nullptr
    void (*Finalize)();      // may be nullptr
};

using TUnitTable = std::vector<const TUnitInfo*>;

// A unit's service (the global object its start-up code makes) exists from
// the unit's start to its stop. Code that needs it goes through this call,
// which raises EUnitNotStarted "<unit> not started" when the program did not
// start the unit: no private fallbacks, no objects made on first use, no
// reading from disk instead. Resources are opened through OpenResource
// (storage/QVStream.h), which raises the stream opener's own error instead.
// The logger alone is optional: the Log* functions of core/Logger.h write
// nothing while there is none.
template <class T>
T& StartedService(const std::unique_ptr<T>& service, const char* unitName) {
    if (!service) throw EUnitNotStarted(std::string(unitName) + " not started");
    return *service;
}

// Runs the units' start-up code in table order.
void StartUnits(const TUnitTable& units);
// Runs the shut-down code of every started unit, in reverse order. Safe to
// call more than once; only units that were started are stopped.
void StopUnits();
