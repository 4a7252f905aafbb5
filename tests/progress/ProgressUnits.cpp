#include "common/TestSupport.h"

// The units test_progress starts after the core units, in program order.
QM_TEST_UNITS("Code1732Unit", "MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
              "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream");
