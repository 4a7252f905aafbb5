// Units the graphics test program starts, in start-up order (after the core
// units the test main starts itself).
#include "common/TestSupport.h"
#include "graphics/FastPaletteUnit.h"
#include "graphics/RawPictureReaderFASTUnit.h"
#include "graphics/RawPictureUnit.h"

QM_TEST_UNITS(&RawPictureReaderFASTUnitInfo, &FastPaletteUnitInfo, &RawPictureUnitInfo);
