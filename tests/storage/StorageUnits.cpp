// The units the storage test program starts, in the program's start-up order.
#include "common/TestSupport.h"
#include "storage/MAD4LowLevelUnit.h"

QM_TEST_UNITS(&MAD4LowLevelUnitInfo);
