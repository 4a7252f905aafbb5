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
    // The archive file, opened through the file layer (core/FileLayer.h).
    std::unique_ptr<TStream> Stream;
    // Objects are TMAD4ChunkData, owned, in file order; texts are the starts
    // right-aligned to 9 characters.
    std::unique_ptr<TStringList> Chunks;
    // -1 not mounted, 0 mounted, 2 not an archive.
    int32_t Status = -1;
    int32_t ArchiveStart = 0;
    // Set by a read-only mount: every write to the file is skipped. A
    // read/write mount of a file another program holds (see Mount) is made
    // read-only as well.
    bool ReadOnly = false;
    // Set when the walk of Mount met a chunk that does not fit in the file
    // (or a remainder too short for a chunk header): the directory ends at
    // DamageStart, and the archive is never written, so that every byte from
    // there on stays as it was. Add returns -1, Delete does nothing.
    bool Damaged = false;
    int32_t DamageStart = 0;
    // Set when a write to the file failed: nothing more is written until
    // the archive is mounted again.
    bool WriteFailed = false;

    // True when changes reach the file.
    bool Writable() const { return !ReadOnly && !Damaged && !WriteFailed && Stream != nullptr; }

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
    // File writes; skipped unless Writable. A failing write sets WriteFailed
    // and raises its error.
    void WriteAt(int64_t position, const void* data, int64_t count);
    void WriteI32At(int64_t position, int32_t value);
    void WriteZeros(int64_t count);
    void WriteChunkHeader(int64_t position, uint32_t fourCC, int64_t size);
    void WriteTrailer(int64_t position);
    void CopyAt(int64_t position, TStream& source, int64_t count);
    void Truncate(int64_t size);
    // Waits until everything written so far is on the disk.
    void Sync();
    // Appends a chunk at the end of the archive (the third placement).
    void AppendChunk(uint32_t fourCC, TStream& source, int64_t start, int64_t n);
    // End of the last directory entry (where the walkable chunk sequence stops).
    int64_t DirectoryEnd() const;
    // Finds the archive in the open file and walks its chunks; false (Status
    // 2, stream closed) when the file is not an archive.
    bool ReadArchive();
    void AddEntry(uint32_t fourCC, int32_t size, int32_t start);
};

extern const TUnitInfo MAD4LowLevelUnitInfo;
