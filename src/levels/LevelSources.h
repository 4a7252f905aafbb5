#pragma once

#include <memory>
#include <string>
#include <vector>

#include "levels/LevelRules.h"
#include "levels/StarTable.h"
#include "maps/XMapUnit.h"

// The level sources of a data directory: data/stars.txt and the text maps
// data/levels/01.mapt ... 30.mapt, read through the engine's map reader.
struct TLevelSources {
    std::vector<TStarEntry> Stars;
    std::vector<std::unique_ptr<TXMap>> Maps;  // one per level file that could be read
    std::vector<TLevelGrid> Grids;              // the same maps as rows of characters
    std::vector<std::string> Errors;            // files that could not be read
};

// File name of level n (0-based): "levels/01.mapt" for level 0.
std::string LevelFileName(int level);

TLevelSources LoadLevelSources(const std::string& dataDir);

// The tile characters of a map, row by row (codes above 255 become "?").
TLevelGrid GridOfMap(const TTileMap& map);

// All checks of the level checker over a data directory: file errors, the
// rules of every level, the rules of the set and the star-map rules.
std::vector<std::string> CheckDataDirectory(const std::string& dataDir);

// The map stored in the pack for level n: the level's tiles and author,
// the star's name as map name, game "Quillmoor" and the extra lines
// "MapX=", "MapY=", "Time=" from the star table.
std::unique_ptr<TXMap> GameMap(const TXMap& source, const TStarEntry& star);
