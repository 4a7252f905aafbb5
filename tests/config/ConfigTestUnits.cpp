#include "common/TestSupport.h"
#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"

// The units test_config starts after the core units.
QM_TEST_UNITS(&QVINIFileInfo, &SetupCommandUnitInfo);
