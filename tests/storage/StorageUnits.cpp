// The units the storage test program starts, in the program's start-up order.
#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"
#include "storage/RiffReaderUnit.h"
#include "storage/SPackUnit.h"

// The names are plain strings. This order, not the include order above, is the one that counts, so
// MAD4LowLevelUnit starts before the compression units and those start before the mid- and
// high-level MAD4 units.
QM_TEST_UNITS("MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
              "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream", "RiffReaderUnit",
              "SPackUnit");
