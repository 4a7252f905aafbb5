#include "storage/MAD4LowLevelUnit.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"

namespace {

const char* const UnitTag = "MAD4LowLevelUnit, TMAD4LowLevel.";

// The block of zero bytes free-chunk bodies are written from.
constexpr int32_t ZeroBlockSize = 4096;
std::unique_ptr<uint8_t[]> ZeroBlock;

std::string Tag(const char* operation) { return std::string(UnitTag) + operation; }

void InitUnit() { ZeroBlock = std::make_unique<uint8_t[]>(ZeroBlockSize); }
void DoneUnit() { ZeroBlock.reset(); }

bool IsMagic(const char magic[4]) {
    return std::memcmp(magic, "MAD4", 4) == 0 || std::memcmp(magic, "MADU", 4) == 0;
}

constexpr int64_t MaxPosition = std::numeric_limits<int32_t>::max();

}  // namespace

const TUnitInfo MAD4LowLevelUnitInfo = {"MAD4LowLevelUnit", "1.10a", InitUnit, DoneUnit};

std::string FourCCToStr(uint32_t fourCC) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((fourCC >> (8 * i)) & 0xFF);
    return s;
}

std::string TMAD4LowLevel::ChunkKey(int32_t start) { return IntToStrPadded(start, 9, ' '); }

TMAD4LowLevel::TMAD4LowLevel() {
    Mounted = false;
    Status = -1;
}

TMAD4LowLevel::~TMAD4LowLevel() {
    // Unmount is virtual, but a derived part is gone by now; the derived
    // destructors unmount their own state first.
    try {
        if (Mounted) TMAD4LowLevel::Unmount();
    } catch (const std::exception& e) {
        LogError(e.what(), Tag("Unmount"));
    }
}

// ------------------------------------------------------------ file access

void TMAD4LowLevel::WriteAt(int64_t position, const void* data, int64_t count) {
    if (ReadOnly || !Stream) return;
    Stream->Seek(position, TSeekOrigin::Beginning);
    Stream->WriteBuffer(data, count);
}

void TMAD4LowLevel::WriteI32At(int64_t position, int32_t value) {
    uint8_t b[4];
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    WriteAt(position, b, 4);
}

void TMAD4LowLevel::WriteZeros(int64_t count) {
    if (ReadOnly || !Stream || count <= 0) return;
    std::vector<uint8_t> local;
    const uint8_t* zeros = ZeroBlock.get();
    if (!zeros) {
        local.assign(ZeroBlockSize, 0);
        zeros = local.data();
    }
    for (int64_t i = 0; i < count / ZeroBlockSize; ++i) Stream->WriteBuffer(zeros, ZeroBlockSize);
    Stream->WriteBuffer(zeros, count % ZeroBlockSize);
}

int64_t TMAD4LowLevel::DirectoryEnd() const {
    int32_t n = ChunkCount();
    if (n == 0) return int64_t(ArchiveStart) + 8;
    const TMAD4ChunkData* last = GetChunk(n - 1);
    return int64_t(last->Start) + 8 + last->Size;
}

void TMAD4LowLevel::AddEntry(uint32_t fourCC, int32_t size, int32_t start) {
    auto* entry = new TMAD4ChunkData;
    entry->FourCC = fourCC;
    entry->Size = size;
    entry->Start = start;
    Chunks->AddObject(ChunkKey(start), entry);
}

// ------------------------------------------------------------ mount

void TMAD4LowLevel::Mount(const std::string& fileName, bool readOnly) {
    if (Mounted) Unmount();
    Mounted = false;
    LogDebug("Mounting file: " + fileName, Tag("Mount"));
    LogDebug(readOnly ? "Mode: Read-only" : "Mode: Read/Write", Tag("Mount"));
    FileName = fileName;
    ArchiveStart = 0;

    if (!FileExists(fileName)) {
        // A missing file becomes a new empty archive, whatever the mode.
        TFileStream(fileName, TFileMode::Create);
        Stream = std::make_unique<TFileStream>(fileName, TFileMode::OpenReadWrite);
        ReadOnly = false;
        Chunks = std::make_unique<TStringList>(true);
        Mounted = true;
        Stream->SetPosition(0);
        Stream->WriteBuffer("MAD4", 4);
        Stream->WriteI32(8);
        WriteEnds();
        Status = 0;
        return;
    }

    ReadOnly = readOnly;
    Stream = std::make_unique<TFileStream>(fileName, readOnly ? TFileMode::OpenRead : TFileMode::OpenReadWrite);
    int64_t fileSize = Stream->Size();

    // The trailer tells where an archive appended to another file starts.
    int64_t start = 0;
    if (fileSize >= 12) {
        Stream->Seek(fileSize - 12, TSeekOrigin::Beginning);
        char tag[4] = {0, 0, 0, 0};
        int32_t size = 0, length = 0;
        if (Stream->Read(tag, 4) == 4 && Stream->ReadI32(size) && std::memcmp(tag, "ENDS", 4) == 0 && size == 4 &&
            Stream->ReadI32(length)) {
            // A length that cannot hold an archive or exceeds the file means
            // the archive is read from the beginning.
            if (length >= 20 && length <= fileSize) start = fileSize - length;
        }
    }
    if (start > MaxPosition) start = 0;
    Stream->Seek(start, TSeekOrigin::Beginning);
    ArchiveStart = static_cast<int32_t>(start);

    char magic[4] = {0, 0, 0, 0};
    if (Stream->Read(magic, 4) != 4 || !IsMagic(magic)) {
        LogError("Not a MAD4 file!", Tag("Mount"));
        Stream.reset();
        Status = 2;
        Mounted = false;
        return;
    }
    int32_t headerSize = 0;
    Stream->ReadI32(headerSize);  // not used

    Chunks = std::make_unique<TStringList>(true);
    int64_t position = Stream->Position();
    while (position <= fileSize - 8 && position <= MaxPosition) {
        std::unique_ptr<TMAD4ChunkData> chunk = ReadChunkData(static_cast<int32_t>(position));
        int64_t next = int64_t(chunk->Start) + 8 + chunk->Size;
        if (chunk->Size < 0 || next > fileSize || next > MaxPosition) {
            // A chunk that does not fit in the file ends the directory.
            LogWarning("Chunk at " + IntToStr(chunk->Start) +
                           " does not fit in the file (size: " + IntToStr(chunk->Size) + "); directory ends there",
                       Tag("Mount"));
            break;
        }
        std::string key = ChunkKey(chunk->Start);
        Chunks->AddObject(key, chunk.release());
        position = next;
    }
    Mounted = true;
    Status = 0;
}

std::unique_ptr<TMAD4ChunkData> TMAD4LowLevel::ReadChunkData(int32_t position) {
    auto chunk = std::make_unique<TMAD4ChunkData>();
    chunk->Start = position;
    if (!Stream) return chunk;
    Stream->Seek(position, TSeekOrigin::Beginning);
    Stream->ReadU32(chunk->FourCC);
    Stream->ReadI32(chunk->Size);
    LogDebug("Chunk found: " + FourCCToStr(chunk->FourCC) + " (start: " + IntToStr(chunk->Start) +
                 ", size: " + IntToStr(chunk->Size) + ")",
             Tag("ReadChunkData"));
    Stream->Seek(chunk->Size, TSeekOrigin::Current);
    return chunk;
}

// ------------------------------------------------------------ trailer

void TMAD4LowLevel::WriteEnds() {
    if (!Chunks) return;
    // The trailer closes the walkable chunk sequence: it is refreshed in place
    // when the directory ends with it, else written right behind the last
    // chunk. Bytes behind the trailer (left over from a shorter rewrite or
    // from a damaged file) are cut off, so the file stays walkable.
    int64_t trailerStart;
    int32_t n = ChunkCount();
    TMAD4ChunkData* last = n > 0 ? GetChunk(n - 1) : nullptr;
    if (last && last->FourCC == FourCC_ENDS && last->Size == 4) {
        trailerStart = last->Start;
    } else {
        trailerStart = DirectoryEnd();
        AddEntry(FourCC_ENDS, 4, static_cast<int32_t>(trailerStart));
    }
    int64_t archiveEnd = trailerStart + 12;
    int32_t length = static_cast<int32_t>(archiveEnd - ArchiveStart);
    uint8_t trailer[12];
    std::memcpy(trailer, "ENDS", 4);
    for (int i = 0; i < 4; ++i) {
        trailer[4 + i] = static_cast<uint8_t>(4u >> (8 * i));
        trailer[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
    }
    WriteAt(trailerStart, trailer, 12);
    if (!ReadOnly && Stream && Stream->Size() > archiveEnd) Stream->SetSize(archiveEnd);
    WriteI32At(int64_t(ArchiveStart) + 4, length - 8);
}

// ------------------------------------------------------------ adding

int32_t TMAD4LowLevel::Add(uint32_t fourCC, TStream& source) {
    std::string hex = IntToHex(fourCC, 8);
    LogDebug(hex, Tag("Add"));
    if (fourCC == FourCC_NULL || fourCC == FourCC_ENDS) {
        LogError("Invalid FourCC! (" + hex + ")", Tag("Add"));
        return -1;
    }
    if (!Mounted || !Chunks) return -1;
    source.SetPosition(0);
    int64_t n = source.Size();
    if (n > MaxPosition - 8 || DirectoryEnd() + 8 + n > MaxPosition) {
        LogError("Chunk too large (" + IntToStr(n) + " bytes)", Tag("Add"));
        return -1;
    }
    auto writeBody = [&](int64_t at) {
        if (ReadOnly || !Stream) return;
        Stream->Seek(at, TSeekOrigin::Beginning);
        source.SetPosition(0);
        if (Stream->CopyFrom(source, n) != n && n > 0) throw EWriteError("Stream write error");
    };
    auto writeHeader = [&](int64_t at, int32_t size) {
        uint8_t header[8];
        for (int i = 0; i < 4; ++i) {
            header[i] = static_cast<uint8_t>(fourCC >> (8 * i));
            header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
        }
        WriteAt(at, header, 8);
    };

    // Exact fit: a free chunk of the same size is reused in place.
    for (int32_t i = 0; i < ChunkCount(); ++i) {
        TMAD4ChunkData* c = GetChunk(i);
        if (c->FourCC == FourCC_NULL && c->Size == n) {
            writeHeader(c->Start, c->Size);
            writeBody(int64_t(c->Start) + 8);
            c->FourCC = fourCC;
            LogDebug("  Replace whole NULL (Start=" + IntToStr(c->Start) + ", Size=" + IntToStr(c->Size) + ")",
                     Tag("Add"));
            return c->Start;
        }
    }

    // Split: a free chunk with room for the new chunk and another header.
    for (int32_t i = 0; i < ChunkCount(); ++i) {
        TMAD4ChunkData* c = GetChunk(i);
        if (c->FourCC == FourCC_NULL && int64_t(c->Size) >= n + 8) {
            int32_t start = c->Start;
            writeHeader(start, static_cast<int32_t>(n));
            writeBody(int64_t(start) + 8);
            c->Start = static_cast<int32_t>(start + 8 + n);
            c->Size = static_cast<int32_t>(c->Size - n - 8);
            WriteNull(c->Start, c->Size);
            Chunks->SetString(i, ChunkKey(c->Start));
            auto* entry = new TMAD4ChunkData;
            entry->FourCC = fourCC;
            entry->Size = static_cast<int32_t>(n);
            entry->Start = start;
            Chunks->Insert(i, ChunkKey(start), entry);
            LogDebug("  Overwrite partial NULL (Start=" + IntToStr(start) + ", Size=" + IntToStr(n) + ")", Tag("Add"));
            return start;
        }
    }

    // Append: the new chunk replaces the run of free chunks and trailer that
    // ends the archive.
    int32_t lastData = -1;
    for (int32_t i = ChunkCount() - 1; i >= 0; --i) {
        uint32_t f = GetChunk(i)->FourCC;
        if (f != FourCC_NULL && f != FourCC_ENDS) {
            lastData = i;
            break;
        }
    }
    int64_t start = lastData + 1 < ChunkCount() ? int64_t(GetChunk(lastData + 1)->Start) : DirectoryEnd();
    while (ChunkCount() > lastData + 1) Chunks->Delete(ChunkCount() - 1);
    writeHeader(start, static_cast<int32_t>(n));
    writeBody(start + 8);
    AddEntry(fourCC, static_cast<int32_t>(n), static_cast<int32_t>(start));
    LogDebug("  Put at the end (Start=" + IntToStr(start) + ", Size=" + IntToStr(n) + ")", Tag("Add"));
    LogDebug(
        "Start=" + IntToStr(start) + ", Size=" + IntToStr(n) + ", Streamsize=" + IntToStr(Stream ? Stream->Size() : 0),
        Tag("Add"));
    WriteEnds();
    return static_cast<int32_t>(start);
}

int32_t TMAD4LowLevel::Add(uint32_t fourCC, const void* /*buffer*/, int32_t /*size*/) {
    std::string hex = IntToHex(fourCC, 8);
    LogDebug(hex, Tag("Add"));
    if (fourCC == FourCC_NULL || fourCC == FourCC_ENDS) {
        LogError("Invalid FourCC! (" + hex + ")", Tag("Add"));
        return -1;
    }
    LogWarning("Add untyped data currently only supported with WriteOnly archives!", Tag("Add"));
    return -1;
}

// ------------------------------------------------------------ free space

void TMAD4LowLevel::WriteNull(int32_t start, int32_t size) {
    LogDebug("Start: " + IntToStr(start) + ", Size: " + IntToStr(size), Tag("WriteNull"));
    if (ReadOnly || !Stream || size < 0) return;
    uint8_t header[8];
    std::memcpy(header, "NULL", 4);
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
    WriteAt(start, header, 8);
    WriteZeros(size);
}

void TMAD4LowLevel::DeleteChunk(int32_t start) {
    int32_t index = IndexOfChunk(start);
    if (index < 0) return;
    TMAD4ChunkData* c = GetChunk(index);
    c->FourCC = FourCC_NULL;
    WriteNull(c->Start, c->Size);
}

void TMAD4LowLevel::CombineNulls() {
    LogDebug("Before combining NULLs", Tag("CombineNulls"));
    for (int32_t i = ChunkCount() - 2; i >= 0; --i) {
        TMAD4ChunkData* a = GetChunk(i);
        TMAD4ChunkData* b = GetChunk(i + 1);
        if (a->FourCC != FourCC_NULL || b->FourCC != FourCC_NULL) continue;
        int64_t merged = int64_t(a->Size) + b->Size + 8;
        if (merged > MaxPosition) continue;
        a->Size = static_cast<int32_t>(merged);
        WriteI32At(int64_t(a->Start) + 4, a->Size);
        static const uint8_t zeros[8] = {};
        WriteAt(b->Start, zeros, 8);
        Chunks->Delete(i + 1);
    }
    LogDebug("After combining NULLs", Tag("CombineNulls"));
}

// ------------------------------------------------------------ lookups

std::unique_ptr<TStream> TMAD4LowLevel::OpenChunk(int32_t start, int32_t& size) {
    int32_t index = IndexOfChunk(start);
    if (index < 0) return nullptr;
    TMAD4ChunkData* c = GetChunk(index);
    auto stream = std::make_unique<TFileStream>(FileName, TFileMode::OpenRead);
    stream->Seek(int64_t(c->Start) + 8, TSeekOrigin::Beginning);
    size = c->Size;
    return stream;
}

int32_t TMAD4LowLevel::IndexOfChunk(int32_t start) const {
    for (int32_t i = 0; i < ChunkCount(); ++i)
        if (GetChunk(i)->Start == start) return i;
    return -1;
}

TMAD4ChunkData* TMAD4LowLevel::GetChunk(int32_t index) const {
    if (!Chunks || index < 0 || index >= Chunks->Count()) return nullptr;
    return static_cast<TMAD4ChunkData*>(Chunks->Objects(index));
}

// ------------------------------------------------------------ unmount

void TMAD4LowLevel::Unmount() {
    if (!Mounted) return;
    WriteEnds();
    Mounted = false;
    Status = -1;
    CombineNulls();
    if (Chunks) {
        for (int32_t i = Chunks->Count() - 1; i >= 0; --i) Chunks->Delete(i);
        Chunks.reset();
    }
    Stream.reset();
}
