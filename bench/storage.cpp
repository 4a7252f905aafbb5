// Archive and stream-opener costs: mounting an archive of many entries,
// opening stored and packed entries, serving a resource from the opener's
// cache (one copy per request), and placing chunks among many free chunks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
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
    if (!Compressor) Compressor = std::make_unique<TCompressor>();
    if (!Huffman) Huffman = std::make_unique<THuffman>();
    std::string file = TempName("a" + std::to_string(entries) + "_" + std::to_string(level) + ".mad");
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

void BM_OpenStreamFromCache(benchmark::State& state) {
    std::string file = BuildArchive(64, 1);
    if (!VolumeManager) VolumeManager = std::make_unique<TMAD4HighLevel>();
    VolumeManager->Mount(file, 100, true);
    TQVStreamOpener opener;
    opener.BaseDir = "/nonexistent/";
    for (int i = 0; i < 64; ++i) opener.OpenStream("file" + std::to_string(i) + ".dat");
    int i = 0;
    for (auto _ : state) {
        auto s = opener.OpenStream("file" + std::to_string(i++ % 64) + ".dat");
        benchmark::DoNotOptimize(s->Size());
    }
    state.SetBytesProcessed(state.iterations() * 4096);
    VolumeManager->Unmount(file);
    std::remove(file.c_str());
}
BENCHMARK(BM_OpenStreamFromCache);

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

BENCHMARK_MAIN();
