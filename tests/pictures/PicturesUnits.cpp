// Units the pictures test program starts, in start-up order (after the core
// units the test main starts itself).
#include "common/TestSupport.h"

// The stream opener (with the archive layers under it) serves the tests that
// read pictures by file name.
QM_TEST_UNITS("MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit", "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream", "FastPaletteUnit", "RawPictureReaderFASTUnit", "RawPictureUnit");
