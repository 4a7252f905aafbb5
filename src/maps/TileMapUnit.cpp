/*
 * Holds a rectangle of tile IDs as two row-major layers of Width*Height cells, physical and
 * logical, along with texts, extra lines, wraps and an origin. SetSize and Resize check sizes with
 * ValidSize before the layers are touched. Shift moves both layers alike, so the two stay aligned.
 * ApplyLogicalWraps rebuilds the logical layer from the physical one and the wrap list, so it must
 * run again after cells or wraps change. GetTile reads through the origin offset, which
 * HasOnlyByteTiles adds back to reach every cell.
 */
#include "maps/TileMapUnit.h"

#include <unordered_map>

#include "core/Logger.h"
#include "core/SysUtils.h"

namespace {

std::string SizeText(int64_t w, int64_t h) { return IntToStr(w) + " x " + IntToStr(h); }

}  // namespace

bool TTileMap::ValidSize(int64_t w, int64_t h) {
    // The parameters are 64-bit, so w * h cannot overflow even for 65535 x 65535; a side of 0 is
    // accepted and gives an empty map.
    return w >= 0 && h >= 0 && w <= MaxMapSide && h <= MaxMapSide && w * h <= MaxMapCells;
}

TTileMap::TTileMap() : ExtraLines(std::make_unique<TStringList>()) {}

void TTileMap::Clear() {
    PhysicalTiles.clear();
    PhysicalTiles.shrink_to_fit();
    LogicalTiles.clear();
    LogicalTiles.shrink_to_fit();
    Width = 0;
    Height = 0;
    MapName = "Unknown";
    Author = "Unknown";
    Game = "Unknown";
    ExtraLines->Clear();
    LogicalWraps.clear();
    OriginX = 0;
    OriginY = 0;
}

void TTileMap::AllocateLayers(int32_t width, int32_t height) {
    Width = width;
    Height = height;
    // Both factors are widened before multiplying; the callers' ValidSize check keeps the product
    // within MaxMapCells.
    size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    PhysicalTiles.assign(cells, 0);
    LogicalTiles.assign(cells, 0);
}

bool TTileMap::SetSize(int32_t width, int32_t height) {
    Clear();
    if (!ValidSize(width, height)) {
        LogWarning("Map size out of range: " + SizeText(width, height), "TileMapUnit, TTileMap.SetSize");
        return false;
    }
    AllocateLayers(width, height);
    return true;
}

bool TTileMap::Resize(int32_t width, int32_t height) {
    if (!ValidSize(width, height) || width < Width || height < Height) {
        LogWarning("Cannot resize a map of " + SizeText(Width, Height) + " to " + SizeText(width, height),
                   "TileMapUnit, TTileMap.Resize");
        return false;
    }
    // Copies each old row into the wider layout: a 2 x 2 map grown to 3 x 3 puts old cell (1, 1),
    // index 3, at new index 4, and the new column and row stay 0.
    auto grow = [&](std::vector<int32_t>& layer) {
        std::vector<int32_t> fresh(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x)
                fresh[static_cast<size_t>(y) * width + x] = layer[static_cast<size_t>(y) * Width + x];
        layer.swap(fresh);
    };
    grow(PhysicalTiles);
    grow(LogicalTiles);
    // Width and Height change only after both layers are copied, because grow reads the old width
    // as the old row stride.
    Width = width;
    Height = height;
    return true;
}

bool TTileMap::Shift(int32_t dx, int32_t dy) {
    if (Width <= 0 || Height <= 0) return true;
    if (dx < 0 || dx >= Width || dy < 0 || dy >= Height) {
        LogWarning(
            "Shift out of range: " + IntToStr(dx) + ", " + IntToStr(dy) + " on a map of " + SizeText(Width, Height),
            "TileMapUnit, TTileMap.Shift");
        return false;
    }
    const int64_t cells = static_cast<int64_t>(Width) * Height;
    const int64_t offset = static_cast<int64_t>(dy) * Width + dx;
    auto move = [&](std::vector<int32_t>& layer) {
        std::vector<int32_t> fresh(static_cast<size_t>(cells), 0);
        // Each cell moves forward by dy*Width+dx positions modulo the cell count: on a 4 x 3 map
        // with dx 1 and dy 0, the last cell, index 11, lands at index 0.
        for (int64_t i = 0; i < cells; ++i) fresh[static_cast<size_t>((i + offset) % cells)] = layer[static_cast<size_t>(i)];
        layer.swap(fresh);
    };
    move(PhysicalTiles);
    move(LogicalTiles);
    return true;
}

int32_t TTileMap::GetTile(int32_t x, int32_t y) const {
    int64_t cx = static_cast<int64_t>(x) - OriginX;
    int64_t cy = static_cast<int64_t>(y) - OriginY;
    if (cx < 0 || cy < 0 || cx >= Width || cy >= Height) return 0;
    return PhysicalTiles[static_cast<size_t>(cy * Width + cx)];
}

void TTileMap::ApplyLogicalWraps() {
    // The first wrap of a physical ID decides. One lookup per cell keeps a
    // map file with many wraps and many cells from taking cells x wraps steps.
    std::unordered_map<int32_t, int32_t> first;
    first.reserve(LogicalWraps.size());
    // Example: wraps (5, 7) then (5, 9) give every cell holding 5 the logical ID 7.
    for (const TLogicalWrap& w : LogicalWraps) first.emplace(w.PhysicalID, w.LogicalID);  // keeps an earlier entry
    // The logical layer is resized to the physical one's length, so the loop below fills every
    // index.
    LogicalTiles.resize(PhysicalTiles.size());
    for (size_t i = 0; i < PhysicalTiles.size(); ++i) {
        const int32_t v = PhysicalTiles[i];
        const auto it = first.find(v);
        LogicalTiles[i] = it == first.end() ? v : it->second;
    }
}

bool TTileMap::HasOnlyByteTiles() const {
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            if (GetTile(x + OriginX, y + OriginY) > 255) return false;
    return true;
}

void TTileMap::AddLogicalWrap(int32_t physicalID, int32_t logicalID) {
    LogDebug(IntToStr(physicalID) + ", " + IntToStr(logicalID), "TileMapUnit, AddLogicalWrap");
    LogicalWraps.push_back({physicalID, logicalID});
}

const TUnitInfo TileMapUnitInfo = {"TileMapUnit", "1.04", nullptr, nullptr};
