// Archive and stream-opener costs: mounting an archive of many entries,
// opening stored and packed entries, serving a resource from the opener's
// cache (one copy per request) beside memcpy of the same bytes, and placing
// chunks among many free chunks. The game's entries come from
// Quillmoor.data in the build directory (gamedata target).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"

#include "core/Streams.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"

namespace {

std::string TempName(const std::string& name) { return "/tmp/qm_bench_storage_" + std::to_string(getpid()) + "_" + name; }

std::string Payload(size_t n) {
    std::string s(n, '\0');
    uint32_t seed = 99;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>((i / 64) + ((seed >> 29) & 1));
    }
    return s;
}

// An archive with `entries` files of 4 KiB each, stored or packed.
std::string BuildArchive(int entries, int32_t level) {
    std::string tag = std::to_string(entries);
    tag += '_';
    tag += std::to_string(level);
    std::string file = TempName(tag + ".mad");
    std::remove(file.c_str());
    TMAD4MidLevel a;
    a.CompressionLevel = level;
    a.Mount(file, false);
    std::string data = Payload(4096);
    for (int i = 0; i < entries; ++i) {
        TMemoryStream s(data);
        a.Add("file" + std::to_string(i) + ".dat", s, -1);
    }
    a.Unmount();
    return file;
}

void BM_MountArchive(benchmark::State& state) {
    std::string file = BuildArchive(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        TMAD4MidLevel a;
        a.Mount(file, true);
        benchmark::DoNotOptimize(a.FileCount());
    }
    std::remove(file.c_str());
}
BENCHMARK(BM_MountArchive)->Arg(16)->Arg(256);

void BM_OpenEntry(benchmark::State& state) {
    std::string file = BuildArchive(64, static_cast<int32_t>(state.range(0)));
    TMAD4MidLevel a;
    a.Mount(file, true);
    int i = 0;
    for (auto _ : state) {
        auto s = a.Open("file" + std::to_string(i++ % 64) + ".dat");
        benchmark::DoNotOptimize(s->Size());
    }
    state.SetBytesProcessed(state.iterations() * 4096);
    a.Unmount();
    std::remove(file.c_str());
}
BENCHMARK(BM_OpenEntry)->Arg(0)->Arg(1);  // 0 stored (RAWD), 1 packed (COMP)

// ---------------------------------------------------------------- cache hits
//
// A hit of the stream opener's cache against memcpy of the same bytes from
// the same sources in the same order into buffers made beforehand. Names
// are made before the timed loop.

// The opener's cache filled with the 64 files of a packed archive of 4 KiB
// files (file0.dat .. file63.dat), most recently used last.
struct TCacheFixture {
    std::string File;
    std::unique_ptr<TQVStreamOpener> Opener;
    std::vector<std::string> Names;
    std::vector<std::vector<uint8_t>> Sources;  // the same bytes for the anchor

    TCacheFixture() {
        File = BuildArchive(64, 1);
        StartedService(VolumeManager, "MAD4HighLevelUnit").Mount(File, 100, true);
        Opener = std::make_unique<TQVStreamOpener>();
        Opener->BaseDir = "/nonexistent/";
        for (int i = 0; i < 64; ++i) {
            Names.push_back("file" + std::to_string(i) + ".dat");
            auto s = Opener->OpenStream(Names.back());
            std::vector<uint8_t> bytes(static_cast<size_t>(s->Size()));
            s->ReadBuffer(bytes.data(), s->Size());
            Sources.push_back(std::move(bytes));
        }
    }
    ~TCacheFixture() {
        Opener.reset();
        StartedService(VolumeManager, "MAD4HighLevelUnit").Unmount(File);
        std::remove(File.c_str());
    }
};

TCacheFixture& CacheFixture() {
    static TCacheFixture fixture;
    return fixture;
}

// A request order over the 64 names as a game makes them: a few resources
// asked for again and again, the others now and then (weights falling as
// 1 / (rank + 1)), so hits land anywhere in the use order, not always on the
// oldest or the newest entry.
const std::vector<int>& RealisticOrder() {
    static std::vector<int> order;
    if (!order.empty()) return order;
    std::vector<double> cumulative;
    double sum = 0;
    for (int i = 0; i < 64; ++i) cumulative.push_back(sum += 1.0 / (i + 1));
    uint32_t seed = 7;
    for (int k = 0; k < 4096; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const double u = (seed >> 8) / double(1 << 24) * sum;
        int i = 0;
        while (cumulative[static_cast<size_t>(i)] < u) ++i;
        order.push_back((i * 37) % 64);  // ranks spread over the names
    }
    return order;
}

void BM_CacheHitSameName_memcpy(benchmark::State& state) {
    TCacheFixture& f = CacheFixture();
    const std::vector<uint8_t>& src = f.Sources[5];
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    bench::MarkAnchor(state, 4096);
}

void BM_CacheHitSameName_OpenStream(benchmark::State& state) {
    TCacheFixture& f = CacheFixture();
    const std::string& name = f.Names[5];
    for (auto _ : state) {
        auto s = f.Opener->OpenStream(name);
        benchmark::DoNotOptimize(s.get());
    }
    bench::MarkProject(state, 3.0, 4096);
}

void BM_CacheHitManyNames_memcpy(benchmark::State& state) {
    TCacheFixture& f = CacheFixture();
    const std::vector<int>& order = RealisticOrder();
    std::vector<uint8_t> dst(4096);
    size_t k = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& src = f.Sources[static_cast<size_t>(order[k])];
        k = (k + 1) % order.size();
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    bench::MarkAnchor(state, 4096);
}

void BM_CacheHitManyNames_OpenStream(benchmark::State& state) {
    TCacheFixture& f = CacheFixture();
    const std::vector<int>& order = RealisticOrder();
    size_t k = 0;
    for (auto _ : state) {
        auto s = f.Opener->OpenStream(f.Names[static_cast<size_t>(order[k])]);
        k = (k + 1) % order.size();
        benchmark::DoNotOptimize(s.get());
    }
    bench::MarkProject(state, 3.0, 4096);
}

// All files of the game's archive, each iteration asking for every one in
// a shuffled order (a fresh shuffle for each of 16 rounds).
struct TGameCacheFixture {
    std::unique_ptr<TQVStreamOpener> Opener;
    std::vector<std::vector<int>> Rounds;
    std::vector<std::string> Names;
    std::vector<const std::vector<uint8_t>*> Sources;
    int64_t Total = 0;

    TGameCacheFixture() {
        const auto& entries = bench::GameEntries();
        StartedService(VolumeManager, "MAD4HighLevelUnit").Mount(bench::GameDataFile(), 100, true);
        Opener = std::make_unique<TQVStreamOpener>();
        Opener->BaseDir = "/nonexistent/";
        for (const auto& e : entries) {
            Names.push_back(e.Name);
            Sources.push_back(&e.Bytes);
            Opener->OpenStream(e.Name);
            Total += static_cast<int64_t>(e.Bytes.size());
        }
        uint32_t seed = 11;
        for (int r = 0; r < 16; ++r) {
            std::vector<int> round;
            for (int i = 0; i < static_cast<int>(Names.size()); ++i) round.push_back(i);
            for (size_t i = round.size(); i > 1; --i) {
                seed = seed * 1664525u + 1013904223u;
                std::swap(round[i - 1], round[(seed >> 8) % i]);
            }
            Rounds.push_back(round);
        }
    }
};

TGameCacheFixture& GameCacheFixture() {
    static TGameCacheFixture fixture;
    return fixture;
}

void BM_CacheHitGameEntries_memcpy(benchmark::State& state) {
    TGameCacheFixture& f = GameCacheFixture();
    std::vector<std::vector<uint8_t>> dst;
    for (const auto* s : f.Sources) dst.emplace_back(s->size());
    size_t r = 0;
    for (auto _ : state) {
        for (int i : f.Rounds[r]) {
            const std::vector<uint8_t>& src = *f.Sources[static_cast<size_t>(i)];
            std::memcpy(dst[static_cast<size_t>(i)].data(), src.data(), src.size());
            benchmark::DoNotOptimize(dst[static_cast<size_t>(i)].data());
        }
        benchmark::ClobberMemory();
        r = (r + 1) % f.Rounds.size();
    }
    bench::MarkAnchor(state, f.Total);
    state.SetLabel(std::to_string(f.Names.size()) + " files");
}

void BM_CacheHitGameEntries_OpenStream(benchmark::State& state) {
    TGameCacheFixture& f = GameCacheFixture();
    size_t r = 0;
    for (auto _ : state) {
        for (int i : f.Rounds[r]) {
            auto s = f.Opener->OpenStream(f.Names[static_cast<size_t>(i)]);
            benchmark::DoNotOptimize(s.get());
        }
        r = (r + 1) % f.Rounds.size();
    }
    bench::MarkProject(state, 3.0, f.Total);
    state.SetLabel(std::to_string(f.Names.size()) + " files");
}

BENCHMARK(BM_CacheHitSameName_memcpy);
BENCHMARK(BM_CacheHitSameName_OpenStream);
BENCHMARK(BM_CacheHitManyNames_memcpy);
BENCHMARK(BM_CacheHitManyNames_OpenStream);
BENCHMARK(BM_CacheHitGameEntries_memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheHitGameEntries_OpenStream)->Unit(benchmark::kMicrosecond);

// Replacing one file in an archive whose other files alternate with free
// chunks: the placement scans the directory.
void BM_ReplaceAmongFreeChunks(benchmark::State& state) {
    int entries = static_cast<int>(state.range(0));
    std::string file = BuildArchive(entries, 0);
    TMAD4MidLevel a;
    a.Mount(file, false);
    for (int i = 0; i < entries; i += 2) a.Delete("file" + std::to_string(i) + ".dat", false);
    std::string data = Payload(1000);
    for (auto _ : state) {
        TMemoryStream s(data);
        a.Add("replaced.dat", s, 0);
    }
    a.Unmount();
    std::remove(file.c_str());
}
BENCHMARK(BM_ReplaceAmongFreeChunks)->Arg(64)->Arg(512);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, {"core", "compression", "storage"}); }
