#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/FileLayer.h"

// A file layer for tests that makes one change to the files go wrong, after
// the model of crash tests: every write, resize, sync, rename and file
// creation is a change, counted from 1. While it is in use (from
// construction to destruction) the N-th change
//  - Stop: never happens, nor does any later one, while the program goes on
//    as if they had: the disk holds what a program killed at that point
//    leaves behind;
//  - Fail: raises EWriteError, and so does every later one (a full disk).
// Each change either reaches the file whole or not at all. Reads are never
// touched. Streams opened through the layer must be closed before it ends.
class TCrashFileLayer : public TFileLayer {
public:
    enum class TMode { Stop, Fail };
    TCrashFileLayer(TMode mode, int64_t at);
    ~TCrashFileLayer() override;
    TCrashFileLayer(const TCrashFileLayer&) = delete;
    TCrashFileLayer& operator=(const TCrashFileLayer&) = delete;

    std::unique_ptr<TStream> Open(const std::string& fileName, TFileMode mode) override;
    void Rename(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& fileName) override;

    // Counts one change; true when it reaches the disk. Raises in Fail mode.
    bool Pass();
    // True once the N-th change came.
    bool Hit() const { return Count >= At; }
    int64_t Changes() const { return Count; }
    TMode Mode;

private:
    int64_t At;
    int64_t Count = 0;
    TFileLayer* Previous;
};
