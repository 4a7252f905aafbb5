#include "common/TestSupport.h"
#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/QVStream.h"

// The units test_config starts after the core units, in program order.
QM_TEST_UNITS("MAD4HighLevelUnit", "QVStream", "QVINIFile", "SetupCommandUnit");
