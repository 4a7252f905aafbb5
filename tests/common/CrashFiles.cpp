/*
 * Puts a test file layer in place of the current one for as long as the object lives, and counts
 * each change to the files through Pass. A change is a file creation, a rename or a removal made
 * through the layer, or a write, resize or flush made through a stream it opened, since each such
 * stream is wrapped in TCrashStream. Pass lets changes through until the chosen one; from then on
 * it either refuses each change or raises EWriteError. In Stop mode the wrapper still reports
 * refused writes as done, so the program goes on as if the disk held them.
 */
#include "common/CrashFiles.h"

#include "core/Exceptions.h"

namespace {

class TCrashStream : public TStream {
public:
    TCrashStream(std::unique_ptr<TStream> inner, TCrashFileLayer& layer) : Inner(std::move(inner)), Layer(layer) {}
    int64_t Read(void* buffer, int64_t count) override { return Inner->Read(buffer, count); }
    int64_t Write(const void* buffer, int64_t count) override {
        // A write of no bytes is handed on without counting as a change.
        if (count <= 0) return Inner->Write(buffer, count);
        if (!Layer.Pass()) {
            // The position still moves by count and the full count is returned, so the caller
            // cannot tell that the bytes never reached the file.
            Inner->Seek(count, TSeekOrigin::Current);
            return count;
        }
        return Inner->Write(buffer, count);
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return Inner->Seek(offset, origin); }
    int64_t Size() override { return Inner->Size(); }
    void SetSize(int64_t newSize) override {
        if (Layer.Pass()) Inner->SetSize(newSize);
    }
    void Flush() override {
        if (Layer.Pass()) Inner->Flush();
    }
    bool Lock() override { return Inner->Lock(); }

private:
    std::unique_ptr<TStream> Inner;
    TCrashFileLayer& Layer;
};

}  // namespace

TCrashFileLayer::TCrashFileLayer(TMode mode, int64_t at) : Mode(mode), At(at) { Previous = SetFileLayer(this); }

TCrashFileLayer::~TCrashFileLayer() { SetFileLayer(Previous); }

bool TCrashFileLayer::Pass() {
    ++Count;
    // With At set to 3, changes 1 and 2 reach the disk; change 3 and every later one either return
    // false (Stop) or raise (Fail).
    if (Count < At) return true;
    if (Mode == TMode::Fail) throw EWriteError("No space left on device (change " + std::to_string(Count) + ")");
    return false;
}

std::unique_ptr<TStream> TCrashFileLayer::Open(const std::string& fileName, TFileMode mode) {
    // Create always makes a change, and so does any mode other than OpenRead on a missing file,
    // because opening it makes the file.
    if (mode == TFileMode::Create || (mode != TFileMode::OpenRead && !FileExists(fileName))) {
        // Creating (or emptying) a file is a change; after a stop the file
        // is opened as it is, or made in a place nobody looks at.
        if (!Pass()) {
            std::unique_ptr<TStream> inner;
            // After the stop, an existing file is opened read-only so its old content stays as it
            // is, and writes through the wrapper are skipped by Pass anyway; a missing file gets a
            // memory stream, so nothing new appears on disk.
            if (FileExists(fileName))
                inner = std::make_unique<TFileStream>(fileName, TFileMode::OpenRead);
            else
                inner = std::make_unique<TMemoryStream>();
            return std::make_unique<TCrashStream>(std::move(inner), *this);
        }
    }
    // Opening an existing file for reading or updating is not itself a change; only what is later
    // done through the stream counts.
    return std::make_unique<TCrashStream>(TFileLayer::Open(fileName, mode), *this);
}

void TCrashFileLayer::Rename(const std::string& from, const std::string& to) {
    if (Pass()) TFileLayer::Rename(from, to);
}

bool TCrashFileLayer::Remove(const std::string& fileName) {
    try {
        // In Stop mode Pass returns false and the removal is skipped; in Fail mode its EWriteError
        // is caught here and the removal is reported as not done.
        return Pass() && TFileLayer::Remove(fileName);
    } catch (const EWriteError&) {
        return false;
    }
}
