#include "ToolUnits.h"

#include "core/Lists.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/QVToolbox.h"
#include "core/StackUnit.h"
#include "core/Units.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapUnit.h"

TToolUnits::TToolUnits(const std::string& programPath, const std::string& logFile) {
    SetCommandLine(programPath, {"-mainlog", logFile});
    StartUnits({
        &ParametersUnitInfo,
        &LoggerInfo,
        &QVToolboxInfo,
        &StackUnitInfo,
        &ListsInfo,
        &TileMapUnitInfo,
        &XMapUnitInfo,
        &XMapChainUnitInfo,
    });
}

TToolUnits::~TToolUnits() { StopUnits(); }
