/*
 * Checks that starting the compression units registered below wrote a "(uses)" line with the
 * version of each to the log, and created the Compressor and Huffman singletons with their default
 * settings.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/Logger.h"

// The compression units in their start-up order: zlib streams, the coders
// (RLE, Huffman, filters), then the compressor.
QM_TEST_UNITS("MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit", "CompressorUnit");

TEST(CompressionUnits, StartUpWritesUsesLinesAndCreatesSingletons) {
    // The whole log file is read, because the start-up lines were written before any test could
    // make a TLogCapture.
    const std::string log = ReadFileBytes(Logger->FileName());
    for (const char* line : {"(uses) MyZStreamUnit, version 1.02", "(uses) RLEUnit, version 1.25a",
                             "(uses) HuffmanUnit, version 1.03a", "(uses) CodingUnit, version 1.07a",
                             "(uses) CompressorUnit, version 1.21a"})
        EXPECT_NE(log.find(std::string(line) + "\r\n"), std::string::npos) << line;
    ASSERT_TRUE(Compressor);
    EXPECT_EQ(Compressor->DefaultLevel, 1);
    ASSERT_TRUE(Huffman);
    EXPECT_EQ(Huffman->BlockSize, 32752);
}
