#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Streams.h"
#include "core/Units.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapUnit.h"

// The RIFF form of a map pack (TXMapPackWriter writes it): chunk
// identifiers and the one version there is.
namespace XMapPackFormat {
constexpr const char* Form = "MPCK";
constexpr const char* VersionChunk = "VERS";
constexpr const char* MapChunk = "MAPD";
constexpr const char* ChainChunk = "CHND";
constexpr int32_t Version = 1;
}  // namespace XMapPackFormat

// One map of a pack, kept undecoded.
struct TXMapPackEntry {
    std::string Name;
    std::string Note;                     // RIFF form only; nothing reads it
    std::unique_ptr<TMemoryStream> Data;  // the map's complete XMap stream
};

// All maps of a pack file under their names, plus the pack's map chain.
// Reads three container forms: RIFF "MPCK", text "MPKT" and binary "MPKB".
class TXMapPack : public TObject {
public:
    TXMapPack();
    ~TXMapPack() override;

    std::vector<TXMapPackEntry> Entries;  // the map index is the position here
    std::unique_ptr<TXMapChain> Chain;
    int32_t ChainPosition = 0;

    // Frees every entry; the chain is kept.
    void Clear();
    // Reads a pack starting at the stream's position and puts the stream
    // back there afterwards.
    void Load(TStream& stream);
    // Reads the named resource through the stream opener.
    void Load(const std::string& fileName);
    // A freshly decoded map of entry index, belonging to the caller; nullptr
    // when index is out of range.
    std::unique_ptr<TXMap> GetMap(int32_t index);
    // The map at ChainPosition in the chain; nullptr when there is none.
    virtual std::unique_ptr<TXMap> GetChainMap();

private:
    void LoadRiff(TStream& stream, int64_t start);
    void LoadText(TStream& stream);
    void LoadBinary(TStream& stream);
    void AddEntry(const std::string& name, const std::string& note, TStream& source, int64_t from, int64_t to);
};

extern const TUnitInfo XMapPackUnitInfo;
