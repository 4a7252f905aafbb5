#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Streams.h"

// Writes RIFF containers in the form TRiffReader reads: each chunk is a
// 4-character identifier, a 32-bit little-endian size and the payload, with
// no pad byte after odd sizes. Lists ("RIFF" forms and "LIST"s) and data
// chunks may be opened, filled and closed; closing patches the size.
//
//   TRiffWriter w(stream);
//   w.BeginForm("MPCK");
//   w.WriteChunk("VERS", version bytes);
//   w.EndChunk();
//
// Misuse (an identifier that is not 4 characters, a chunk opened inside a
// data chunk, EndChunk with nothing open, a chunk beyond 4 GiB) raises
// EWriteError.
class TRiffWriter : public TObject {
public:
    // Writes at the stream's position; the stream is not owned.
    explicit TRiffWriter(TStream& stream);

    // Opens a "RIFF" list of the given form type.
    void BeginForm(const std::string& type);
    // Opens a "LIST" list of the given type.
    void BeginList(const std::string& type);
    // Opens a data chunk whose payload is written to Stream() until EndChunk.
    void BeginChunk(const std::string& id);
    // Closes the innermost open list or data chunk, writing its size.
    void EndChunk();

    // A whole data chunk.
    void WriteChunk(const std::string& id, const void* data, int64_t size);
    void WriteChunk(const std::string& id, const std::string& data);
    // A data chunk holding all of data (from position 0).
    void WriteChunk(const std::string& id, TStream& data);

    // Number of open lists and chunks.
    int32_t Depth() const { return static_cast<int32_t>(Open.size()); }
    TStream& Stream() { return Target; }

private:
    struct TOpenChunk {
        int64_t SizeField;  // position of the size field
        bool IsList;
    };
    void Begin(const std::string& id, bool isList);
    static void CheckFourCC(const std::string& code);

    TStream& Target;
    std::vector<TOpenChunk> Open;
};
