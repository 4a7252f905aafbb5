// Throughput of the packing pipeline at levels 1 to 4 on a picture-like
// buffer (a 256 x 256 image of blue, green, red pixels: gradients, a
// checker pattern and some noise, as the game's sprites and backdrops).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "core/Streams.h"

namespace {

std::string PictureBuffer() {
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

TCompressor& SharedCompressor() {
    if (!Compressor) Compressor = std::make_unique<TCompressor>();
    if (!Huffman) Huffman = std::make_unique<THuffman>();
    return *Compressor;
}

void BM_Pack(benchmark::State& state) {
    const std::string picture = PictureBuffer();
    TMemoryStream source(picture);
    TCompressor& c = SharedCompressor();
    int64_t packedSize = 0;
    for (auto _ : state) {
        auto packed = c.Compress(source, static_cast<int32_t>(state.range(0)), -1);
        packedSize = packed->Size();
        benchmark::DoNotOptimize(packed.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.size()));
    state.counters["ratio"] = static_cast<double>(packedSize) / static_cast<double>(picture.size());
    state.SetLabel(c.MethodName);
}

void BM_Unpack(benchmark::State& state) {
    const std::string picture = PictureBuffer();
    TMemoryStream source(picture);
    TCompressor& c = SharedCompressor();
    auto packed = c.Compress(source, static_cast<int32_t>(state.range(0)), -1);
    for (auto _ : state) {
        auto unpacked = c.Decompress(*packed);
        benchmark::DoNotOptimize(unpacked.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.size()));
    state.SetLabel(c.MethodName);
}

}  // namespace

BENCHMARK(BM_Pack)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
