#include "storage/MAD4LowLevelUnit.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/FileLayer.h"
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
//
// Every change reaches the file in an order that keeps it readable at each
// step: data goes into space that no entry covers first, and one small
// header write (a FourCC or a size) makes it part of the archive. A program
// stopped at any point leaves either the old or the new archive.

namespace {

// Runs one write step; a failure stops all further writes.
template <typename F>
void Guarded(TMAD4LowLevel& archive, F step) {
    try {
        step();
    } catch (const std::exception& e) {
        archive.WriteFailed = true;
        ::LogError(std::string(e.what()) + "; nothing more is written to " + archive.FileName +
                     " until it is mounted again",
                 Tag("Write"));
        throw;
    }
}

void PutI32(uint8_t* at, int64_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void TMAD4LowLevel::WriteAt(int64_t position, const void* data, int64_t count) {
    if (!Writable()) return;
    Guarded(*this, [&] {
        Stream->Seek(position, TSeekOrigin::Beginning);
        Stream->WriteBuffer(data, count);
    });
}

void TMAD4LowLevel::WriteI32At(int64_t position, int32_t value) {
    uint8_t b[4];
    PutI32(b, value);
    WriteAt(position, b, 4);
}

void TMAD4LowLevel::WriteZeros(int64_t count) {
    if (!Writable() || count <= 0) return;
    std::vector<uint8_t> local;
    const uint8_t* zeros = ZeroBlock.get();
    if (!zeros) {
        local.assign(ZeroBlockSize, 0);
        zeros = local.data();
    }
    Guarded(*this, [&] {
        for (int64_t i = 0; i < count / ZeroBlockSize; ++i) Stream->WriteBuffer(zeros, ZeroBlockSize);
        Stream->WriteBuffer(zeros, count % ZeroBlockSize);
    });
}

void TMAD4LowLevel::WriteChunkHeader(int64_t position, uint32_t fourCC, int64_t size) {
    uint8_t header[8];
    PutI32(header, static_cast<int32_t>(fourCC));
    PutI32(header + 4, size);
    WriteAt(position, header, 8);
}

void TMAD4LowLevel::WriteTrailer(int64_t position) {
    uint8_t trailer[12];
    std::memcpy(trailer, "ENDS", 4);
    PutI32(trailer + 4, 4);
    PutI32(trailer + 8, position + 12 - ArchiveStart);
    WriteAt(position, trailer, 12);
}

void TMAD4LowLevel::CopyAt(int64_t position, TStream& source, int64_t count) {
    if (!Writable() || count <= 0) return;
    Guarded(*this, [&] {
        Stream->Seek(position, TSeekOrigin::Beginning);
        source.SetPosition(0);
        if (Stream->CopyFrom(source, count) != count) throw EWriteError("Stream write error");
    });
}

void TMAD4LowLevel::Truncate(int64_t size) {
    if (!Writable()) return;
    Guarded(*this, [&] { Stream->SetSize(size); });
}

void TMAD4LowLevel::Sync() {
    if (!Writable()) return;
    Guarded(*this, [&] { Stream->Flush(); });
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

namespace {

// The empty archive: magic, header size 12, the trailer.
std::string EmptyArchive() {
    std::string bytes = "MAD4";
    uint8_t b[4];
    PutI32(b, 12);
    bytes.append(reinterpret_cast<const char*>(b), 4);
    bytes += "ENDS";
    PutI32(b, 4);
    bytes.append(reinterpret_cast<const char*>(b), 4);
    PutI32(b, 20);
    bytes.append(reinterpret_cast<const char*>(b), 4);
    return bytes;
}

// Makes the file an empty archive in one step: the archive is written to a
// second file beside it, put on the disk and renamed over the name. A
// failure leaves the name as it was; the error is raised.
void CreateEmptyArchive(const std::string& fileName) {
    std::string temporary = fileName + ".new";
    try {
        std::unique_ptr<TStream> s = FileLayer().Open(temporary, TFileMode::Create);
        std::string bytes = EmptyArchive();
        s->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        s->Flush();
        s.reset();
        FileLayer().Rename(temporary, fileName);
    } catch (...) {
        FileLayer().Remove(temporary);
        throw;
    }
}

}  // namespace

void TMAD4LowLevel::Mount(const std::string& fileName, bool readOnly) {
    if (Mounted) Unmount();
    Mounted = false;
    Damaged = false;
    DamageStart = 0;
    WriteFailed = false;
    LogDebug("Mounting file: " + fileName, Tag("Mount"));
    LogDebug(readOnly ? "Mode: Read-only" : "Mode: Read/Write", Tag("Mount"));
    FileName = fileName;
    ArchiveStart = 0;

    bool missing = !FileExists(fileName);
    if (missing) {
        // A missing file becomes a new empty archive, whatever the mode.
        CreateEmptyArchive(fileName);
        Stream = FileLayer().Open(fileName, TFileMode::OpenReadWrite);
        ReadOnly = false;
        Chunks = std::make_unique<TStringList>(true);
        AddEntry(FourCC_ENDS, 4, 8);
    } else {
        ReadOnly = readOnly;
        Stream = FileLayer().Open(fileName, readOnly ? TFileMode::OpenRead : TFileMode::OpenReadWrite);
        if (!ReadArchive()) return;
    }
    if (!ReadOnly && !Stream->Lock()) {
        // Two writers would each keep their own directory and overwrite the
        // other's chunks: the second one reads only.
        LogWarning(fileName + " is in use by another program: mounted read-only, nothing is written to it",
                   Tag("Mount"));
        ReadOnly = true;
    }
    Mounted = true;
    Status = 0;
}

bool TMAD4LowLevel::ReadArchive() {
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
        return false;
    }
    int32_t headerSize = 0;
    Stream->ReadI32(headerSize);  // not used

    Chunks = std::make_unique<TStringList>(true);
    int64_t position = Stream->Position();
    std::string damage;
    while (position < fileSize) {
        if (position > fileSize - 8 || position > MaxPosition) {
            damage = "the last " + IntToStr(fileSize - position) + " bytes do not form a chunk";
            break;
        }
        std::unique_ptr<TMAD4ChunkData> chunk = ReadChunkData(static_cast<int32_t>(position));
        int64_t next = int64_t(chunk->Start) + 8 + chunk->Size;
        if (chunk->Size < 0 || next > fileSize || next > MaxPosition) {
            damage = "the chunk at " + IntToStr(chunk->Start) + " does not fit in the file (size: " +
                     IntToStr(chunk->Size) + ")";
            break;
        }
        std::string key = ChunkKey(chunk->Start);
        Chunks->AddObject(key, chunk.release());
        position = next;
    }
    if (!damage.empty()) {
        // The directory ends at the damage; nothing is ever written, so the
        // bytes from there on (later chunks among them) stay as they are.
        Damaged = true;
        DamageStart = static_cast<int32_t>(std::min<int64_t>(position, MaxPosition));
        LogWarning("Damaged archive " + FileName + ": " + damage + "; the directory ends at " +
                       IntToStr(DamageStart) + ", the " + IntToStr(fileSize - DamageStart) +
                       " bytes from there on are kept unchanged and the archive is not written",
                   Tag("Mount"));
    }
    return true;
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
    if (!Chunks || Damaged) return;
    // The trailer closes the chunk sequence, which runs to the end of the
    // file: it is refreshed in place when the directory ends with it, else
    // written right behind the last chunk.
    int64_t trailerStart;
    int32_t n = ChunkCount();
    TMAD4ChunkData* last = n > 0 ? GetChunk(n - 1) : nullptr;
    if (last && last->FourCC == FourCC_ENDS && last->Size == 4) {
        trailerStart = last->Start;
    } else {
        trailerStart = DirectoryEnd();
        AddEntry(FourCC_ENDS, 4, static_cast<int32_t>(trailerStart));
    }
    int64_t length = trailerStart + 12 - ArchiveStart;
    WriteTrailer(trailerStart);
    WriteI32At(int64_t(ArchiveStart) + 4, static_cast<int32_t>(length - 8));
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
    if (Damaged) {
        LogError("Damaged archive " + FileName + ": nothing is written", Tag("Add"));
        return -1;
    }
    if (WriteFailed) {
        LogError("An earlier write to " + FileName + " failed: nothing is written", Tag("Add"));
        return -1;
    }
    source.SetPosition(0);
    int64_t n = source.Size();
    if (n > MaxPosition - 8 || DirectoryEnd() + 8 + n + 20 > MaxPosition) {
        LogError("Chunk too large (" + IntToStr(n) + " bytes)", Tag("Add"));
        return -1;
    }

    // Exact fit: a free chunk of the same size is reused in place. The body
    // goes in first; the FourCC makes it a chunk.
    for (int32_t i = 0; i < ChunkCount(); ++i) {
        TMAD4ChunkData* c = GetChunk(i);
        if (c->FourCC == FourCC_NULL && c->Size == n) {
            CopyAt(int64_t(c->Start) + 8, source, n);
            Sync();
            WriteChunkHeader(c->Start, fourCC, c->Size);
            c->FourCC = fourCC;
            LogDebug("  Replace whole NULL (Start=" + IntToStr(c->Start) + ", Size=" + IntToStr(c->Size) + ")",
                     Tag("Add"));
            return c->Start;
        }
    }

    // Split: a free chunk with room for the new chunk and another header.
    // The body and the smaller free chunk behind it are written inside the
    // free chunk; its header, rewritten last, makes them the new chunks.
    for (int32_t i = 0; i < ChunkCount(); ++i) {
        TMAD4ChunkData* c = GetChunk(i);
        if (c->FourCC == FourCC_NULL && int64_t(c->Size) >= n + 8) {
            int32_t start = c->Start;
            int32_t restStart = static_cast<int32_t>(start + 8 + n);
            int32_t restSize = static_cast<int32_t>(c->Size - n - 8);
            CopyAt(int64_t(start) + 8, source, n);
            WriteNull(restStart, restSize);
            Sync();
            WriteChunkHeader(start, fourCC, n);
            c->Start = restStart;
            c->Size = restSize;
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
    int64_t end = DirectoryEnd();
    AppendChunk(fourCC, source, start, n);
    while (ChunkCount() > lastData + 1) Chunks->Delete(ChunkCount() - 1);
    AddEntry(fourCC, static_cast<int32_t>(n), static_cast<int32_t>(start));
    LogDebug("  Put at the end (Start=" + IntToStr(start) + ", Size=" + IntToStr(n) + ")", Tag("Add"));
    // The file's size once the chunk is written, before the trailer follows.
    LogDebug("Start=" + IntToStr(start) + ", Size=" + IntToStr(n) +
                 ", Streamsize=" + IntToStr(std::max(end, start + 8 + n)),
             Tag("Add"));
    WriteEnds();
    return static_cast<int32_t>(start);
}

void TMAD4LowLevel::AppendChunk(uint32_t fourCC, TStream& source, int64_t start, int64_t n) {
    if (!Writable()) return;
    // The run [start, end) of free chunks and trailer ends the file; the new
    // chunk ends at q, its trailer behind it. Each step leaves chunks that
    // run from the header to the end of the file and hold the old entries.
    int64_t end = DirectoryEnd();
    int64_t q = start + 8 + n;
    auto writeFree = [&](int64_t at, int64_t size, bool trailerBehind) {
        // One write: a free chunk with a zero body, and the trailer after it.
        std::vector<uint8_t> bytes(static_cast<size_t>(8 + size + (trailerBehind ? 12 : 0)), 0);
        std::memcpy(bytes.data(), "NULL", 4);
        PutI32(bytes.data() + 4, size);
        if (trailerBehind) {
            uint8_t* t = bytes.data() + 8 + size;
            std::memcpy(t, "ENDS", 4);
            PutI32(t + 4, 4);
            PutI32(t + 8, at + 8 + size + 12 - ArchiveStart);
        }
        WriteAt(at, bytes.data(), static_cast<int64_t>(bytes.size()));
    };
    // 1. One free chunk over the whole run.
    if (start < end) WriteChunkHeader(start, FourCC_NULL, end - start - 8);
    int64_t d = end - q;
    if (d != 0 && d > -8 && d < 20) {
        // 2. The chunk would end too close to the end of the file for a
        // trailer and a free chunk behind it: the free chunk grows first.
        int64_t grow = std::max<int64_t>(0, 12 - d);
        writeFree(end, grow, false);
        end += 8 + grow;
        WriteChunkHeader(start, FourCC_NULL, end - start - 8);
        d = end - q;
    }
    if (d == 0) {
        // 3a. The chunk fills the free chunk: the trailer follows.
        WriteTrailer(end);
    } else if (d < 0) {
        // 3b. The file grows: a free chunk up to q and the trailer behind
        // it, then the first free chunk shrinks to end at q.
        writeFree(end, q - end - 8, true);
        if (start < end) WriteChunkHeader(start, FourCC_NULL, n);
    } else {
        // 3c. Room to spare: the trailer at q and a free chunk over the rest,
        // inside the free chunk, then the free chunk shrinks to end at q.
        uint8_t tail[20];
        std::memcpy(tail, "ENDS", 4);
        PutI32(tail + 4, 4);
        PutI32(tail + 8, q + 12 - ArchiveStart);
        std::memcpy(tail + 12, "NULL", 4);
        PutI32(tail + 16, d - 20);
        WriteAt(q, tail, 20);
        WriteChunkHeader(start, FourCC_NULL, n);
    }
    // 4. The body inside the free chunk, then its FourCC makes it the chunk.
    CopyAt(start + 8, source, n);
    Sync();
    WriteChunkHeader(start, fourCC, n);
    // 5. Whatever lies behind the trailer goes.
    if (Writable() && Stream->Size() > q + 12) Truncate(q + 12);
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
    if (!Writable() || size < 0) return;
    // The header first: from then on the body is free space.
    WriteChunkHeader(start, FourCC_NULL, size);
    WriteZeros(size);
}

void TMAD4LowLevel::DeleteChunk(int32_t start) {
    if (Damaged) return;
    int32_t index = IndexOfChunk(start);
    if (index < 0) return;
    TMAD4ChunkData* c = GetChunk(index);
    c->FourCC = FourCC_NULL;
    WriteNull(c->Start, c->Size);
}

void TMAD4LowLevel::CombineNulls() {
    LogDebug("Before combining NULLs", Tag("CombineNulls"));
    for (int32_t i = ChunkCount() - 2; i >= 0 && !Damaged; --i) {
        TMAD4ChunkData* a = GetChunk(i);
        TMAD4ChunkData* b = GetChunk(i + 1);
        if (a->FourCC != FourCC_NULL || b->FourCC != FourCC_NULL) continue;
        int64_t merged = int64_t(a->Size) + b->Size + 8;
        if (merged > MaxPosition) continue;
        // The larger size takes the second chunk in; then its header is
        // cleared, so that the merged body is all zeros.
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
    // The directory is in file order, so the starts rise: a binary search.
    int32_t low = 0, high = ChunkCount() - 1;
    while (low <= high) {
        int32_t mid = low + (high - low) / 2;
        int32_t at = GetChunk(mid)->Start;
        if (at == start) return mid;
        if (at < start)
            low = mid + 1;
        else
            high = mid - 1;
    }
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
    // What was written is on the disk before the file is closed.
    Sync();
    if (Chunks) {
        for (int32_t i = Chunks->Count() - 1; i >= 0; --i) Chunks->Delete(i);
        Chunks.reset();
    }
    Stream.reset();
}
