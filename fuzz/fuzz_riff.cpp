// RIFF containers: the fuzzer's bytes are a RIFF file. After the parse every
// element's payload is fetched by its path and occurrence, as the map pack
// does, and must match the bytes at its position.
#include <algorithm>
#include <cstring>
#include <map>

#include "FuzzSupport.h"
#include "storage/RiffReaderUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"RiffReaderUnit"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = FuzzStream(data, size);
    TRiffReader reader(stream.get());
    reader.List();
    std::map<std::string, int32_t> seen;
    for (const TRiffElement& element : reader.Elements) {
        const int32_t occurrence = ++seen[element.Path];
        auto payload = reader.FindChunk(element.Path, occurrence);
        if (!payload) std::abort();
        if (element.Start < 0 || element.Size < 0 || element.Start > static_cast<int64_t>(size)) std::abort();
        const int64_t available = std::min<int64_t>(element.Size, static_cast<int64_t>(size) - element.Start);
        if (payload->Size() != available) std::abort();
        if (available > 0 && std::memcmp(payload->Memory(), data + element.Start, available) != 0) std::abort();
    }
    // A path nobody wrote finds nothing.
    if (reader.FindChunk("/X", 1)) std::abort();
    return 0;
}
