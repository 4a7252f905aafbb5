// Shared pieces of the benchmark programs: their main (the units they need
// started through the unit table), the game's archive entries, the
// picture-like test buffer, and how a measurement names its anchor.
//
// Naming: every compared pair is "BM_<Case>_<anchor>" and "BM_<Case>_<project
// code>" (the last part without underscores); the project side carries a
// counter "goal", the largest accepted ratio project / anchor (0 where the
// pair is context only). bench/ratios.py pairs them by <Case> and prints the
// median CPU times and their ratio.
#pragma once

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ParametersUnit.h"
#include "core/Streams.h"
#include "storage/MAD4MidLevelUnit.h"
#include "units/UnitTable.h"

namespace bench {

// One file of the game's archive.
struct TGameEntry {
    std::string Name;
    bool Packed = false;          // a "COMP" entry (else stored as is)
    std::vector<uint8_t> Stored;  // the entry's bytes as stored (packed stream for "COMP")
    std::vector<uint8_t> Bytes;   // the file's bytes
};

inline std::string GameDataFile() { return std::string(QM_BINARY_DIR) + "/Quillmoor.data"; }

// Every file of Quillmoor.data (links and the version record left out);
// empty when the archive is missing (build the gamedata target).
inline const std::vector<TGameEntry>& GameEntries() {
    static std::vector<TGameEntry> entries;
    static bool loaded = false;
    if (loaded) return entries;
    loaded = true;
    TMAD4MidLevel archive;
    archive.Mount(GameDataFile(), true);
    if (!archive.Mounted) {
        std::fprintf(stderr, "cannot mount %s (build the gamedata target)\n", GameDataFile().c_str());
        return entries;
    }
    TFileStream file(GameDataFile(), TFileMode::OpenRead);
    for (int32_t i = 0; i < archive.FileCount(); ++i) {
        const TMAD4FileData* f = archive.GetFile(i);
        if (!f || f->LinkTarget != 0 || f->Name == "*V") continue;
        auto bytes = archive.Open(f->Name);
        if (!bytes) continue;
        TGameEntry e;
        e.Name = f->Name;
        e.Bytes.assign(bytes->Memory(), bytes->Memory() + bytes->Size());
        e.Stored.resize(static_cast<size_t>(f->DataSize));
        file.Seek(f->DataStart, TSeekOrigin::Beginning);
        file.ReadBuffer(e.Stored.data(), f->DataSize);
        e.Packed = e.Stored != e.Bytes;
        entries.push_back(std::move(e));
    }
    archive.Unmount();
    return entries;
}

inline const TGameEntry* GameEntry(const std::string& name) {
    for (const TGameEntry& e : GameEntries())
        if (e.Name == name) return &e;
    return nullptr;
}

// A 256 x 256 picture of blue, green, red pixels: gradients, a checker
// pattern and noise in the low bits; zlib packs it only to about 0.7.
inline std::string PictureBuffer() {
    const int width = 256, height = 256;
    std::string s;
    s.reserve(width * height * 3);
    uint32_t seed = 2024;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 28) & 3);
            const bool checker = ((x / 16) + (y / 16)) % 2 == 0;
            s.push_back(static_cast<char>((x + noise) & 0xFF));
            s.push_back(static_cast<char>(checker ? 8 : (y / 2 + noise)));
            s.push_back(static_cast<char>(x * y / 256));
        }
    return s;
}

// The project side of a pair: its goal and the bytes it moves.
inline void MarkProject(benchmark::State& state, double goal, int64_t bytesPerIteration) {
    state.counters["goal"] = goal;
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
}

inline void MarkAnchor(benchmark::State& state, int64_t bytesPerIteration) {
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
}

// zlib's one-call inflate into a buffer of the known size: the anchor of
// every decompression.
inline void BareUncompress(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize) {
    uLongf size = static_cast<uLongf>(outSize);
    if (uncompress(out, &size, packed, static_cast<uLong>(packedSize)) != Z_OK || size != outSize)
        std::abort();
}

// The main of a benchmark program: the log off, the units of the named
// subsystems started in table order (SelectUnits, as tools start theirs)
// before the first benchmark. They stop at exit, registered with atexit
// before any fixture is made: the function-static fixtures the benchmarks
// make (and that may still hold a unit's service, an archive mounted in the
// volume manager) are destroyed first.
inline int RunBenchmarks(int argc, char** argv, const std::vector<std::string>& subsystems) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SetCommandLine(argc > 0 ? argv[0] : "bench", {"-nolog"});
    StartUnits(SelectUnits(subsystems));
    std::atexit([] { StopUnits(); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
