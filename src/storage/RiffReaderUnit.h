#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Streams.h"
#include "core/Units.h"

// Indexes a RIFF container and hands out data chunk payloads by path.
// A chunk is a 4-character identifier, a 32-bit little-endian size and that
// many payload bytes; "RIFF" and "LIST" chunks start with a 4-character list
// type followed by child chunks. Chunks follow each other without pad bytes,
// also after odd sizes. A data chunk's path is "/" + each enclosing list
// type, outermost first, each followed by "/", then its own identifier
// ("/MPCK/MAPD"); equal paths are told apart by occurrence, from 1.

struct TRiffElement {
    std::string Path;
    int64_t Start = 0;  // stream position of the first payload byte
    int64_t Size = 0;   // payload length as declared
};

class TRiffReader : public TObject {
public:
    // Lists nested deeper than this end the parse (no real file comes close).
    static constexpr int32_t MaxDepth = 256;

    // Reads from stream (not owned; nullptr allowed) and, when there is one,
    // parses it at once.
    explicit TRiffReader(TStream* stream);

    std::string FileName = "*";          // "*": created on a stream
    TStream* Stream = nullptr;           // not owned
    std::vector<TRiffElement> Elements;  // in file order
    int32_t Depth = 0;
    std::string CurrentPath;

    // Rewinds the stream and parses one top-level chunk. Elements are not
    // cleared. A chunk claiming more bytes than the stream holds ends the
    // parse at the end of the stream; what was read stays usable.
    void Parse();
    // Reads one chunk at the stream's position (recursive for lists).
    // Returns false when the stream ended inside the chunk's header or the
    // nesting went beyond MaxDepth, which ends the parse.
    bool ParseChunk();

    // A copy of the payload of the occurrence-th (from 1) data chunk whose
    // path equals path exactly ("/" is put in front when missing),
    // positioned at 0; nullptr when there is none. A payload reaching past
    // the end of the stream gives a shorter copy.
    std::unique_ptr<TMemoryStream> FindChunk(const std::string& path, int32_t occurrence);

    // Writes the element table to the log.
    void List();
};

extern const TUnitInfo RiffReaderUnitInfo;
