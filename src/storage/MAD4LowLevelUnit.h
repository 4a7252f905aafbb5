#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Streams.h"
#include "core/Units.h"

// MAD4 archive, chunk layer. An archive is "MAD4" (or "MADU"), a 32-bit
// header size (archive length - 8), then chunks back to back, each a FourCC,
// a 32-bit body size and the body, ending with the trailer "ENDS", 4 and the
// archive length. The trailer lets a reader find an archive appended to
// another file. All integers are 32-bit little-endian.

// FourCC values: the four characters in file order as a little-endian value.
constexpr uint32_t FourCCOf(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
           (uint32_t(uint8_t(s[3])) << 24);
}
constexpr uint32_t FourCC_NULL = 0x4C4C554E;
constexpr uint32_t FourCC_ENDS = 0x53444E45;
constexpr uint32_t FourCC_COMP = 0x504D4F43;
constexpr uint32_t FourCC_RAWD = 0x44574152;
constexpr uint32_t FourCC_LINK = 0x4B4E494C;
constexpr uint32_t FourCC_FVER = 0x52455646;
static_assert(FourCCOf("NULL") == FourCC_NULL && FourCCOf("ENDS") == FourCC_ENDS);

// The four characters of a FourCC value.
std::string FourCCToStr(uint32_t fourCC);

// One directory entry: a chunk of the archive file.
class TMAD4ChunkData : public TObject {
public:
    uint32_t FourCC = 0;
    int32_t Size = 0;   // body length
    int32_t Start = 0;  // absolute file position of the chunk's FourCC
};

class TMAD4LowLevel : public TObject {
public:
    TMAD4LowLevel();
    ~TMAD4LowLevel() override;
    TMAD4LowLevel(const TMAD4LowLevel&) = delete;
    TMAD4LowLevel& operator=(const TMAD4LowLevel&) = delete;

    bool Mounted = false;
    std::string FileName;
    std::unique_ptr<TFileStream> Stream;
    // Objects are TMAD4ChunkData, owned, in file order; texts are the starts
    // right-aligned to 9 characters.
    std::unique_ptr<TStringList> Chunks;
    // -1 not mounted, 0 mounted, 2 not an archive.
    int32_t Status = -1;
    int32_t ArchiveStart = 0;
    // Set by a read-only mount: every write to the file is skipped.
    bool ReadOnly = false;

    virtual void Mount(const std::string& fileName, bool readOnly);
    virtual void Unmount();
    // Writes the whole of source as the body of a new chunk; the new chunk's
    // start, or -1 when the FourCC is refused.
    virtual int32_t Add(uint32_t fourCC, TStream& source);
    // Untyped data is refused (-1).
    virtual int32_t Add(uint32_t fourCC, const void* buffer, int32_t size);

    // Reads the chunk header at position; the stream is left behind the body.
    std::unique_ptr<TMAD4ChunkData> ReadChunkData(int32_t position);
    void WriteNull(int32_t start, int32_t size);
    void CombineNulls();
    void WriteEnds();
    void DeleteChunk(int32_t start);
    // A new read-only stream at the first body byte of the chunk starting at
    // start, size set to its body length; nullptr when no chunk starts there.
    std::unique_ptr<TStream> OpenChunk(int32_t start, int32_t& size);
    int32_t IndexOfChunk(int32_t start) const;
    TMAD4ChunkData* GetChunk(int32_t index) const;
    int32_t ChunkCount() const { return Chunks ? Chunks->Count() : 0; }

    // The directory key of a chunk start: the decimal start right-aligned to 9.
    static std::string ChunkKey(int32_t start);

protected:
    // File writes; skipped on a read-only mount.
    void WriteAt(int64_t position, const void* data, int64_t count);
    void WriteI32At(int64_t position, int32_t value);
    void WriteZeros(int64_t count);
    // End of the last directory entry (where the walkable chunk sequence stops).
    int64_t DirectoryEnd() const;
    void AddEntry(uint32_t fourCC, int32_t size, int32_t start);
};

extern const TUnitInfo MAD4LowLevelUnitInfo;
