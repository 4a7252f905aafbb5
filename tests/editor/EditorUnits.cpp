#include "common/TestSupport.h"

// The units test_editor starts after the core units (the test main starts
// them in the program's start-up order).
QM_TEST_UNITS("Code1732Unit", "MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
              "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream", "FastPaletteUnit",
              "RawPictureReaderFASTUnit", "RawPictureUnit", "ImageUnit", "QV_SDL", "SoundUnit", "QVINIFile", "QVFonts",
              "SetupCommandUnit", "VisualComponentUnit", "vcc_Menu", "TileMapUnit", "XMapUnit", "SpriteUnit",
              "MaskUnit", "ImageCollectionUnit", "NormalFontUnit", "SpriteEngine", "RiffReaderUnit", "SPackUnit",
              "XMapChainUnit", "XMapPackUnit", "ISBInterpreterUnit");
