// MAD4 archives: the fuzzer's bytes are an archive file. It is mounted
// through the volume manager as the game mounts its data, and every entry is
// opened; then it is mounted for writing as the progress store does, one
// entry is replaced and read back, and the archive is mounted again: every
// other file reads as before. A damaged archive must refuse the write and
// keep every byte.
#include <algorithm>
#include "FuzzSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include <map>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
                    "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit"});
    return 0;
}

namespace {
// Opens every entry of the archive, by name and through the chunk layer.
void ReadAll(TMAD4MidLevel& archive) {
    for (int32_t i = 0; i < archive.FileCount(); ++i) {
        TMAD4FileData* file = archive.GetFile(i);
        if (!file) std::abort();
        try {
            auto data = archive.Open(file->Name);
            if (data && data->Position() != 0) std::abort();
        } catch (const EZlibError&) {
            // A packed entry whose data is corrupt.
        }
    }
    for (int32_t i = 0; i < archive.ChunkCount(); ++i) {
        TMAD4ChunkData* chunk = archive.GetChunk(i);
        int32_t size = -1;
        auto body = archive.OpenChunk(chunk->Start, size);
        if (!body || size != chunk->Size) std::abort();
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (size > 0 && body->Read(bytes.data(), size) != size) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& name = FuzzFileName(".data");
    WriteFuzzFile(name, data, size);

    // Read-only, through the volume manager.
    const std::string entry = "Quillmoor.vmu";
    std::map<std::string, std::string> files;  // the first file of each other name
    VolumeManager->Mount(name, 100, true);
    if (TMAD4MidLevel* volume = VolumeManager->GetVolume(name)) {
        ReadAll(*volume);
        for (int32_t i = 0; i < volume->FileCount(); ++i) {
            const TMAD4FileData* file = volume->GetFile(i);
            const std::string key = UpperCase(file->Name);
            if (key == UpperCase(entry) || files.count(key)) continue;
            try {
                auto bytes = volume->Open(file->Name);
                // Links are left out: one may point at the replaced file.
                if (bytes && volume->IndexOf(file->Name) == i && file->LinkTarget == 0) files[key] = bytes->AsString();
            } catch (const EZlibError&) {
            }
        }
        for (int32_t i = 0; i < volume->FileCount(); ++i) {
            try {
                VolumeManager->Open(volume->GetFile(i)->Name);
            } catch (const EZlibError&) {
            }
        }
        VolumeManager->Unmount(name);
    }

    // Read-write: replace one entry, read it back, mount again.
    const std::string payload = "level=7";
    {
        TMAD4MidLevel archive;
        archive.Mount(name, false);
        if (archive.Status != 0) return 0;
        TMemoryStream source(payload);
        if (archive.Damaged) {
            if (archive.Add(entry, source, 1) != -1) std::abort();
            archive.Unmount();
            TMemoryStream after;
            after.LoadFromFile(name);
            const auto& kept = after.Bytes();
            if (kept.size() != size || !std::equal(kept.begin(), kept.end(), data)) std::abort();
            return 0;
        }
        if (archive.Add(entry, source, 1) < 0) std::abort();
        auto back = archive.Open(entry);
        if (!back || back->AsString() != payload) std::abort();
        ReadAll(archive);
        archive.Unmount();
    }
    TMAD4MidLevel again;
    again.Mount(name, true);
    if (again.Status != 0) std::abort();
    auto back = again.Open(entry);
    if (!back || back->AsString() != payload) std::abort();
    ReadAll(again);
    for (const auto& [key, bytes] : files) {
        auto now = again.Open(key);
        if (!now || now->AsString() != bytes) std::abort();
    }
    return 0;
}
