#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "config/QVINIFile.h"
#include "graphics/FastPaletteUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "graphics/RawPictureReaderFASTUnit.h"
#include "graphics/RawPictureUnit.h"
#include "graphics/SpriteUnit.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "platform/QV_SDL.h"
#include "starmap/ISBInterpreterUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"
#include "storage/RiffReaderUnit.h"

// The units the star-map tests need, in start-up order.
QM_TEST_UNITS(&MAD4LowLevelUnitInfo, &MyZStreamUnitInfo, &RLEUnitInfo, &HuffmanUnitInfo, &CodingUnitInfo,
              &CompressorUnitInfo, &MAD4MidLevelUnitInfo, &MAD4HighLevelUnitInfo, &QVStreamInfo, &FastPaletteUnitInfo,
              &RawPictureReaderFASTUnitInfo, &RawPictureUnitInfo, &ImageUnitInfo, &QV_SDLInfo, &QVINIFileInfo,
              &QVFontsInfo, &TileMapUnitInfo, &XMapUnitInfo, &SpriteUnitInfo, &RiffReaderUnitInfo, &XMapChainUnitInfo,
              &XMapPackUnitInfo, &ISBInterpreterUnitInfo);
