#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Units.h"

// A tile ID as stored in the map and the ID its cells take in the logical layer.
struct TLogicalWrap {
    int32_t PhysicalID = 0;
    int32_t LogicalID = 0;
};

// The engine's in-memory tile map: a rectangle of 32-bit tile IDs in two
// layers (physical as loaded, logical derived through the wraps), with the
// map's texts and free-form extra lines. Knows nothing of files or drawing.
class TTileMap : public TObject {
public:
    // Largest map the engine accepts: each side at most MaxMapSide cells and
    // at most MaxMapCells cells in all.
    static constexpr int32_t MaxMapSide = 65535;
    static constexpr int64_t MaxMapCells = 4 * 1024 * 1024;
    // True when a map of w x h cells can be held.
    static bool ValidSize(int64_t w, int64_t h);

    TTileMap();
    ~TTileMap() override = default;
    TTileMap(const TTileMap&) = delete;
    TTileMap& operator=(const TTileMap&) = delete;

    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<int32_t> LogicalTiles;   // row-major, Width*Height cells
    std::vector<int32_t> PhysicalTiles;  // row-major, Width*Height cells
    std::unique_ptr<TStringList> ExtraLines;
    std::vector<TLogicalWrap> LogicalWraps;  // earlier entries take precedence
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    std::string MapName = "Unknown";
    std::string Author = "Unknown";
    std::string Game = "Unknown";

    // Empties the map: no cells, texts "Unknown", no extra lines, no wraps.
    virtual void Clear();
    // Clear, then an all-zero map of w x h cells. A size the engine cannot
    // hold (negative or too large) is refused with a warning; the map is
    // then left empty. Returns false when refused.
    virtual bool SetSize(int32_t width, int32_t height);
    // Enlarges the map keeping its cells at their (x, y) positions; new
    // cells are 0. Shrinking or a size the engine cannot hold is refused
    // with a warning and leaves the map unchanged.
    virtual bool Resize(int32_t width, int32_t height);
    // Moves both layers along the row-major sequence by dy rows and dx
    // columns, wrapping past the end to cell (0, 0). dx must lie in
    // 0..Width-1 and dy in 0..Height-1; other offsets are refused with a
    // warning and leave the map unchanged. An empty map is left as it is.
    virtual bool Shift(int32_t dx, int32_t dy);

    // Physical tile of cell (x - OriginX, y - OriginY); 0 outside the map.
    int32_t GetTile(int32_t x, int32_t y) const;
    void ApplyLogicalWraps();
    bool HasOnlyByteTiles() const;
    void AddLogicalWrap(int32_t physicalID, int32_t logicalID);

protected:
    // Sets Width and Height and allocates both layers all 0 (size checked by the caller).
    void AllocateLayers(int32_t width, int32_t height);
};

extern const TUnitInfo TileMapUnitInfo;
