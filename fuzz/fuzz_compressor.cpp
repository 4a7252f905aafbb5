// The compressor's unpack for any method byte: the fuzzer's bytes are a
// packed stream (method byte first). Then the same bytes, less the first,
// are packed with the method the first byte names and must unpack to
// themselves.
#include "FuzzSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit", "CompressorUnit"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto packed = FuzzStream(data, size);
    try {
        auto unpacked = Compressor->Decompress(*packed);
        if (unpacked->Position() != 0 || unpacked->Size() > MaxUnpackedSize) std::abort();
    } catch (const EZlibError&) {
        // Corrupt data is reported as a zlib or coding error.
    } catch (const EReadError&) {
        // A stream shorter than its method byte.
    }

    if (size == 0) return 0;
    // Filter 7 and coders 3, 5, 6, 7 have nothing behind them; a search
    // never picks them, so the round trip holds for every other method.
    const int32_t method = data[0] & 0x7F;
    const int filter = method & 7, coder = (method >> 3) & 7;
    if (filter == 7 || coder == 3 || coder >= 5) return 0;
    auto source = std::make_unique<TMemoryStream>(std::vector<uint8_t>(data + 1, data + size));
    auto repacked = Compressor->Compress(*source, 0, method);
    repacked->SetPosition(0);
    auto back = Compressor->Decompress(*repacked);
    if (back->Bytes() != source->Bytes()) {
        std::fprintf(stderr, "round trip of method %d (%s) changed the data\n", method,
                     TCompressor::NameOfMethod(method).c_str());
        std::abort();
    }
    return 0;
}
