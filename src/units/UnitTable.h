#pragma once

#include <string>
#include <vector>

#include "core/Units.h"

// The program's one unit table: every unit with start-up code, in start-up
// order, with the subsystem (source folder) it belongs to. The game starts
// all of it; tools, test programs and fuzz harnesses start the part they
// need, always in the table's order. It lives in its own folder below app/
// so that tools may use it (tools never include app/).

struct TUnitEntry {
    const char* Subsystem;  // "core", "storage", "graphics", ...
    const TUnitInfo* Info;
};

// Every unit, in start-up order.
const std::vector<TUnitEntry>& UnitEntries();

// The whole table, as StartUnits takes it.
const TUnitTable& ProgramUnits();

// The units that belong to one of the subsystems or carry one of the names,
// in table order. Raises EUnknownUnit for a subsystem or name the table does
// not have (a mistake in the caller's list, found at its start).
TUnitTable SelectUnits(const std::vector<std::string>& subsystems, const std::vector<std::string>& names = {});
