/*
 * Builds a file table over the chunks of a low-level archive and reads and writes named files
 * through it. Mount walks the directory once and turns each COMP, RAWD, LINK or FVER chunk into a
 * TMAD4FileData held in Files, which is keyed by name and may hold the same name more than once.
 * Open copies a file's bytes out of the archive's stream and unpacks COMP data with the compressor
 * service. Add packs the source, writes it as a new chunk and only then frees older entries of the
 * same name. Files lives only between Mount and Unmount.
 */
#include "storage/MAD4MidLevelUnit.h"

#include "compression/CompressorUnit.h"
#include "core/Logger.h"
#include "core/SysUtils.h"

const TUnitInfo MAD4MidLevelUnitInfo = {"MAD4MidLevelUnit", "1.10a", nullptr, nullptr};

namespace {

std::string Tag(const char* operation) { return std::string("MAD4MidLevelUnit, TMAD4MidLevel.") + operation; }

// Reads a length byte and that many bytes, never past limit (an absolute
// stream position). False when the string does not fit.
bool ReadShortString(TStream& s, int64_t limit, std::string& text) {
    text.clear();
    uint8_t length = 0;
    // A limit of 10 with the stream at 8 and a length byte of 5 fails here: 9 + 5 exceeds 10.
    if (s.Position() + 1 > limit || !s.ReadU8(length)) return false;
    if (s.Position() + length > limit) return false;
    text.resize(length);
    return length == 0 || s.Read(text.data(), length) == length;
}

}  // namespace

// Compressed size in hundredths of a percent, so 10000 means no gain. An empty source also gives
// 10000.
int32_t TMAD4MidLevel::Ratio(int64_t dataSize, int64_t sourceSize) {
    if (sourceSize <= 0) return 10000;
    // round(dataSize * 10000 / sourceSize), halves to the even neighbour.
    int64_t numerator = dataSize * 10000;
    int64_t q = numerator / sourceSize, r = numerator % sourceSize;
    // Ties round to even. Data 1 of 20000 gives q 0 with 2r equal to 20000, so it stays 0. Data 3
    // of 20000 gives q 1, an odd tie, so it becomes 2. Data 1 of 3 gives 3333.
    if (2 * r > sourceSize || (2 * r == sourceSize && (q & 1))) ++q;
    return static_cast<int32_t>(q);
}

TMAD4MidLevel::TMAD4MidLevel() { CompressionLevel = 1; }

TMAD4MidLevel::~TMAD4MidLevel() {
    try {
        // Any error is logged rather than raised, since a destructor must not throw.
        Unmount();
    } catch (const std::exception& e) {
        LogError(e.what(), Tag("Unmount"));
    }
}

void TMAD4MidLevel::Mount(const std::string& fileName, bool readOnly) {
    if (Mounted) Unmount();
    Version1.clear();
    Version2.clear();
    TMAD4LowLevel::Mount(fileName, readOnly);
    if (!Mounted) return;
    // The low-level mount leaves the stream and directory set. Chunks of other types are not files
    // and are passed over.
    Files = std::make_unique<TStringList>(true);
    for (int32_t i = 0; i < ChunkCount(); ++i) {
        const TMAD4ChunkData* chunk = GetChunk(i);
        uint32_t type = chunk->FourCC;
        if (type != FourCC_COMP && type != FourCC_RAWD && type != FourCC_LINK && type != FourCC_FVER) continue;
        // Each chunk is read through the archive's own stream: one file
        // handle however many chunks there are.
        if (!Stream) break;
        TStream* body = Stream.get();
        body->Seek(int64_t(chunk->Start) + 8, TSeekOrigin::Beginning);
        int64_t end = int64_t(chunk->Start) + 8 + chunk->Size;
        auto entry = std::make_unique<TMAD4FileData>();
        entry->ChunkStart = chunk->Start;
        bool ok;
        if (type == FourCC_FVER) {
            std::string v1, v2;
            ok = ReadShortString(*body, end, v1) && ReadShortString(*body, end, v2);
            if (ok) {
                // The version chunk is listed under the fixed name "*V". Its size counts both
                // strings and their two length bytes.
                entry->Name = "*V";
                entry->DataStart = chunk->Start;
                entry->DataSize = static_cast<int32_t>(v1.size() + v2.size() + 2);
                Version1 = v1;
                Version2 = v2;
            }
        } else {
            ok = ReadShortString(*body, end, entry->Name);
            if (ok) {
                entry->DataStart = static_cast<int32_t>(body->Position());
                entry->DataSize = static_cast<int32_t>(end - entry->DataStart);
            }
            if (ok && type == FourCC_LINK) {
                // A link's data begins with a 32-bit offset counted from the archive start. The
                // unsigned sum wraps instead of overflowing. A nonzero LinkTarget is what marks
                // the entry as a link in OpenFile.
                int32_t offset = 0;
                ok = entry->DataSize >= 4 && body->ReadI32(offset);
                entry->LinkTarget = static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(ArchiveStart));
            }
        }
        if (!ok) {
            LogWarning("Damaged " + FourCCToStr(type) + " chunk at " + IntToStr(chunk->Start) + " skipped",
                       Tag("Mount"));
            continue;
        }
        std::string name = entry->Name;
        Files->AddObject(name, entry.release());
    }
    Mounted = true;
    Status = 0;
}

void TMAD4MidLevel::Unmount() {
    // The file table goes first; the base Unmount then writes the trailer and closes the stream.
    Files.reset();
    TMAD4LowLevel::Unmount();
}

// Linear and case-insensitive. With duplicate names, the earliest entry in the table wins.
int32_t TMAD4MidLevel::IndexOf(const std::string& name) const {
    for (int32_t i = 0; i < FileCount(); ++i)
        if (SameText(GetFile(i)->Name, name)) return i;
    return -1;
}

TMAD4FileData* TMAD4MidLevel::GetFile(int32_t index) const {
    if (!Files || index < 0 || index >= Files->Count()) return nullptr;
    return static_cast<TMAD4FileData*>(Files->Objects(index));
}

int32_t TMAD4MidLevel::IndexOfFileChunk(int32_t chunkStart) const {
    for (int32_t i = 0; i < FileCount(); ++i)
        if (GetFile(i)->ChunkStart == chunkStart) return i;
    return -1;
}

std::unique_ptr<TMemoryStream> TMAD4MidLevel::Open(const std::string& name) { return OpenFile(IndexOf(name)); }

std::unique_ptr<TMemoryStream> TMAD4MidLevel::OpenFile(int32_t index) {
    TMAD4FileData* entry = GetFile(index);
    if (!entry) return nullptr;
    // A link to another link fails: the target's chunk is LINK, which the type check below
    // refuses.
    if (entry->LinkTarget != 0) {
        // Links are followed one level only.
        entry = GetFile(IndexOfFileChunk(entry->LinkTarget));
        if (!entry) return nullptr;
    }
    const TMAD4ChunkData* chunk = GetChunk(IndexOfChunk(entry->ChunkStart));
    if (!chunk || !Stream) return nullptr;
    if (chunk->FourCC != FourCC_COMP && chunk->FourCC != FourCC_RAWD) return nullptr;
    // The entry lies inside its chunk, and the chunk inside the file.
    int64_t size = entry->DataSize;
    // Start 100 and size 20 give a chunk ending at 128. Data at 110 fits only if its size is at
    // most 18.
    if (size < 0 || int64_t(entry->DataStart) + size > int64_t(chunk->Start) + 8 + chunk->Size) return nullptr;
    auto data = std::make_unique<TMemoryStream>();
    Stream->Seek(entry->DataStart, TSeekOrigin::Beginning);
    if (size > 0) data->CopyFrom(*Stream, size);
    data->SetPosition(0);
    if (chunk->FourCC == FourCC_RAWD) return data;
    if (!Compressor) return nullptr;
    // The whole stored body is unpacked in memory, and the result is rewound for the caller.
    std::unique_ptr<TMemoryStream> unpacked = StartedService(Compressor, "CompressorUnit").Decompress(*data);
    unpacked->SetPosition(0);
    return unpacked;
}

bool TMAD4MidLevel::Delete(const std::string& name, bool inner) {
    LogDebug(std::string(inner ? "DELETE (inner) " : "DELETE ") + "\"" + name + "\"", Tag("Delete"));
    // The inner flag changes only the log line.
    return RemoveEntries(name, -1);
}

bool TMAD4MidLevel::RemoveEntries(const std::string& name, int32_t keepChunk) {
    if (Damaged) {
        LogError("Damaged archive " + FileName + ": nothing is deleted",
                 std::string("MAD4MidLevelUnit, TMAD4MidLevel.Delete"));
        return false;
    }
    // Every entry of the name goes: a replacement stopped between writing
    // the new file and freeing the old one leaves two.
    bool found = false, removed = false;
    for (int32_t i = 0; i < FileCount();) {
        TMAD4FileData* entry = GetFile(i);
        // A keepChunk of -1 matches no chunk, so every entry of the name goes.
        if (!SameText(entry->Name, name) || entry->ChunkStart == keepChunk) {
            ++i;
            continue;
        }
        found = true;
        // An entry whose chunk is no longer in the directory counts as found but stays. The result
        // is true only when something was freed.
        if (IndexOfChunk(entry->ChunkStart) < 0) {
            ++i;
            continue;
        }
        DeleteChunk(entry->ChunkStart);
        Files->Delete(i);
        removed = true;
    }
    if (!found) LogDebug("  Not found!", Tag("Delete"));
    return removed;
}

int32_t TMAD4MidLevel::Add(const std::string& name, TStream& source, int32_t method) {
    int64_t sourceSize = source.Size();
    LogDebug("ADD " + name + " (Size=" + IntToStr(sourceSize) + ")", Tag("Add"));
    if (name.size() > MaxNameLength) {
        LogError("Name longer than 255 bytes refused: " + name, Tag("Add"));
        return -1;
    }
    if (!Mounted || !Files) return -1;
    if (!Compressor) {
        LogError("No compressor", Tag("Add"));
        return -1;
    }

    // The caller's position is restored after packing.
    int64_t position = source.Position();
    TCompressor& compressor = StartedService(Compressor, "CompressorUnit");
    std::unique_ptr<TMemoryStream> packed = compressor.Compress(source, CompressionLevel, method);
    LastMethod = compressor.LastMethod;
    LastMethodName = compressor.MethodName;

    TMemoryStream body;
    // The chunk body is a length byte, the name, then the data. Mount's ReadShortString reads it
    // back in that form.
    body.WriteU8(static_cast<uint8_t>(name.size()));
    body.WriteString(name);
    uint32_t fourCC;
    int64_t dataSize;
    // A packed stream of 105 bytes stored raw gives 100 data bytes.
    if (LastMethod == 0) {
        // Stored data keeps no packing header.
        packed->SetPosition(5);
        dataSize = packed->Size() - 5;
        fourCC = FourCC_RAWD;
    } else {
        packed->SetPosition(0);
        dataSize = packed->Size();
        fourCC = FourCC_COMP;
    }
    if (dataSize > 0) body.CopyFrom(*packed, dataSize);
    packed.reset();
    source.SetPosition(position);

    int32_t ratio = Ratio(dataSize, sourceSize);

    // The new file is written before the old one is freed, so that the old
    // one stays readable until the new one is safely in the archive.
    int32_t start = TMAD4LowLevel::Add(fourCC, body);
    if (start < 0) return -1;
    LogDebug("DELETE (inner) \"" + name + "\"", Tag("Delete"));
    // The new chunk is kept by its start, so only older copies are freed.
    RemoveEntries(name, start);
    auto* entry = new TMAD4FileData;
    entry->Name = name;
    entry->ChunkStart = start;
    // The data begins after the chunk header and the name. Start 20 with "a.txt" gives 20 + 8 + 6
    // = 34.
    entry->DataStart = static_cast<int32_t>(start + 8 + name.size() + 1);
    entry->DataSize = static_cast<int32_t>(dataSize);
    entry->LinkTarget = 0;
    Files->AddObject(name, entry);
    // A successful add returns the ratio, not the chunk start; -1 means nothing was written.
    return ratio;
}
