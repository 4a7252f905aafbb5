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
#include "graphics/RawPictureReaderFASTUnit.h"
#include "graphics/RawPictureUnit.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "starmap/ISBInterpreterUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"
#include "storage/RiffReaderUnit.h"
#include "storage/SPackUnit.h"

QM_TEST_UNITS(&MAD4LowLevelUnitInfo, &MyZStreamUnitInfo, &RLEUnitInfo, &HuffmanUnitInfo, &CodingUnitInfo,
              &CompressorUnitInfo, &MAD4MidLevelUnitInfo, &MAD4HighLevelUnitInfo, &QVStreamInfo,
              &RawPictureReaderFASTUnitInfo, &RawPictureUnitInfo, &ImageUnitInfo, &QVINIFileInfo, &QVFontsInfo,
              &SetupCommandUnitInfo, &TileMapUnitInfo, &XMapUnitInfo, &ImageCollectionUnitInfo, &RiffReaderUnitInfo,
              &SPackUnitInfo, &XMapChainUnitInfo, &XMapPackUnitInfo, &ISBInterpreterUnitInfo);
