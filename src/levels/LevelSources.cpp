/*
 * Reads a data directory's star table and level map files into one TLevelSources, turning every
 * read or load failure into a message in Errors instead of stopping. CheckDataDirectory loads the
 * sources and then runs the level, set and star checks over what was read. GameMap builds the map
 * stored for a level from its loaded source map and its star entry.
 */
#include "levels/LevelSources.h"

#include "core/Exceptions.h"
#include "core/StringList.h"
#include "core/Streams.h"

namespace {

std::string ReadText(const std::string& fileName) {
    TMemoryStream m;
    m.LoadFromFile(fileName);
    return m.AsString();
}

}  // namespace

// The number is one-based and zero-padded to two digits: level 0 gives "01", level 9 gives "10",
// and level 99 gives "100".
std::string LevelFileName(int level) {
    std::string n = std::to_string(level + 1);
    if (n.size() < 2) n = "0" + n;
    return "levels/" + n + ".mapt";
}

TLevelGrid GridOfMap(const TTileMap& map) {
    TLevelGrid grid;
    for (int32_t y = 0; y < map.Height; ++y) {
        std::string row;
        for (int32_t x = 0; x < map.Width; ++x) {
            int32_t t = map.GetTile(x, y);
            // Any code outside 0..255 becomes '?', so every row holds exactly Width characters.
            row += (t >= 0 && t <= 255) ? static_cast<char>(t) : '?';
        }
        grid.push_back(row);
    }
    return grid;
}

TLevelSources LoadLevelSources(const std::string& dataDir) {
    TLevelSources s;
    std::string dir = dataDir;
    // A slash is added only to a non-empty directory, so an empty dataDir leaves the paths
    // relative ("stars.txt").
    if (!dir.empty() && dir.back() != '/') dir += '/';
    try {
        // A star table that cannot be read is reported, but the level files are still loaded;
        // ParseStarTable adds its per-line errors to the same list.
        s.Stars = ParseStarTable(ReadText(dir + "stars.txt"), s.Errors);
    } catch (const Exception& e) {
        s.Errors.push_back(dir + "stars.txt: " + e.what());
    }
    for (int level = 0; level < LevelCount; ++level) {
        std::string name = dir + LevelFileName(level);
        try {
            TFileStream f(name, TFileMode::OpenRead);
            auto map = std::make_unique<TXMap>();
            map->Load(f);
            // A map whose Status is not "OK" is reported and left out of both Maps and Grids.
            if (map->Status != "OK") {
                s.Errors.push_back(name + ": " + map->Status);
                continue;
            }
            // Grids and Maps are appended together, so index i of one always matches index i of
            // the other.
            s.Grids.push_back(GridOfMap(*map));
            s.Maps.push_back(std::move(map));
        } catch (const Exception& e) {
            s.Errors.push_back(name + ": " + e.what());
        }
    }
    return s;
}

std::vector<std::string> CheckDataDirectory(const std::string& dataDir) {
    TLevelSources s = LoadLevelSources(dataDir);
    std::vector<std::string> errors = s.Errors;
    for (size_t i = 0; i < s.Grids.size(); ++i) {
        auto e = CheckLevel(s.Grids[i], LevelFileName(static_cast<int>(i)));
        errors.insert(errors.end(), e.begin(), e.end());
    }
    auto e = CheckLevelSet(s.Grids);
    errors.insert(errors.end(), e.begin(), e.end());
    e = CheckStars(s.Stars);
    errors.insert(errors.end(), e.begin(), e.end());
    return errors;
}

std::unique_ptr<TXMap> GameMap(const TXMap& source, const TStarEntry& star) {
    auto map = std::make_unique<TXMap>();
    map->SetSize(source.Width, source.Height);
    map->PhysicalTiles = source.PhysicalTiles;
    map->ApplyLogicalWraps();
    map->Author = source.Author;
    map->MapName = star.Name;
    map->Game = "Quillmoor";
    map->ExtraLines->Add("MapX=" + std::to_string(star.X));
    map->ExtraLines->Add("MapY=" + std::to_string(star.Y));
    map->ExtraLines->Add("Time=" + std::to_string(star.Time));
    return map;
}
