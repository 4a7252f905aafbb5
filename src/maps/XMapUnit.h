#pragma once

#include <string>

#include "core/Streams.h"
#include "core/Units.h"
#include "maps/TileMapUnit.h"

// A tile map that reads and writes itself in four forms: "MAPB" (binary,
// 8-bit tiles), "MAPW" (binary, 16-bit tiles), "MAPT" (text, one character
// per tile) and "MAPX" (text, four hexadecimal digits per tile).
class TXMap : public TTileMap {
public:
    // "OK" once a load has started; an error text when a load found a fault.
    std::string Status;

    // Reads one map from the stream's position in the form its first four
    // bytes name. The map is emptied first. Decimal and hexadecimal
    // conversion errors raise EConvertError and leave the map partly read.
    virtual void Load(TStream& stream);
    // Reads the named resource through the stream opener.
    virtual void Load(const std::string& fileName);
    // Writes the map at the stream's position. Mode letters (any case):
    // A automatic, B MAPB, T MAPT, W MAPW, X MAPX. When the map does not
    // fit the chosen form, nothing is written, warnings say why and the
    // result is false.
    virtual bool Save(TStream& stream, char mode);
    // Creates (or truncates) the disk file and saves into it; a map that
    // does not fit the form leaves the file untouched.
    virtual bool Save(const std::string& fileName, char mode);

    // The mode letter Save ends up using (B, T, W or X), with its warnings.
    char ResolveMode(char mode) const;
    // Empty when the map fits the form of mode (B, T, W or X); otherwise why not.
    std::string CheckForm(char mode) const;

private:
    void LoadBinary(TStream& stream, bool wide);
    void LoadText(TStream& stream, bool hex);
    void SaveBinary(TStream& stream, bool wide) const;
    void SaveText(TStream& stream, bool hex) const;
};

extern const TUnitInfo XMapUnitInfo;
