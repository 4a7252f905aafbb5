// Tile maps: the fuzzer's bytes are an XMap file in any of its four forms.
// A map that loads is read cell by cell as a level is built from it, then
// saved in every form it fits and loaded again, which must give the same
// cells.
#include "FuzzSupport.h"
#include "core/Exceptions.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"TileMapUnit", "XMapUnit"});
    return 0;
}

namespace {
std::vector<int32_t> Cells(const TXMap& map) {
    std::vector<int32_t> cells;
    for (int32_t y = 0; y < map.Height; ++y)
        for (int32_t x = 0; x < map.Width; ++x) cells.push_back(map.GetTile(x, y));
    return cells;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = FuzzStream(data, size);
    TXMap map;
    try {
        map.Load(*stream);
    } catch (const EConvertError&) {
        return 0;  // a text map with a number that is not one
    }
    if (map.Status != "OK") return 0;
    if (!TTileMap::ValidSize(map.Width, map.Height) && (map.Width != 0 || map.Height != 0)) std::abort();
    map.ApplyLogicalWraps();
    const std::vector<int32_t> cells = Cells(map);
    map.GetTile(-1, 0);
    map.GetTile(map.Width, map.Height);

    for (char mode : {'A', 'B', 'T', 'W', 'X'}) {
        TMemoryStream saved;
        if (!map.Save(saved, mode)) continue;
        saved.SetPosition(0);
        TXMap again;
        again.Load(saved);
        if (again.Status != "OK" || again.Width != map.Width || again.Height != map.Height) {
            std::fprintf(stderr, "mode %c: reloaded %dx%d (%s), saved %dx%d\n", mode, again.Width, again.Height,
                         again.Status.c_str(), map.Width, map.Height);
            std::abort();
        }
        again.ApplyLogicalWraps();
        if (Cells(again) != cells) {
            std::fprintf(stderr, "mode %c: cells differ after a save and a load\n", mode);
            std::abort();
        }
    }
    return 0;
}
