#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Streams.h"
#include "core/Units.h"
#include "storage/MAD4MidLevelUnit.h"

// The volume manager: every mounted archive (volume) in one list ordered by
// priority, highest first; lookups ask the volumes in that order.

struct TMAD4VolumeData {
    std::string Name;  // the file name given to Mount; identifies the volume
    int32_t Priority = 0;
    std::unique_ptr<TMAD4MidLevel> Archive;
};

class TMAD4HighLevel : public TObject {
public:
    TMAD4HighLevel() = default;
    ~TMAD4HighLevel() override;
    TMAD4HighLevel(const TMAD4HighLevel&) = delete;
    TMAD4HighLevel& operator=(const TMAD4HighLevel&) = delete;

    std::vector<TMAD4VolumeData> Volumes;  // descending Priority
    std::string CurrentDir;

    // Mounts the file as a new volume; a file that is not an archive is not added.
    void Mount(const std::string& name, int32_t priority, bool readOnly);
    void Unmount(const std::string& name);
    TMAD4MidLevel* GetVolume(const std::string& name) const;
    int32_t IndexOf(const std::string& name) const;
    bool IsExists(const std::string& name) const;
    // The file's bytes at position 0 from the first volume holding it, or nullptr.
    std::unique_ptr<TMemoryStream> Open(const std::string& name);
    std::string ResolvePath(const std::string& name) const;
    void ListVolumes() const;
};

// The one volume manager of the run.
extern std::unique_ptr<TMAD4HighLevel> VolumeManager;

// A name resolved against a directory, with backslash separators: a leading
// backslash makes the name absolute (and is dropped); each leading "..\" group
// cuts the directory back by one component.
std::string ResolveRelativePath(const std::string& currentDir, const std::string& name);

extern const TUnitInfo MAD4HighLevelUnitInfo;
