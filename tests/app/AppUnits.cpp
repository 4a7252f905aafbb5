// The units test_app starts after the core units, in the program's order.
#include "common/TestSupport.h"

// The names follow UnitEntries in order, leaving out only the five core-subsystem units:
// ParametersUnit, Logger, QVToolbox, StackUnit and Lists.
QM_TEST_UNITS("Code1732Unit", "MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit",
              "CodingUnit", "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream",
              "FastPaletteUnit", "RawPictureReaderFASTUnit", "RawPictureUnit", "ImageUnit", "QV_SDL",
              "SoundUnit", "QVINIFile", "QVFonts", "SetupCommandUnit", "VisualComponentUnit",
              "vcc_Menu", "TileMapUnit", "XMapUnit", "SpriteUnit", "MaskUnit",
              "ImageCollectionUnit", "NormalFontUnit", "SpriteEngine", "RiffReaderUnit", "SPackUnit",
              "XMapChainUnit", "XMapPackUnit", "ISBInterpreterUnit");
