// Map packs: the fuzzer's bytes are a pack in any of its three forms. Every
// map of the pack is taken out and read cell by cell, and the chain is
// walked as the game flow walks it.
#include "FuzzSupport.h"
#include "core/Exceptions.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "storage/RiffReaderUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"TileMapUnit", "XMapUnit", "RiffReaderUnit", "XMapChainUnit", "XMapPackUnit"});
    return 0;
}

namespace {
void UseMap(std::unique_ptr<TXMap> map) {
    if (!map) return;
    int64_t sum = 0;
    for (int32_t y = 0; y < map->Height; ++y)
        for (int32_t x = 0; x < map->Width; ++x) sum += map->GetTile(x, y);
    (void)sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = FuzzStream(data, size);
    TXMapPack pack;
    try {
        pack.Load(*stream);
    } catch (const EConvertError&) {
        return 0;  // a text pack with a number that is not one
    }
    if (stream->Position() != 0) std::abort();  // the stream is put back
    const int32_t count = static_cast<int32_t>(pack.Entries.size());
    for (int32_t i = -1; i <= count; ++i) {
        try {
            auto map = pack.GetMap(i);
            if ((i < 0 || i == count) && map) std::abort();
            UseMap(std::move(map));
        } catch (const EConvertError&) {
            // A text map inside the pack with a number that is not one.
        }
    }
    const int32_t steps = pack.Chain && pack.Chain->Steps ? pack.Chain->Steps->Count() : 0;
    for (int32_t p = -1; p <= steps; ++p) {
        pack.ChainPosition = p;
        try {
            UseMap(pack.GetChainMap());
        } catch (const EConvertError&) {
        }
    }
    return 0;
}
