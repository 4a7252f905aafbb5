#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"
#include "core/Streams.h"
#include "core/Units.h"

// The packing pipeline of archive entries: an optional byte filter, an
// optional entropy coder and optional zlib, chosen by searching a set of
// combinations for the smallest result. The packed stream starts with one
// method byte:
//   bits 0-2 filter: 0 none, 1 "Intl2", 2 "Intl3", 3 "Delta", 4 "MTF",
//                    5 "Intl2+Delta", 6 "Intl3+Delta"
//   bits 3-5 coder:  0 none, 1 "RLE", 2 "RLE+Huff", 3 "RLE+AHuff",
//                    4 "Huff", 5 "AHuff" (3 and 5 have no coder behind them)
//   bit 6    zlib:   0 none, 1 "ZLib"
// With zlib the method byte is followed by one zlib stream of the coded
// bytes; without it by the unpacked length (32-bit little-endian) and the
// coded bytes.

// The stage combinations one search tries, as bit sets: bit i of Filters is
// filter i, bit i of Coders coder i, bit i of ZLib zlib value i.
struct TCandidateSets {
    uint8_t Filters = 1;
    uint8_t Coders = 1;
    uint8_t ZLib = 1;
};

class TCompressor : public TObject {
public:
    int32_t DefaultLevel = 1;  // used when the level of Compress is not 0..4
    std::string MethodName;    // name of the method chosen by the last Compress
    int32_t LastMethod = 0;    // method byte chosen by the last Compress (0..127)

    // Packs the whole source (level 0..4, else DefaultLevel; a method
    // 0..255 is explicit and overrides the level). Returns the method byte
    // followed by the smallest candidate, positioned at its end. The
    // source's position is restored.
    std::unique_ptr<TMemoryStream> Compress(TStream& source, int32_t level, int32_t method);

    // Unpacks a packed stream read from position 0 to its end; the result is
    // positioned at 0. Corrupt data raises EZlibError (or its ECodingError
    // descendant for the coders); coder values 3, 5, 6, 7 and filter value 7
    // give an empty result.
    std::unique_ptr<TMemoryStream> Decompress(TStream& packed);

    // The candidate sets of a search (see Compress for level and method).
    TCandidateSets CandidateSets(int32_t level, int32_t method) const;

    // The name of a method byte: filter + "+" + coder + "+" + zlib name,
    // doubled and outer "+" removed, "None" when empty.
    static std::string NameOfMethod(int32_t method);
};

extern std::unique_ptr<TCompressor> Compressor;

extern const TUnitInfo CompressorUnitInfo;
