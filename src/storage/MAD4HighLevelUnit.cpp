/*
 * Keeps an ordered list of mounted archive volumes and finds files in them by backslash paths
 * resolved against a current directory. Mount builds and mounts an archive, discards it if its
 * Status is non-zero, and inserts the rest by descending priority. IsExists and Open then search
 * that list from the front, so the first volume holding a name wins. The global VolumeManager is
 * created and freed by the unit's init and done hooks.
 */
#include "storage/MAD4HighLevelUnit.h"

#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"

std::unique_ptr<TMAD4HighLevel> VolumeManager;

namespace {
void InitUnit() { VolumeManager = std::make_unique<TMAD4HighLevel>(); }
void DoneUnit() { VolumeManager.reset(); }
}  // namespace

const TUnitInfo MAD4HighLevelUnitInfo = {"MAD4HighLevelUnit", "1.05", InitUnit, DoneUnit};

TMAD4HighLevel::~TMAD4HighLevel() {
    // Each archive unmounts itself when freed.
    Volumes.clear();
}

// Insertion stops at the first volume whose priority is not greater, so a new volume goes ahead of
// older ones with equal priority: with priorities 10, 5, 1, mounting at 5 lands at index 1. Names
// are not checked for duplicates, so IndexOf finds whichever was inserted earlier in the list.
void TMAD4HighLevel::Mount(const std::string& name, int32_t priority, bool readOnly) {
    auto archive = std::make_unique<TMAD4MidLevel>();
    archive->Mount(name, readOnly);
    if (archive->Status != 0) return;
    size_t index = 0;
    while (index < Volumes.size() && Volumes[index].Priority > priority) ++index;
    TMAD4VolumeData volume;
    volume.Name = name;
    volume.Priority = priority;
    volume.Archive = std::move(archive);
    Volumes.insert(Volumes.begin() + static_cast<std::ptrdiff_t>(index), std::move(volume));
    ListVolumes();
}

void TMAD4HighLevel::Unmount(const std::string& name) {
    int32_t index = IndexOf(name);
    if (index < 0) return;
    // Take the volume out first, then free its archive.
    std::unique_ptr<TMAD4MidLevel> archive = std::move(Volumes[index].Archive);
    Volumes.erase(Volumes.begin() + index);
    archive.reset();
}

TMAD4MidLevel* TMAD4HighLevel::GetVolume(const std::string& name) const {
    int32_t index = IndexOf(name);
    return index < 0 ? nullptr : Volumes[index].Archive.get();
}

// Returns the first matching volume, or -1 when none matches; Unmount and GetVolume treat -1 as
// "do nothing" and null respectively.
int32_t TMAD4HighLevel::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < Volumes.size(); ++i)
        if (SameText(Volumes[i].Name, name)) return static_cast<int32_t>(i);
    return -1;
}

// A leading backslash makes the name absolute: it is dropped and currentDir is ignored. Otherwise
// each leading "..\" climbs one directory. With "data\maps\" and "..\x.isb", the last backslash is
// at 9 and the one before it at 4, so dir becomes "data\" and the result is "data\x.isb". Climbing
// past the top leaves dir empty, and a "..\" later in the name is kept.
std::string ResolveRelativePath(const std::string& currentDir, const std::string& name) {
    if (!name.empty() && name[0] == '\\') return name.substr(1);
    std::string dir = currentDir;
    std::string rest = name;
    while (rest.compare(0, 3, "..\\") == 0) {
        rest.erase(0, 3);
        if (!dir.empty()) {
            // Cut back to just after the second-to-last backslash.
            size_t last = dir.rfind('\\');
            size_t second = last == std::string::npos || last == 0 ? std::string::npos : dir.rfind('\\', last - 1);
            dir = second == std::string::npos ? std::string() : dir.substr(0, second + 1);
        }
    }
    return dir + rest;
}

std::string TMAD4HighLevel::ResolvePath(const std::string& name) const { return ResolveRelativePath(CurrentDir, name); }

bool TMAD4HighLevel::IsExists(const std::string& name) const {
    if (name.empty()) return false;
    std::string resolved = ResolvePath(name);
    LogDebug("Looking for " + resolved, "MAD4HighLevelUnit, TMAD4HighLevel.IsExists");
    for (const auto& v : Volumes)
        if (v.Archive->Exists(resolved)) return true;
    return false;
}

// Returns null for an empty name or when no volume has the resolved name. The stream from the
// first matching volume is handed to the caller.
std::unique_ptr<TMemoryStream> TMAD4HighLevel::Open(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string resolved = ResolvePath(name);
    for (auto& v : Volumes)
        if (v.Archive->Exists(resolved)) return v.Archive->Open(resolved);
    return nullptr;
}

// Writes nothing unless the logger is active. Each row shows the 1-based position, the priority
// and the name, with both numbers padded to three characters.
void TMAD4HighLevel::ListVolumes() const {
    if (!LoggerActive()) return;
    Logger->WriteLine("----== MAD4 High Level - Volume listing ==----");
    Logger->WriteLine("Number of volumes mounted: " + IntToStr(static_cast<int64_t>(Volumes.size())));
    for (size_t i = 0; i < Volumes.size(); ++i)
        Logger->WriteLine(IntToStrPadded(static_cast<int32_t>(i + 1), 3, ' ') + ". (" +
                          IntToStrPadded(Volumes[i].Priority, 3, ' ') + ") " + Volumes[i].Name);
    Logger->WriteLine("- -- --- --- Volume listing ends. --- --- -- -");
}
