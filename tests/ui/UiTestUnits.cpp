// The units test_ui starts after the core units, in program order.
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
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "graphics/RawPictureReaderFASTUnit.h"
#include "graphics/RawPictureUnit.h"
#include "platform/QV_SDL.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"
#include "ui/VisualComponentUnit.h"
#include "ui/vcc_Menu.h"

QM_TEST_UNITS(&Code1732UnitInfo, &MAD4LowLevelUnitInfo, &MyZStreamUnitInfo, &RLEUnitInfo, &HuffmanUnitInfo,
              &CodingUnitInfo, &CompressorUnitInfo, &MAD4MidLevelUnitInfo, &MAD4HighLevelUnitInfo, &QVStreamInfo,
              &FastPaletteUnitInfo, &RawPictureReaderFASTUnitInfo, &RawPictureUnitInfo, &ImageUnitInfo, &QV_SDLInfo,
              &QVINIFileInfo, &QVFontsInfo, &SetupCommandUnitInfo, &VisualComponentUnitInfo, &vcc_MenuInfo);
