// The units test_app starts after the core units, in the program's order.
#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"
#include "game/Code1732Unit.h"
#include "graphics/FastPaletteUnit.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/MaskUnit.h"
#include "graphics/NormalFontUnit.h"
#include "graphics/QVFonts.h"
#include "graphics/RawPictureReaderFASTUnit.h"
#include "graphics/RawPictureUnit.h"
#include "graphics/SpriteEngine.h"
#include "graphics/SpriteUnit.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "starmap/ISBInterpreterUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"
#include "storage/RiffReaderUnit.h"
#include "storage/SPackUnit.h"
#include "ui/VisualComponentUnit.h"
#include "ui/vcc_Menu.h"

QM_TEST_UNITS(&Code1732UnitInfo, &MAD4LowLevelUnitInfo, &MyZStreamUnitInfo, &RLEUnitInfo, &HuffmanUnitInfo,
              &CodingUnitInfo, &CompressorUnitInfo, &MAD4MidLevelUnitInfo, &MAD4HighLevelUnitInfo, &QVStreamInfo,
              &FastPaletteUnitInfo, &RawPictureReaderFASTUnitInfo, &RawPictureUnitInfo, &ImageUnitInfo, &QV_SDLInfo,
              &SoundUnitInfo, &QVINIFileInfo, &QVFontsInfo, &SetupCommandUnitInfo, &VisualComponentUnitInfo,
              &vcc_MenuInfo, &TileMapUnitInfo, &XMapUnitInfo, &SpriteUnitInfo, &MaskUnitInfo,
              &ImageCollectionUnitInfo, &NormalFontUnitInfo, &SpriteEngineInfo, &RiffReaderUnitInfo, &SPackUnitInfo,
              &XMapChainUnitInfo, &XMapPackUnitInfo, &ISBInterpreterUnitInfo);
