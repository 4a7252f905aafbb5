#pragma once

// Shared start-up of the fuzz harnesses: the core units with logging off
// and the units a harness names, in the order of the program's unit table.
// Each harness calls StartFuzzUnits once from LLVMFuzzerInitialize.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/ParametersUnit.h"
#include "core/Random.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/Units.h"
#include "storage/QVStream.h"
#include "units/UnitTable.h"

inline void StartFuzzUnits(const std::vector<std::string>& names) {
    // Pictures become SDL surfaces; no window is ever opened.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetCommandLine("fuzz", {"-nolog"});
    StartUnits(SelectUnits({"core"}, names));
    RandSeed(1);
}

// The name of section s of an INI file's section list, whose entries are the
// section's name, "=" and its type.
inline std::string IniSectionName(const TStringList& sections, int32_t s) {
    const std::string& entry = sections.Strings(s);
    return entry.substr(0, entry.size() >= 2 ? entry.size() - 2 : 0);
}

// The fuzzer's bytes as an in-memory stream at position 0.
inline std::unique_ptr<TMemoryStream> FuzzStream(const uint8_t* data, size_t size) {
    return std::make_unique<TMemoryStream>(std::vector<uint8_t>(data, data + size));
}

// A private file for readers that only take a file name, one per suffix and
// process (libFuzzer runs inputs one after the other in one process). The
// files are removed when the process ends normally.
inline const std::string& FuzzFileName(const std::string& suffix) {
    static std::map<std::string, std::string> names;
    auto found = names.find(suffix);
    if (found == names.end()) {
        found = names.emplace(suffix, "/tmp/qm_fuzz_" + std::to_string(static_cast<long>(getpid())) + suffix).first;
        // Registered after the map is made, so it runs before the map goes.
        static const bool removeAtExit = std::atexit([] {
            for (const auto& entry : names) std::remove(entry.second.c_str());
        }) == 0;
        (void)removeAtExit;
    }
    return found->second;
}

inline void WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// Puts the bytes into the stream opener's cache under the name, so that
// readers which take a resource name find them there first.
inline void CacheResource(const std::string& name, const uint8_t* data, size_t size) {
    const std::string resolved = StreamOpener->ResolvePath(name);
    const int32_t index = StreamOpener->Cache->IndexOf(resolved);
    if (index >= 0) StreamOpener->Cache->Delete(index);
    auto* item = new TQVCacheItem;
    item->Name = resolved;
    item->Data = std::make_unique<TMemoryStream>(std::vector<uint8_t>(data, data + size));
    StreamOpener->Cache->AddObject(resolved, item);
}

// Drops what the stream opener's cache holds under the name, so that the
// next open reads the file again.
inline void ForgetResource(const std::string& name) {
    const int32_t index = StreamOpener->Cache->IndexOf(StreamOpener->ResolvePath(name));
    if (index >= 0) StreamOpener->Cache->Delete(index);
}
