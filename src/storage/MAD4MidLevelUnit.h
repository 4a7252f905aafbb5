#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Streams.h"
#include "core/Units.h"
#include "storage/MAD4LowLevelUnit.h"

// MAD4 archive, named files. File chunks carry a one-byte name length and
// the name in front of their data:
//   "COMP"  name, packed stream of the compressor (method byte first)
//   "RAWD"  name, the file's bytes unchanged
//   "LINK"  name, 32-bit offset of the target chunk from the archive start
//   "FVER"  two strings (length byte + bytes each): the archive's versions,
//           listed under the name "*V"
// Names are compared ignoring ASCII case.

class TMAD4FileData : public TObject {
public:
    std::string Name;
    int32_t DataStart = 0;   // absolute position of the first byte after the name
    int32_t DataSize = 0;    // bytes from DataStart to the end of the chunk body
    int32_t ChunkStart = 0;  // absolute position of the chunk
    int32_t LinkTarget = 0;  // "LINK": absolute position of the target chunk, else 0
};

class TMAD4MidLevel : public TMAD4LowLevel {
public:
    TMAD4MidLevel();
    ~TMAD4MidLevel() override;

    // Texts are the entry names, objects the TMAD4FileData entries (owned).
    std::unique_ptr<TStringList> Files;
    int32_t CompressionLevel = 1;
    int32_t LastMethod = 0;
    std::string LastMethodName;
    std::string Version1, Version2;

    void Mount(const std::string& fileName, bool readOnly) override;
    void Unmount() override;
    using TMAD4LowLevel::Add;

    int32_t IndexOf(const std::string& name) const;
    bool Exists(const std::string& name) const { return IndexOf(name) >= 0; }
    TMAD4FileData* GetFile(int32_t index) const;
    int32_t FileCount() const { return Files ? Files->Count() : 0; }
    int32_t IndexOfFileChunk(int32_t chunkStart) const;
    // The file's bytes at position 0 (unpacked), or nullptr for a missing
    // name, a dangling link, a link to a link or an entry that is no file.
    std::unique_ptr<TMemoryStream> Open(const std::string& name);
    // The same for the entry at that index of Files (entries whose names
    // differ only in case each give their own bytes).
    std::unique_ptr<TMemoryStream> OpenFile(int32_t index);
    // Frees the chunks of the entries of that name (normally one); false when
    // there is none or the archive is damaged.
    bool Delete(const std::string& name, bool inner);
    // Stores the source under the name (replacing a file of that name) and
    // returns the stored size in ten-thousandths of the source size, rounded
    // half to even (10000 for an empty source). Names longer than 255 bytes
    // are refused with -1.
    int32_t Add(const std::string& name, TStream& source, int32_t method);

    // Frees the chunks of every entry of that name except the one at
    // keepChunk and removes the entries; true when one was removed.
    bool RemoveEntries(const std::string& name, int32_t keepChunk);

    // dataSize * 10000 / sourceSize rounded half to even; 10000 for an empty source.
    static int32_t Ratio(int64_t dataSize, int64_t sourceSize);

    // The largest name a one-byte length can carry.
    static constexpr size_t MaxNameLength = 255;
};

extern const TUnitInfo MAD4MidLevelUnitInfo;
