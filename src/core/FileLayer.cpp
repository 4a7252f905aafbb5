/*
 * The disk layer opens files as TFileStream, renames with std::rename and removes with
 * std::remove; FileLayer() hands out that layer unless SetFileLayer has installed another, which
 * it only points to and never owns.
 */
#include "core/FileLayer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Exceptions.h"

namespace {

TFileLayer RealLayer;
TFileLayer* Current = nullptr;

// The directory part of a file name ("." when there is none).
std::string DirectoryOf(const std::string& fileName) {
    // For example "saves/a.dat" gives "saves", "/a.dat" gives "/" and "a.dat" gives ".".
    size_t slash = fileName.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

}  // namespace

std::unique_ptr<TStream> TFileLayer::Open(const std::string& fileName, TFileMode mode) {
    return std::make_unique<TFileStream>(fileName, mode);
}

void TFileLayer::Rename(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw EWriteError("Cannot rename \"" + from + "\" to \"" + to + "\". " + std::strerror(errno));
    // The new name lasts once its directory is on the disk.
    int dir = ::open(DirectoryOf(to).c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool TFileLayer::Remove(const std::string& fileName) { return std::remove(fileName.c_str()) == 0; }

TFileLayer& FileLayer() { return Current ? *Current : RealLayer; }

TFileLayer* SetFileLayer(TFileLayer* layer) {
    TFileLayer* previous = Current;
    Current = layer;
    return previous;
}
