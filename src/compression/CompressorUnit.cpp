/*
 * Packs an entry by trying combinations of filter, coder and zlib stage and keeping the smallest
 * result, and unpacks by reversing the recorded combination. Compress filters once per filter,
 * runs RLE at most once per filter for both RLE coders, then tries each zlib option on each coded
 * form. Decompress undoes zlib or skips the stored length, then the coder, then the filter, the
 * reverse order of packing. The global Compressor is created and freed by the unit's init and
 * done.
 */
#include "compression/CompressorUnit.h"

#include <array>
#include <string>

#include "compression/CodingUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/QVToolbox.h"

std::unique_ptr<TCompressor> Compressor;

namespace {

void CompressorInit() { Compressor = std::make_unique<TCompressor>(); }
void CompressorDone() { Compressor.reset(); }

// Indexed by the filter, coder and zlib fields of a method byte; the empty names vanish when
// NameOfMethod joins them.
const std::array<const char*, 8> FilterNames = {"", "Intl2", "Intl3", "Delta", "MTF", "Intl2+Delta", "Intl3+Delta", ""};
const std::array<const char*, 8> CoderNames = {"", "RLE", "RLE+Huff", "RLE+AHuff", "Huff", "AHuff", "", ""};
const std::array<const char*, 2> ZLibNames = {"", "ZLib"};

enum : int { CoderNone = 0, CoderRLE = 1, CoderRLEHuff = 2, CoderHuff = 4 };

THuffman& HuffmanCoder() { return StartedService(Huffman, "HuffmanUnit"); }

// Reads the whole source from position 0 and leaves the copy at 0, ready for the next stage.
std::unique_ptr<TMemoryStream> CopyOf(TStream& source) {
    auto copy = std::make_unique<TMemoryStream>();
    source.SetPosition(0);
    copy->CopyFrom(source, source.Size());
    copy->SetPosition(0);
    return copy;
}

// Filters 5 and 6 delta-encode the already interleaved bytes, which is why Decompress
// delta-decodes before deinterleaving; 0 and any unknown value copy the source.
std::unique_ptr<TMemoryStream> Filtered(TStream& source, int filter) {
    switch (filter) {
        case 1: return Interleave(source, 2);
        case 2: return Interleave(source, 3);
        case 3: return DeltaEncode(source);
        case 4: return MTFEncode(source);
        case 5: {
            auto planes = Interleave(source, 2);
            return DeltaEncode(*planes);
        }
        case 6: {
            auto planes = Interleave(source, 3);
            return DeltaEncode(*planes);
        }
        default: return CopyOf(source);
    }
}

std::unique_ptr<TMemoryStream> RunLengthCode(TStream& source) {
    auto coded = std::make_unique<TMemoryStream>();
    source.SetPosition(0);
    // The coded stream is left at its end; both readers of it, CopyOf and HuffEncode, start at
    // position 0 themselves.
    RLEEncode(source, *coded, source.Size());
    return coded;
}

std::unique_ptr<TMemoryStream> HuffmanCode(TStream& source) {
    auto coded = std::make_unique<TMemoryStream>();
    HuffmanCoder().HuffEncode(source, *coded);
    coded->SetPosition(0);
    return coded;
}

}  // namespace

const TUnitInfo CompressorUnitInfo = {"CompressorUnit", "1.21a", CompressorInit, CompressorDone};

std::string TCompressor::NameOfMethod(int32_t method) {
    const uint32_t m = static_cast<uint32_t>(method);
    // Bit 7 is ignored. Example: 75 gives filter 3, coder 1, zlib 1, "Delta+RLE+ZLib". For 64 the
    // join is "++ZLib", which becomes "+ZLib" and then "ZLib". For 0 the join is "++", which
    // becomes "+" and then empty, so the name is "None".
    std::string name = std::string(FilterNames[m & 7]) + "+" + CoderNames[(m >> 3) & 7] + "+" + ZLibNames[(m >> 6) & 1];
    name = ReplaceAll(name, "++", "+");
    if (!name.empty() && name.front() == '+') name.erase(0, 1);
    if (!name.empty() && name.back() == '+') name.pop_back();
    return name.empty() ? "None" : name;
}

TCandidateSets TCompressor::CandidateSets(int32_t level, int32_t method) const {
    TCandidateSets sets;
    // Taken as unsigned, so a negative method is above 255 and falls through to the level; an
    // explicit method sets exactly one bit in each set.
    if (static_cast<uint32_t>(method) <= 255) {
        const uint32_t m = static_cast<uint32_t>(method);
        sets.Filters |= static_cast<uint8_t>(1u << (m & 7));
        sets.Coders |= static_cast<uint8_t>(1u << ((m >> 3) & 7));
        sets.ZLib |= static_cast<uint8_t>(1u << ((m >> 6) & 1));
        return sets;
    }
    // A negative level also becomes large and is replaced. Level 0 keeps the defaults, bit 0 of
    // each set, which gives the one candidate of plain stored bytes.
    if (static_cast<uint32_t>(level) > 4) level = DefaultLevel;
    switch (level) {
        case 1: sets.ZLib = 0x03; break;
        case 2: sets.Filters = 0xFF; sets.ZLib = 0x03; break;
        case 3: sets.Coders = 0x3F; sets.ZLib = 0x03; break;
        case 4: sets.Filters = 0xFF; sets.Coders = 0x3F; sets.ZLib = 0x03; break;
        default: break;  // level 0 (or a default level outside 1..4): stored as is
    }
    return sets;
}

std::unique_ptr<TMemoryStream> TCompressor::Compress(TStream& source, int32_t level, int32_t method) {
    const TCandidateSets sets = CandidateSets(level, method);
    const int64_t saved = source.Position();
    source.SetPosition(0);
    // The unpacked length written before the stored bytes is the source size cut to 32 bits.
    const uint32_t n = static_cast<uint32_t>(source.Size());

    std::unique_ptr<TMemoryStream> best;
    int bestMethod = 0;
    // Only filters 0..6 are tried, so bit 7 of a 0xFF filter set never produces a candidate.
    for (int f = 0; f <= 6; ++f) {
        if (!(sets.Filters & (1u << f))) continue;
        std::unique_ptr<TMemoryStream> filtered = Filtered(source, f);
        std::unique_ptr<TMemoryStream> runLength;  // shared by coders 1 and 2
        for (int c = 0; c <= 5; ++c) {
            if (!(sets.Coders & (1u << c))) continue;
            std::unique_ptr<TMemoryStream> coded;
            if (c == CoderRLE || c == CoderRLEHuff) {
                if (!runLength) runLength = RunLengthCode(*filtered);
                coded = c == CoderRLE ? CopyOf(*runLength) : HuffmanCode(*runLength);
            } else if (c == CoderHuff) {
                coded = HuffmanCode(*filtered);
            } else {
                // Every other coder value takes the filtered bytes unchanged.
                coded = CopyOf(*filtered);
            }
            for (int z = 0; z <= 1; ++z) {
                if (!(sets.ZLib & (1u << z))) continue;
                auto candidate = std::make_unique<TMemoryStream>();
                coded->SetPosition(0);
                if (z == 1) {
                    ZCompress(*coded, *candidate, coded->Size());
                } else {
                    candidate->WriteU32(n);
                    candidate->CopyFrom(*coded, coded->Size());
                }
                // The comparison is strict, so on equal sizes the earliest candidate in filter,
                // coder, zlib order is kept.
                if (!best || candidate->Size() < best->Size()) {
                    best = std::move(candidate);
                    // The same bit layout the method byte uses: (z << 6) + (c << 3) + f, e.g. zlib
                    // with RLE and Delta is 64 + 8 + 3 = 75.
                    bestMethod = (z << 6) + (c << 3) + f;
                }
            }
        }
    }

    LastMethod = bestMethod;
    MethodName = NameOfMethod(bestMethod);
    auto result = std::make_unique<TMemoryStream>();
    result->WriteU8(static_cast<uint8_t>(bestMethod));
    best->SetPosition(0);
    result->CopyFrom(*best, best->Size());
    source.SetPosition(saved);
    return result;
}

std::unique_ptr<TMemoryStream> TCompressor::Decompress(TStream& packed) {
    packed.SetPosition(0);
    uint8_t method = 0;
    packed.ReadU8(method);
    const int filter = method & 7;
    const int coder = (method >> 3) & 7;
    const bool zlib = (method >> 6) & 1;

    auto stage = std::make_unique<TMemoryStream>();
    if (zlib) {
        ZDecompress(packed, *stage);
    } else {
        // Skips the method byte and the 4-byte unpacked length; the length is not compared with
        // the result.
        packed.SetPosition(5);
        if (packed.Remaining() > 0) stage->CopyFrom(packed, packed.Remaining());
    }
    stage->SetPosition(0);

    // The coder is undone before the filter, the reverse of the order in which Compress applied
    // them.
    switch (coder) {
        case CoderNone: break;
        case CoderRLE: {
            auto next = std::make_unique<TMemoryStream>();
            RLEDecode(*stage, *next);
            stage = std::move(next);
            break;
        }
        case CoderRLEHuff: {
            auto huff = std::make_unique<TMemoryStream>();
            HuffmanCoder().HuffDecode(*stage, *huff);
            // The Huffman input is freed before RLE decoding, so at most two intermediate buffers
            // are alive at once.
            stage.reset();
            huff->SetPosition(0);
            auto next = std::make_unique<TMemoryStream>();
            RLEDecode(*huff, *next);
            stage = std::move(next);
            break;
        }
        case CoderHuff: {
            auto next = std::make_unique<TMemoryStream>();
            HuffmanCoder().HuffDecode(*stage, *next);
            stage = std::move(next);
            break;
        }
        default: stage = std::make_unique<TMemoryStream>(); break;
    }

    switch (filter) {
        case 0: break;
        case 1: stage = Deinterleave(*stage, 2); break;
        case 2: stage = Deinterleave(*stage, 3); break;
        // The stage is ours alone: its bytes are delta-decoded in place.
        case 3: DeltaDecodeInPlace(*stage); break;
        case 4: stage = MTFDecode(*stage); break;
        case 5:
            // Filter 5 was interleave then delta, so the delta is undone first and the planes are
            // merged afterwards.
            DeltaDecodeInPlace(*stage);
            stage = Deinterleave(*stage, 2);
            break;
        case 6:
            DeltaDecodeInPlace(*stage);
            stage = Deinterleave(*stage, 3);
            break;
        default: stage = std::make_unique<TMemoryStream>(); break;
    }
    stage->SetPosition(0);
    return stage;
}
