#include "common/TestSupport.h"
#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/QVStream.h"
#include "ui/VisualComponentUnit.h"

// The units test_ui starts after the core units, in program order.
QM_TEST_UNITS("MAD4HighLevelUnit", "QVStream", "QVINIFile", "SetupCommandUnit",
              "VisualComponentUnit");
