#pragma once

// Packs of 30 small levels for the editor's tests, built in memory with the
// engine's pack writer.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapPackWriterUnit.h"
#include "maps/XMapUnit.h"

// A walled 26 x 26 level of dots with the player start at (3, 3) and a
// trigon at (column, 12); the time is 1000 + level.
inline std::vector<std::string> SmallLevelRows(int column) {
    std::vector<std::string> rows(26, std::string(26, '.'));
    for (int i = 0; i < 26; ++i) rows[0][i] = rows[25][i] = rows[i][0] = rows[i][25] = 'X';
    rows[3][3] = 'S';
    rows[12][column] = '1';
    return rows;
}

inline std::unique_ptr<TXMap> MapOfRows(const std::vector<std::string>& rows, const std::string& name, int time) {
    auto map = std::make_unique<TXMap>();
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    map->SetSize(w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) map->PhysicalTiles[static_cast<size_t>(r * w + c)] = static_cast<unsigned char>(rows[r][c]);
    map->ApplyLogicalWraps();
    map->MapName = name;
    map->Author = "Tests";
    map->Game = "Quillmoor";
    map->ExtraLines->Add("MapX=100");
    map->ExtraLines->Add("MapY=50");
    map->ExtraLines->Add("Time=" + std::to_string(time));
    return map;
}

// A pack of count levels; level n has its trigon in column 4 + n % 20 (plus
// shift) and the star name "STAR" followed by letters of n.
inline std::unique_ptr<TXMapPack> SmallPack(int count = 30, int shift = 0) {
    TMemoryStream out;
    {
        TXMapPackWriter writer(out);
        for (int n = 0; n < count; ++n) {
            std::string name = "STAR";
            name += static_cast<char>('A' + n % 26);
            TMemoryStream data;
            MapOfRows(SmallLevelRows(4 + (n + shift) % 20), name, 1000 + n)->Save(data, 'B');
            char id[16];
            std::snprintf(id, sizeof id, "%02d", n + 1);
            writer.AddMap(id, data.AsString());
        }
        writer.Finish();
    }
    out.SetPosition(0);
    auto pack = std::make_unique<TXMapPack>();
    pack->Load(out);
    return pack;
}
