/*
 * Resolves resource names and opens them through a least-recently-used cache, falling back to a
 * disk file under the resolved name, then that name under BaseDir, then the MAD4 volume manager.
 * InitUnit sets ExecutableDir before it creates the shared StreamOpener, whose constructor derives
 * BaseDir from it, so that order matters. DoneUnit destroys the opener, after which OpenResource
 * raises. Cache keys are resolved names, so OpenStream and Forget resolve a name the same way to
 * reach the same entry.
 */
#include "storage/QVStream.h"

#include <algorithm>

#include "compression/MyZStreamUnit.h"
#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/SysUtils.h"
#include "storage/MAD4HighLevelUnit.h"

std::string ExecutableDir;
std::unique_ptr<TQVStreamOpener> StreamOpener;

namespace {

const char* const OpenTag = "QVStream, TQVStreamOpener.OpenStream";

void InitUnit() {
    // Argument 0 is the program path; with no Parameters object the empty string is passed on.
    std::string self = Parameters ? Parameters->Get(0) : std::string();
    ExecutableDir = ExtractFilePath(ExecutablePath(self.c_str()));
    StreamOpener = std::make_unique<TQVStreamOpener>();
}

void DoneUnit() { StreamOpener.reset(); }

// A resolved name as a path on disk: backslashes become slashes.
std::string DiskPath(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The size test keeps substr in range and needs at least one character before the extension; the
// comparison is letter-case blind through UpperCase.
bool IsZLName(const std::string& name) {
    return name.size() > 3 && UpperCase(name.substr(name.size() - 3)) == ".ZL";
}

}  // namespace

std::unique_ptr<TStream> OpenResource(const std::string& name) {
    if (!StreamOpener) throw EOpenStreamError("OpenStream failed: " + name);
    return StreamOpener->OpenStream(name);
}

const TUnitInfo QVStreamInfo = {"QVStream", "2.03", InitUnit, DoneUnit};

TQVStreamOpener::TQVStreamOpener() : Cache(std::make_unique<TNamedList<TQVCacheItem>>()) {
    BaseDir = ExecutableDir + "Data/";
}

// Without a directory, a name that starts with neither a backslash nor
// "..\" resolves to itself.
bool TQVStreamOpener::ResolvesToItself(const std::string& name) const {
    return CurrentDir.empty() && (name.empty() || name[0] != '\\') && name.compare(0, 3, "..\\") != 0;
}

std::string TQVStreamOpener::ResolvePath(const std::string& name) const {
    // Tested before ResolvesToItself, which rejects any leading backslash, so a name starting with
    // two backslashes is never joined to CurrentDir.
    if (name.compare(0, 2, "\\\\") == 0) return name;  // a network path
    if (ResolvesToItself(name)) return name;
    return ResolveRelativePath(CurrentDir, name);
}

std::unique_ptr<TMemoryStream> TQVStreamOpener::OpenZLStream(const std::string& fileName) {
    LogDebug("Decompressing .ZL file", "QVStream, OpenZLStream");
    auto result = std::make_unique<TMemoryStream>();
    {
        TFileStream file(fileName, TFileMode::OpenRead);
        ZDecompress(file, *result);
    }
    result->SetPosition(0);
    return result;
}

std::unique_ptr<TStream> TQVStreamOpener::OpenFromDisk(const std::string& fileName, bool zl) {
    if (!FileExists(fileName)) return nullptr;
    if (zl) return OpenZLStream(fileName);
    return std::make_unique<TFileStream>(fileName, TFileMode::OpenRead);
}

void TQVStreamOpener::Forget(const std::string& name) {
    // Resolves exactly as OpenStream does, so the key matches the cached entry; a name that is not
    // cached is ignored.
    const int32_t index = Cache->IndexOf(ResolvesToItself(name) ? name : ResolvePath(name));
    if (index >= 0) Cache->Delete(index);
}

std::unique_ptr<TStream> TQVStreamOpener::OpenStream(const std::string& name) {
    std::string resolvedName;
    // resolvedName holds storage only when resolution builds a new string; otherwise the reference
    // binds to name itself and no copy is made.
    const std::string& resolved = ResolvesToItself(name) ? name : (resolvedName = ResolvePath(name));
    if (LoggerActive()) {
        LogDebug("OpenStream('" + name + "')", OpenTag);
        LogDebug("Check in cache (" + resolved + ")", OpenTag);
    }
    // A hit becomes the most recently used entry and is served as a copy:
    // one allocation, one copy.
    if (TQVCacheItem* item = Cache->Use(resolved)) {
        TMemoryStream& data = *item->Data;
        auto copy = std::make_unique<TMemoryStream>(CopyBytes(data.Memory(), static_cast<size_t>(data.Size())));
        data.SetPosition(0);
        return copy;
    }

    LogDebug("Check on disk (" + resolved + ")", OpenTag);
    // The ".ZL" test looks at the resolved name, wherever the file is found.
    bool zl = IsZLName(resolved);
    // Each disk attempt checks FileExists first, so a missing file gives nullptr and the next
    // source is tried instead of a stream error.
    std::unique_ptr<TStream> result = OpenFromDisk(DiskPath(resolved), zl);
    if (!result) {
        LogDebug("Check on disk - Base dir (" + BaseDir + resolved + ")", OpenTag);
        result = OpenFromDisk(BaseDir + DiskPath(resolved), zl);
    }
    if (!result) {
        LogDebug("Check in MAD4 (" + resolved + ")", OpenTag);
        // Open is called only for names that IsExists reports, so an absent name falls through to
        // the error below.
        if (VolumeManager && VolumeManager->IsExists(resolved)) result = VolumeManager->Open(resolved);
    }
    if (!result) {
        LogError("Openstream failed: " + name, OpenTag);
        throw EOpenStreamError("OpenStream failed: " + name);
    }

    // Eviction runs before the add, so with Count equal to CacheLimit nothing is dropped and the
    // list reaches CacheLimit + 1 entries; the next miss then trims the oldest.
    if (Cache->Count() > CacheLimit) Cache->Delete(0);
    auto* item = new TQVCacheItem;
    item->Name = resolved;
    item->Data = std::make_unique<TMemoryStream>();
    // The cache keeps its own full copy, and the caller's stream is rewound so it is returned at
    // position 0 wherever loading left it.
    item->Data->LoadFromStream(*result);
    Cache->AddObject(resolved, item);
    result->SetPosition(0);
    return result;
}
