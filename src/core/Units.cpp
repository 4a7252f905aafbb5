/*
 * Starts units in table order and records each one in Started, so StopUnits can run their
 * shut-down code in reverse and empty the list.
 */
#include "core/Units.h"

#include <string>

#include "core/Logger.h"

namespace {

std::vector<const TUnitInfo*> Started;

}  // namespace

void StartUnits(const TUnitTable& units) {
    for (const TUnitInfo* unit : units) {
        if (unit->Initialize) unit->Initialize();
        // A unit is recorded only after its Initialize returns, so a unit whose start-up throws is
        // never finalized.
        Started.push_back(unit);
        if (unit->Version) LogStatus(std::string(unit->Name) + ", version " + unit->Version, "uses");
    }
}

void StopUnits() {
    while (!Started.empty()) {
        const TUnitInfo* unit = Started.back();
        Started.pop_back();
        if (unit->Finalize) unit->Finalize();
    }
}
