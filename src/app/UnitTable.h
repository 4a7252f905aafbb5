#pragma once

#include "core/Units.h"

// The program's units in start-up order.
const TUnitTable& ProgramUnits();
