// The engine units the data tests start, once for the whole test program,
// in the program's start-up order.
#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"
#include "starmap/ISBInterpreterUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"
#include "storage/RiffReaderUnit.h"
#include "storage/SPackUnit.h"

// Names 23 units as strings: the MAD4 archive layers with the compression units listed between the
// low and mid levels, then streams, picture readers, images, INI files, fonts and setup commands,
// then tile maps, map packs and chains, and last the ISB interpreter. Among them are the units
// behind the volume manager, image list, fonts, setup command handler and star-map interpreter
// that the data tests call.
QM_TEST_UNITS("MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
              "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream",
              "RawPictureReaderFASTUnit", "RawPictureUnit", "ImageUnit", "QVINIFile", "QVFonts",
              "SetupCommandUnit", "TileMapUnit", "XMapUnit", "ImageCollectionUnit", "RiffReaderUnit",
              "SPackUnit", "XMapChainUnit", "XMapPackUnit", "ISBInterpreterUnit");
