// The units test_game starts after the core units, in program order.
#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "game/Code1732Unit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

// Passes the info records of the Code1732, compression and MAD4 storage units to QM_TEST_UNITS in
// the order listed, which is the order the test main starts them.
QM_TEST_UNITS(&Code1732UnitInfo, &MAD4LowLevelUnitInfo, &MyZStreamUnitInfo, &RLEUnitInfo, &HuffmanUnitInfo,
              &CodingUnitInfo, &CompressorUnitInfo, &MAD4MidLevelUnitInfo, &MAD4HighLevelUnitInfo);
