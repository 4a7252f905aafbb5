#include "progress/KVLVMUUnit.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

#include "core/Exceptions.h"
#include "core/FileLayer.h"
#include "core/Logger.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "progress/Code1732Unit.h"
#include "storage/MAD4HighLevelUnit.h"

const std::string TVMU::EntryName(1, '\0');
std::function<void(bool)> TVMU::AfterSave;

namespace {

const char* const CreateTag = "KVLVMUUnit, TVMU.Create";
const char* const SetLevelTag = "KVLVMUUnit, TVMU.SetLevel";
constexpr int32_t StorePriority = 90;

const TCoder1732& Coder() {
    static const TCoder1732 fallback;
    return Coder1732 ? *Coder1732 : fallback;
}

// A file this store wrote ends with the archive trailer right at the end of
// its walkable chunk sequence; anything else was cut short or overwritten.
bool EndsWithTrailer(const TMAD4MidLevel& archive) {
    int32_t n = archive.ChunkCount();
    const TMAD4ChunkData* last = n > 0 ? archive.GetChunk(n - 1) : nullptr;
    return last && last->FourCC == FourCC_ENDS && last->Size == 4 && archive.Stream &&
           archive.Stream->Size() == int64_t(last->Start) + 12;
}

// Whether the file begins like an archive of the chunk layer ("MAD4" or
// "MADU"). The store always writes a plain archive from byte 0.
bool StartsLikeArchive(const char* fileName) {
    std::ifstream in(fileName, std::ios::binary);
    char magic[4] = {0, 0, 0, 0};
    in.read(magic, 4);
    return in.gcount() == 4 && (std::memcmp(magic, "MAD4", 4) == 0 || std::memcmp(magic, "MADU", 4) == 0);
}

}  // namespace

TVMU::TVMU() {
    Level = -1;
    if (MountStore()) {
        std::string problem;
        TMAD4MidLevel* volume = VolumeManager->GetVolume(FileName);
        if (!EndsWithTrailer(*volume)) {
            problem = "the archive is cut short";
        } else if (!ReadLevel(problem)) {
            Level = -1;
        }
        if (!problem.empty()) {
            // The file is left exactly as it was found: nothing is written
            // while it is unmounted.
            volume->ReadOnly = true;
            VolumeManager->Unmount(FileName);
            SetAside(problem);
            MountStore();
        }
    }
    LogTrace("Next level: " + IntToStr(Level));
}

TVMU::~TVMU() {
    if (VolumeManager) VolumeManager->Unmount(FileName);
}

bool TVMU::MountStore() {
    if (!VolumeManager) return false;
    // A file that is not an archive at all (empty, overwritten) is set aside
    // before the archive layer sees it: the player's log gets the one
    // warning below, not an archive error besides it.
    if (FileExists(FileName) && !StartsLikeArchive(FileName) && !SetAside("not an archive")) return false;
    std::string problem;
    try {
        VolumeManager->Mount(FileName, StorePriority, false);
        if (VolumeManager->GetVolume(FileName)) return true;
        problem = "not an archive";
    } catch (const std::exception& e) {
        problem = std::string("cannot be opened: ") + e.what();
    }
    if (!FileExists(FileName)) {
        LogWarning(std::string("Progress file ") + FileName + " cannot be created (" + problem +
                       "); progress is not saved",
                   CreateTag);
        return false;
    }
    SetAside(problem);
    try {
        VolumeManager->Mount(FileName, StorePriority, false);
    } catch (const std::exception& e) {
        LogWarning(std::string("Progress file ") + FileName + " cannot be created (" + e.what() +
                       "); progress is not saved",
                   CreateTag);
    }
    return VolumeManager->GetVolume(FileName) != nullptr;
}

bool TVMU::ReadLevel(std::string& problem) {
    Level = -1;
    TMAD4MidLevel* volume = VolumeManager->GetVolume(FileName);
    if (!volume || !volume->Exists(EntryName)) return true;  // no progress yet
    std::string text;
    try {
        std::unique_ptr<TMemoryStream> entry = VolumeManager->Open(EntryName);
        if (!entry) {
            problem = "the entry cannot be read";
            return false;
        }
        if (entry->Size() != 8) {
            problem = "the entry is " + IntToStr(entry->Size()) + " bytes long instead of 8";
            return false;
        }
        text.resize(8);
        entry->Read(text.data(), 8);
    } catch (const std::exception& e) {
        problem = std::string("the entry cannot be unpacked: ") + e.what();
        return false;
    }
    int32_t v;
    try {
        v = Coder().Decode(text);
    } catch (const EConvertError& e) {
        problem = std::string("the entry does not decode: ") + e.what();
        return false;
    }
    // Not a multiple of the factor is how erased progress reads back.
    if (v < 0 || v % Factor != 0) return true;
    Level = v / Factor;
    if (Level > MaxLevel) Level = -1;
    return true;
}

bool TVMU::SetAside(const std::string& problem) {
    const bool moved = std::rename(FileName, SetAsideName) == 0;
    const std::string how = moved ? std::string("set aside as ") + SetAsideName : "could not be set aside";
    LogWarning(std::string("Damaged progress file ") + FileName + " (" + problem + ") " + how +
                   "; starting with no progress",
               CreateTag);
    return moved;
}

void TVMU::SetLevel(int32_t n) {
    StoreLevel(n);
    if (AfterSave) AfterSave(!LastSaveFailed);
}

void TVMU::StoreLevel(int32_t n) {
    if (Level < -1 || Level > MaxLevel) return;
    Level = n;
    LastSaveFailed = true;
    std::string text = Coder().Encode(static_cast<int32_t>(int64_t(n) * Factor));
    TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    stream.SetPosition(0);
    TMAD4MidLevel* volume = VolumeManager ? VolumeManager->GetVolume(FileName) : nullptr;
    // A store that another game held (mounted read-only) is mounted again:
    // that game may have quit since.
    const bool regained = volume && volume->ReadOnly;
    if (regained) {
        VolumeManager->Unmount(FileName);
        volume = nullptr;
    }
    // A store that could not be mounted at start is tried once more, so a
    // save is never skipped silently.
    if (!volume && MountStore()) volume = VolumeManager->GetVolume(FileName);
    if (!volume) {
        LogTrace("!NIL!");
        LogWarning(std::string("Progress not saved: ") + FileName + " is not mounted", SetLevelTag);
        return;
    }
    if (volume->ReadOnly) {
        LogWarning(std::string("Progress not saved: ") + FileName + " is in use by another game", SetLevelTag);
        return;
    }
    if (regained && n >= 0 && KeepsMoreProgress(n)) {
        LastSaveFailed = false;
        return;
    }
    std::string problem;
    try {
        problem = Save(stream);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    LastSaveFailed = !problem.empty();
    if (LastSaveFailed)
        LogWarning(std::string("Progress not saved: ") + FileName + " (" + problem + ")", SetLevelTag);
}

bool TVMU::KeepsMoreProgress(int32_t n) {
    std::string problem;
    if (ReadLevel(problem) && Level > n) {
        LogTrace("Next level: " + IntToStr(Level) + " (stored by another game)");
        return true;
    }
    Level = n;
    return false;
}

std::string TVMU::Save(TStream& entry) {
    // The store with the new entry is made as a second file beside it, put
    // on the disk and renamed over the store: a game stopped at any point
    // leaves the old progress or the new one, never less.
    const std::string temporary = std::string(FileName) + ".new";
    std::string problem;
    try {
        TMemoryStream current;
        current.LoadFromFile(FileName);
        {
            std::unique_ptr<TStream> copy = FileLayer().Open(temporary, TFileMode::Create);
            current.SetPosition(0);
            if (current.Size() > 0) copy->CopyFrom(current, current.Size());
            copy->Flush();
        }
        TMAD4MidLevel copy;
        copy.Mount(temporary, false);
        if (copy.Status != 0 || copy.Damaged || copy.ReadOnly) {
            problem = "the store cannot be copied";
        } else if (copy.Add(EntryName, entry, -1) < 0) {
            problem = "the store refused the entry";
        } else {
            copy.Unmount();
        }
    } catch (...) {
        FileLayer().Remove(temporary);
        throw;
    }
    if (!problem.empty()) {
        FileLayer().Remove(temporary);
        return problem;
    }
    FileLayer().Rename(temporary, FileName);
    // The volume still reads the file the new one replaced.
    VolumeManager->Unmount(FileName);
    VolumeManager->Mount(FileName, StorePriority, false);
    return "";
}
