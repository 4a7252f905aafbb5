#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// An allocator that leaves bytes made without a value uninitialised, so
// that a byte buffer grows without zero-filling what is written over at once.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TNoInitAllocator<U>;
    };
    TNoInitAllocator() = default;
    template <class U>
    TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};

// The bytes of a memory stream. Growing it by resize leaves the new bytes
// undefined; TMemoryStream itself never lets a reader see such bytes.
using TByteVector = std::vector<uint8_t, TNoInitAllocator<uint8_t>>;

// A byte vector holding a copy of count bytes, made with one allocation and
// one memcpy (the vector's own range and copy constructors copy byte by
// byte with an allocator of this kind).
TByteVector CopyBytes(const void* data, size_t count);

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(TByteVector bytes) : Data(std::move(bytes)) {}
    explicit TMemoryStream(const std::vector<uint8_t>& bytes) : Data(CopyBytes(bytes.data(), bytes.size())) {}
    explicit TMemoryStream(const std::string& bytes) : Data(CopyBytes(bytes.data(), bytes.size())) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(Data.size()); }
    void SetSize(int64_t newSize) override;

    void Clear();
    uint8_t* Memory() { return Data.data(); }
    const TByteVector& Bytes() const { return Data; }
    std::string AsString() const { return std::string(Data.begin(), Data.end()); }

    // Keeps room for a size of capacity bytes without growing the stream.
    void Reserve(int64_t capacity);
    // For code that writes in place (inflate): makes the stream at least
    // Position() + count bytes long and returns the address of the position.
    // Bytes between the old end and the position are zeroed; the count bytes
    // from the position are left undefined, so the writer must fill them or
    // cut the stream back with SetSize before anyone reads it.
    uint8_t* WriteSpace(int64_t count);

    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::string& fileName);
    void SaveToStream(TStream& target);
    void SaveToFile(const std::string& fileName);

private:
    // Grows the stream to newSize bytes (more than now), zeroing the bytes
    // between the old end and the position; the rest stays undefined.
    void Grow(int64_t newSize);

    TByteVector Data;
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
