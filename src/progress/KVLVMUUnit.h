#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Object.h"
#include "core/Streams.h"

// The progress store: the number of the next level to play, kept between
// runs in a small read/write MAD4 archive "Quillmoor.vmu" in the current
// directory (mounted through the volume manager at priority 90), as one
// entry of 8 characters written by the value coder from Level * 1057.
//
// A progress file that is damaged (not an archive, cut short, an entry that
// does not decode) is set aside as "Quillmoor.vmu.bad" with one warning, and
// a new empty store takes its place, so the game starts without progress and
// the next SetLevel writes a valid file again.
class TVMU : public TObject {
public:
    // Mounts the store and reads Level (-1 when there is no valid progress).
    TVMU();
    // Unmounts the store.
    ~TVMU() override;
    TVMU(const TVMU&) = delete;
    TVMU& operator=(const TVMU&) = delete;

    // The next level to play: levels 0 .. Level - 1 are done; -1 no progress.
    int32_t Level = -1;

    // Stores n (written to the file at once); -1 erases the progress. The
    // store is replaced in one step, so a game stopped at any point keeps
    // the old progress or the new. A store another game holds (its file is
    // locked) is not written: a warning says the progress was not saved,
    // and the next SetLevel tries to take the store again. When it gets it,
    // progress the other game stored beyond n is kept (Level takes it).
    void SetLevel(int32_t n);

    // Whether the last SetLevel failed to save: the player is told so.
    bool LastSaveFailed = false;

    // When set, called after every SetLevel with whether the file was
    // written (the browser build copies its files to lasting storage then).
    static std::function<void(bool saved)> AfterSave;

    static constexpr const char* FileName = "Quillmoor.vmu";
    static constexpr const char* SetAsideName = "Quillmoor.vmu.bad";
    // The entry's name: the one character with code 0.
    static const std::string EntryName;
    static constexpr int32_t Factor = 1057;
    static constexpr int32_t MaxLevel = 30;

private:
    // Mounts the file; a file that cannot be mounted is set aside and a new
    // one mounted. True when the store is mounted.
    bool MountStore();
    // Reads Level from the entry; false when the entry is there but cannot
    // be decoded.
    bool ReadLevel(std::string& problem);
    // Moves the damaged file aside and tells why; false when it could not
    // be moved.
    bool SetAside(const std::string& problem);
    // After the store was taken from another game: true (and Level the
    // stored level) when the file holds more progress than n, else Level
    // is n again.
    bool KeepsMoreProgress(int32_t n);
    // SetLevel's work.
    void StoreLevel(int32_t n);
    // Writes the entry: through a new file renamed over the store. Empty
    // when saved, else what went wrong; errors of the file layer are raised.
    std::string Save(TStream& entry);
};
