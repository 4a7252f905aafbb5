#include "ToolUnits.h"

#include "core/Lists.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/QVToolbox.h"
#include "core/StackUnit.h"
#include "core/Units.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "graphics/RawPictureUnit.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

TToolUnits::TToolUnits(const std::string& programPath, const std::string& logFile) {
    if (logFile.empty())
        SetCommandLine(programPath, {"-nolog"});
    else
        SetCommandLine(programPath, {"-mainlog", logFile});
    StartUnits({
        &ParametersUnitInfo,
        &LoggerInfo,
        &QVToolboxInfo,
        &MAD4LowLevelUnitInfo,
        &MyZStreamUnitInfo,
        &RLEUnitInfo,
        &HuffmanUnitInfo,
        &CodingUnitInfo,
        &CompressorUnitInfo,
        &MAD4MidLevelUnitInfo,
        &StackUnitInfo,
        &ListsInfo,
        &RawPictureUnitInfo,
        &TileMapUnitInfo,
        &XMapUnitInfo,
        &XMapChainUnitInfo,
    });
}

TToolUnits::~TToolUnits() { StopUnits(); }
