#pragma once

#include <vector>

// A unit with start-up and shut-down code. The program starts its units in
// one fixed order (the table in app/UnitTable) and stops them in reverse.
// After Initialize has run, a unit with a version writes its "uses" line:
// Name + ", version " + Version.
struct TUnitInfo {
    const char* Name;
    const char* Version;     // nullptr: the unit writes no "uses" line
    void (*Initialize)();    // may be nullptr
    void (*Finalize)();      // may be nullptr
};

using TUnitTable = std::vector<const TUnitInfo*>;

// Runs the units' start-up code in table order.
void StartUnits(const TUnitTable& units);
// Runs the shut-down code of every started unit, in reverse order. Safe to
// call more than once; only units that were started are stopped.
void StopUnits();
