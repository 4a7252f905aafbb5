#pragma once

#include <memory>
#include <string>

#include "core/Streams.h"

// The file layer the write paths of the archives and the progress store go
// through: opening named files, renaming one over another and removing one.
// The real layer works on the disk; tests put a layer of their own in its
// place to make a chosen write, resize, sync or rename fail or never happen.
class TFileLayer {
public:
    virtual ~TFileLayer() = default;
    // A stream on the named file; raises EFOpenError / EFCreateError.
    virtual std::unique_ptr<TStream> Open(const std::string& fileName, TFileMode mode);
    // Puts from in the place of to in one step (to need not exist) and makes
    // the change durable; raises EWriteError.
    virtual void Rename(const std::string& from, const std::string& to);
    // Removes a file; false when it cannot be removed.
    virtual bool Remove(const std::string& fileName);
};

// The layer in use.
TFileLayer& FileLayer();
// Puts layer in use (nullptr: the real one); returns the one used before,
// or nullptr when that was the real one. The caller keeps ownership.
TFileLayer* SetFileLayer(TFileLayer* layer);
