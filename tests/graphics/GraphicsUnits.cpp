// Units the graphics test program starts, in start-up order (after the core
// units the test main starts itself).
#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "config/QVINIFile.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "graphics/SpriteEngine.h"
#include "graphics/SpriteUnit.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"

// The stream opener (with the archive layers under it) serves the tests that
// read pictures, image lists and fonts by file name.
QM_TEST_UNITS("MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit", "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream", "RawPictureReaderFASTUnit", "FastPaletteUnit", "RawPictureUnit", "ImageUnit", "QVINIFile", "QVFonts", "ImageCollectionUnit", "SpriteUnit", "SpriteEngine");
