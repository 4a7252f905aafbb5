#pragma once

#include <string>
#include <vector>

#include "levels/LevelSources.h"

class TRawPicture;

// One file of the game's data archive.
struct TDataFile {
    std::string Name;
    std::string Bytes;
};

struct TBuildOptions {
    std::string DataDir;      // the editable sources (data/)
    std::string TextFont;     // outline font for "font.tga" and the maker's logo
    std::string DisplayFont;  // outline font for "font2.tga" and the title logos
};

// The characters of the two bitmap fonts.
extern const std::string FontCharacters;   // font.tga: ! & ' ( ) , - . 0-9 : ? @ A-Z a-z
extern const std::string Font2Characters;  // font2.tga: ' < > A-Z

// Every file of the archive, in archive order: the INI text, the map pack,
// the two star-map programs, the pictures, the fonts and the sound effects. Throws
// std::runtime_error with a message when a source is missing or breaks the
// level rules.
std::vector<TDataFile> BuildGameFiles(const TBuildOptions& options);

// The desktop icons, "quillmoor-N.png" for N = 32, 64, 128 and 256 (IconSizes):
// the player, facing the viewer, on a rounded square of night sky, drawn at
// 32 x 32 and enlarged pixel for pixel.
extern const std::vector<int> IconSizes;
std::vector<TDataFile> BuildIcons();

// The map pack: RIFF form "MPCK" with "VERS" 1, one "MAPD" per level named
// "01" ... with an empty note and the map in "MAPB" form, and a "CHND" chain
// of one "M" step per level.
std::string MakeMapPack(const TLevelSources& sources);

// Reduces a picture to at most 256 colours (for colour-mapped files) by
// rounding its channels ever more coarsely; colours that were not black
// never become black, so keyed pictures keep their shapes.
void LimitColours(TRawPicture& picture);

// Writes the files into a new MAD4 archive (an old file of that name is
// replaced), each packed by the archive's level-2 method search.
void WriteArchive(const std::string& fileName, const std::vector<TDataFile>& files);
