#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Streams.h"
#include "core/Units.h"

// The one way to get a resource by name: the cache of recently opened
// resources, then a file on disk (current directory), then a file in "Data"
// beside the executable, then the mounted MAD4 volumes. Disk files whose
// name ends in ".ZL" hold one zlib stream and are inflated.

// A string list that owns objects of one type, with typed access.
template <class T>
class TNamedList : public TStringList {
public:
    TNamedList() : TStringList(true) {}
    // The item at index, or nullptr outside 0 .. Count() - 1.
    T* Items(int32_t index) const { return static_cast<T*>(Objects(index)); }
};

class TQVCacheItem : public TObject {
public:
    std::string Name;  // the resolved name the resource was found under
    std::unique_ptr<TMemoryStream> Data;
};

class TQVStreamOpener : public TObject {
public:
    TQVStreamOpener();

    std::string BaseDir;     // "Data" beside the executable, with a trailing separator
    std::string CurrentDir;  // names are resolved against it; empty
    // Index 0 the item used longest ago, the last the most recent.
    std::unique_ptr<TNamedList<TQVCacheItem>> Cache;

    // The resource's bytes at position 0, owned by the caller. Raises
    // EOpenStreamError "OpenStream failed: NAME" when it is found nowhere.
    std::unique_ptr<TStream> OpenStream(const std::string& name);
    // Inflates the whole file (one zlib stream) into memory, at position 0.
    std::unique_ptr<TMemoryStream> OpenZLStream(const std::string& fileName);
    std::string ResolvePath(const std::string& name) const;

    // Items the cache keeps beyond which the least recently used is dropped.
    static constexpr int32_t CacheLimit = 64;

private:
    std::unique_ptr<TStream> OpenFromDisk(const std::string& fileName, bool zl);
};

// The executable's directory (with its trailing separator), set at unit start.
extern std::string ExecutableDir;

extern std::unique_ptr<TQVStreamOpener> StreamOpener;

// StreamOpener->OpenStream(name) for code that names a resource. Before the
// QVStream unit started (or after it stopped) it raises the stream opener's
// own error, EOpenStreamError "OpenStream failed: NAME", which every caller
// handles already.
std::unique_ptr<TStream> OpenResource(const std::string& name);

extern const TUnitInfo QVStreamInfo;
