#include "common/TestSupport.h"
#include "starmap/ISBInterpreterUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"

// The units the star-map tests need, in start-up order.
QM_TEST_UNITS("MAD4LowLevelUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream",
              "ISBInterpreterUnit");
