#include "app/UnitTable.h"

#include "core/Lists.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/QVToolbox.h"
#include "core/StackUnit.h"
#include "graphics/ImageUnit.h"
#include "platform/QV_SDL.h"

// The order matters: the parameters come first (the logger reads them while
// it starts), the logger second (every later unit logs). Shut-down runs in
// reverse, so the logger writes the last line.
const TUnitTable& ProgramUnits() {
    static const TUnitTable units = {
        &ParametersUnitInfo,
        &LoggerInfo,
        &QVToolboxInfo,
        &StackUnitInfo,
        &ListsInfo,
        &ImageUnitInfo,
        &QV_SDLInfo,
    };
    return units;
}
