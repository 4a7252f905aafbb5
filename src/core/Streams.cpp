/*
 * Implements the byte streams. TStream's shared helpers are written only in terms of the virtual
 * Read, Write, Seek and SetSize, so they behave alike on memory and on files. TMemoryStream keeps
 * its bytes in a vector with a separate position that may run past the end; writing there grows
 * the vector and zero-fills the gap. TFileStream works on one POSIX descriptor, opened in the
 * constructor and closed in the destructor, with no buffering of its own. CopyFrom takes a direct
 * path when either side is a memory stream and a buffered loop otherwise.
 */
#include "core/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Exceptions.h"

// Finds the size by seeking to the end and then back to the saved position, so the caller's
// position is unchanged.
int64_t TStream::Size() {
    int64_t pos = Seek(0, TSeekOrigin::Current);
    int64_t size = Seek(0, TSeekOrigin::End);
    Seek(pos, TSeekOrigin::Beginning);
    return size;
}

int64_t TStream::Remaining() {
    // Clamped at 0 because a position can lie past the end: size 10 and position 14 would
    // otherwise give -4.
    int64_t left = Size() - Position();
    return left > 0 ? left : 0;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Count 0 rewinds the source first, so all of it is copied whatever its position was.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count <= 0) return 0;
    // From a memory stream: one write straight from its bytes.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&source); memory && memory != this) {
        const int64_t pos = memory->Position();
        // Clipped to the bytes left after the position: size 100, position 90 and count 50 copy 10
        // bytes.
        const int64_t n = std::min(count, std::max<int64_t>(memory->Size() - pos, 0));
        if (n <= 0) return 0;
        WriteBuffer(memory->Memory() + pos, n);
        memory->SetPosition(pos + n);
        return n;
    }
    // Into a memory stream: one read straight into place (room for no more
    // than the source holds, whatever count a damaged header asks for).
    if (auto* memory = dynamic_cast<TMemoryStream*>(this); memory && &source != this) {
        count = std::min(count, source.Remaining());
        if (count <= 0) return 0;
        const int64_t start = memory->Position();
        const int64_t oldSize = memory->Size();
        // WriteSpace grows the stream first, so Read fills the bytes in place with no buffer
        // between.
        uint8_t* at = memory->WriteSpace(count);
        const int64_t got = std::max<int64_t>(source.Read(at, count), 0);
        // On a short read the undefined tail is cut off, but never below the old size: old size
        // 100, start 40, count 80 and 50 bytes got leave size max(100, 90) = 100 and position 90.
        if (got < count) memory->SetSize(std::max(oldSize, start + got));
        memory->SetPosition(start + got);
        return got;
    }
    // Any other pair, including a memory stream copied into itself, goes through a buffer of at
    // most 64 KiB.
    int64_t copied = 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    while (copied < count) {
        int64_t want = std::min<int64_t>(count - copied, static_cast<int64_t>(buffer.size()));
        int64_t got = source.Read(buffer.data(), want);
        // A read of 0 or an error ends the copy early; the bytes copied so far are still returned,
        // while a short write raises in WriteBuffer.
        if (got <= 0) break;
        WriteBuffer(buffer.data(), got);
        copied += got;
    }
    return copied;
}

bool TStream::ReadU8(uint8_t& value) {
    value = 0;
    return Read(&value, 1) == 1;
}

bool TStream::ReadU16(uint16_t& value) {
    uint8_t b[2] = {0, 0};
    bool ok = Read(b, 2) == 2;
    // Bytes are joined low first, so 0x34 then 0x12 reads as 0x1234.
    value = ok ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : 0;
    return ok;
}

bool TStream::ReadU32(uint32_t& value) {
    uint8_t b[4] = {0, 0, 0, 0};
    bool ok = Read(b, 4) == 4;
    value = ok ? (uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24)) : 0;
    return ok;
}

bool TStream::ReadI32(int32_t& value) {
    uint32_t v;
    bool ok = ReadU32(v);
    value = static_cast<int32_t>(v);
    return ok;
}

void TStream::WriteU8(uint8_t value) { WriteBuffer(&value, 1); }

void TStream::WriteU16(uint16_t value) {
    uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteBuffer(b, 2);
}

void TStream::WriteU32(uint32_t value) {
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    WriteBuffer(b, 4);
}

// ---------------------------------------------------------------- memory

TByteVector CopyBytes(const void* data, size_t count) {
    TByteVector bytes;
    bytes.resize(count);
    if (count > 0) std::memcpy(bytes.data(), data, count);
    return bytes;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    int64_t size = static_cast<int64_t>(Data.size());
    // The position may lie past the end after a Seek; reading there gives 0 bytes.
    if (count <= 0 || Pos >= size) return 0;
    int64_t n = std::min(count, size - Pos);
    std::memcpy(buffer, Data.data() + Pos, static_cast<size_t>(n));
    Pos += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing past the end grows the stream first; Grow zeroes any gap between the old end and the
    // position.
    if (Pos + count > static_cast<int64_t>(Data.size())) Grow(Pos + count);
    std::memcpy(Data.data() + Pos, buffer, static_cast<size_t>(count));
    Pos += count;
    return count;
}

void TMemoryStream::Grow(int64_t newSize) {
    const size_t old = Data.size();
    Data.resize(static_cast<size_t>(newSize));
    // Only a gap left by seeking past the old end is zeroed: size 10, position 15 and a write of 4
    // grow to 19, zero bytes 10..14, and the write then fills 15..18.
    if (Pos > static_cast<int64_t>(old))
        std::memset(Data.data() + old, 0, static_cast<size_t>(std::min(Pos, newSize)) - old);
}

void TMemoryStream::Reserve(int64_t capacity) {
    if (capacity > 0) Data.reserve(static_cast<size_t>(capacity));
}

uint8_t* TMemoryStream::WriteSpace(int64_t count) {
    if (count > 0 && Pos + count > static_cast<int64_t>(Data.size())) Grow(Pos + count);
    return Data.data() + Pos;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? Pos : Size();
    // Only the lower bound is clamped; a position beyond the size is kept, and a later write grows
    // the stream up to it.
    Pos = std::max<int64_t>(0, base + offset);
    return Pos;
}

void TMemoryStream::SetSize(int64_t newSize) {
    const size_t old = Data.size();
    Data.resize(static_cast<size_t>(std::max<int64_t>(0, newSize)));
    if (Data.size() > old) std::memset(Data.data() + old, 0, Data.size() - old);  // new bytes read as 0
    if (Pos > newSize) Pos = std::max<int64_t>(0, newSize);
}

void TMemoryStream::Clear() {
    Data.clear();
    Data.shrink_to_fit();
    Pos = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    Clear();
    source.SetPosition(0);
    // The whole source is copied from its start; the position is then reset so the next read
    // starts at the first byte.
    CopyFrom(source, source.Size());
    Pos = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::OpenRead);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) {
    target.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::Create);
    SaveToStream(file);
}

// ---------------------------------------------------------------- file

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : Name(fileName) {
    int flags = O_RDONLY;
    switch (mode) {
        case TFileMode::OpenRead: flags = O_RDONLY; break;
        case TFileMode::OpenWrite: flags = O_WRONLY; break;
        case TFileMode::OpenReadWrite: flags = O_RDWR; break;
        case TFileMode::Create: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    }
    // O_CLOEXEC keeps the descriptor from passing to programs started with exec; the mode 0644
    // only matters when O_CREAT makes a new file.
    Handle = ::open(fileName.c_str(), flags | O_CLOEXEC, 0644);
    if (Handle >= 0) {
        struct stat st;
        // A directory can be opened read-only, so it is closed here and reported with EISDIR like
        // any failed open.
        if (fstat(Handle, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(Handle);
            Handle = -1;
            errno = EISDIR;
        }
    }
    if (Handle < 0) {
        std::string reason = std::strerror(errno);
        if (mode == TFileMode::Create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    }
}

TFileStream::~TFileStream() {
    if (Handle >= 0) ::close(Handle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t total = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (total < count) {
        ssize_t n = ::read(Handle, p + total, static_cast<size_t>(count - total));
        // A call cut short by a signal is retried; otherwise the loop repeats until count bytes
        // arrive, the file ends or an error occurs.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    int64_t total = 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    while (total < count) {
        ssize_t n = ::write(Handle, p + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(Handle, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        // A target before the start (from any origin) stops at 0; any other
        // failure leaves the position where it was.
        const bool beforeStart = errno == EINVAL;
        pos = ::lseek(Handle, 0, beforeStart ? SEEK_SET : SEEK_CUR);
    }
    // When even the fallback lseek fails, the position is reported as 0.
    return pos < 0 ? 0 : static_cast<int64_t>(pos);
}

int64_t TFileStream::Size() {
    struct stat st;
    if (fstat(Handle, &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
}

void TFileStream::SetSize(int64_t newSize) {
    if (ftruncate(Handle, static_cast<off_t>(std::max<int64_t>(0, newSize))) != 0)
        throw EWriteError("Cannot set the size of \"" + Name + "\". " + std::strerror(errno));
    if (Position() > newSize) Seek(newSize, TSeekOrigin::Beginning);
}

void TFileStream::Flush() {
    // EINVAL and EROFS mean the file cannot be synced at all, which is treated as nothing to do.
    if (::fsync(Handle) != 0 && errno != EINVAL && errno != EROFS)
        throw EWriteError("Cannot write \"" + Name + "\" to the disk. " + std::strerror(errno));
}

bool TFileStream::Lock() {
    // LOCK_NB makes flock fail at once with EWOULDBLOCK instead of waiting while another open file
    // holds the lock.
    while (::flock(Handle, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Only another holder counts; a file system without locks lets
        // every writer in, as before.
        return errno != EWOULDBLOCK;
    }
    return true;
}

bool FileExists(const std::string& fileName) {
    struct stat st;
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
