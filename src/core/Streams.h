#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/Object.h"

enum class TSeekOrigin { Beginning, Current, End };

// Byte streams. Reads past the end return fewer bytes, never garbage;
// ReadBuffer and WriteBuffer raise EReadError / EWriteError when the full
// count cannot be moved.
class TStream : public TObject {
public:
    // Reads up to count bytes; returns the number read (0 at the end or for count <= 0).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes; returns the number written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position; returns the new position. Positions below 0 become 0.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t newSize) = 0;
    // Makes everything written so far durable (a file stream waits until
    // the data is on the disk); raises EWriteError when that fails. Streams
    // in memory have nothing to do.
    virtual void Flush() {}
    // Takes an exclusive advisory lock on the file behind the stream without
    // waiting; false when another open file holds it. The lock ends with the
    // stream. Streams in memory always succeed.
    virtual bool Lock() { return true; }

    int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::Beginning); }
    // Bytes from the position to the end (0 when at or beyond the end).
    int64_t Remaining();

    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);

    // Copies count bytes from source's position; count 0 copies the whole
    // source from its start. Returns the number of bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Little-endian helpers. The Read forms return false (value 0) when the
    // stream ends first.
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteString(const std::string& text) { WriteBuffer(text.data(), static_cast<int64_t>(text.size())); }
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : Data(std::move(bytes)) {}
    explicit TMemoryStream(const std::string& bytes) : Data(bytes.begin(), bytes.end()) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(Data.size()); }
    void SetSize(int64_t newSize) override;

    void Clear();
    uint8_t* Memory() { return Data.data(); }
    const std::vector<uint8_t>& Bytes() const { return Data; }
    std::string AsString() const { return std::string(Data.begin(), Data.end()); }

    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::string& fileName);
    void SaveToStream(TStream& target);
    void SaveToFile(const std::string& fileName);

private:
    std::vector<uint8_t> Data;
    int64_t Pos = 0;
};

enum class TFileMode {
    OpenRead,       // existing file, reading only
    OpenWrite,      // existing file, writing only
    OpenReadWrite,  // existing file, reading and writing
    Create          // new or emptied file, reading and writing
};

// An unbuffered file stream: every Write reaches the file at once.
class TFileStream : public TStream {
public:
    // Raises EFOpenError (or EFCreateError for Create) with the file name and
    // the system's reason when the file cannot be opened.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t newSize) override;
    void Flush() override;
    bool Lock() override;

    const std::string& FileName() const { return Name; }

private:
    std::string Name;
    int Handle = -1;
};

bool FileExists(const std::string& fileName);
