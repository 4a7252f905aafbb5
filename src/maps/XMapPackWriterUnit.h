#pragma once

#include <cstdint>
#include <string>

#include "core/Object.h"
#include "core/Streams.h"
#include "maps/XMapPackUnit.h"
#include "storage/RiffWriterUnit.h"

// Writes a map pack in the RIFF form that TXMapPack reads: a "MPCK" form
// with the version chunk "VERS" (1), one "MAPD" chunk per map (name and note
// as length-prefixed strings, then the map's complete XMap stream) and the
// chain chunk "CHND".
//
//   TXMapPackWriter pack(stream);
//   pack.AddMap("01", mapBytes);
//   pack.Finish();  // chain: one "M" step per map, in order
//
// A name or note longer than 255 bytes raises EWriteError.
class TXMapPackWriter : public TObject {
public:
    // Opens the pack at the stream's position; the stream is not owned.
    explicit TXMapPackWriter(TStream& stream);

    // The next map (its index is the number of maps added before it).
    void AddMap(const std::string& name, const std::string& mapData, const std::string& note = "");
    // One chain step: 'M' (play map a) and 'G' (a) carry one operand, 'C'
    // (a, b) two, any other kind none.
    void AddStep(char kind, int32_t a = 0, int32_t b = 0);
    // Writes the chain and closes the pack. Without any AddStep the chain
    // plays every map once, in the order they were added.
    void Finish();

    // The RIFF writer, for chunks a pack may carry beyond its own.
    TRiffWriter& Riff() { return Writer; }
    int32_t MapCount() const { return Maps; }

private:
    TRiffWriter Writer;
    TMemoryStream Chain;
    int32_t Maps = 0;
    bool Finished = false;
};
