// Decoding 1024 x 1024 24-bit TGA pictures from memory: plain (type 2) and
// run-length (type 10), beside stb_image decoding the same bytes when its
// header is installed (Debian package libstb-dev).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/Streams.h"
#include "graphics/RawPictureUnit.h"
#include "graphics/TGAWriterUnit.h"

#if __has_include(<stb/stb_image.h>)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#define QM_HAVE_STB 1
#endif

namespace {

constexpr int Size = 1024;

// Sprite-like content: flat areas in blocks (long runs) with a noisy band
// (raw packets), so the run-length form holds both packet kinds.
TRawPicture TestPicture() {
    TRawPicture pic(Size, Size);
    uint32_t seed = 12345;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            uint8_t* p = pic.PixelAt(x, y);
            if ((y / 64) % 4 == 3) {
                seed = seed * 1103515245u + 12345u;
                p[0] = static_cast<uint8_t>(seed >> 16);
                p[1] = static_cast<uint8_t>(seed >> 8);
                p[2] = static_cast<uint8_t>(seed >> 24);
            } else {
                p[0] = static_cast<uint8_t>(x / 16 * 4);
                p[1] = static_cast<uint8_t>(y / 8);
                p[2] = static_cast<uint8_t>((x / 32) ^ (y / 32));
            }
        }
    return pic;
}

const TMemoryStream& File(int type) {
    static TMemoryStream plain, packed;
    TMemoryStream& s = type == 2 ? plain : packed;
    if (s.Size() == 0) WriteTGA(s, TestPicture(), static_cast<uint8_t>(type), false);
    return s;
}

void ReadOurs(benchmark::State& state, int type) {
    TMemoryStream s(File(type).Bytes());
    for (auto _ : state) {
        s.SetPosition(0);
        TRawPicture pic;
        pic.ReadTGA(s);
        benchmark::DoNotOptimize(pic.Pixels.get());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(Size) * Size * 3);
}

void BM_TGA2_RawPicture(benchmark::State& state) { ReadOurs(state, 2); }
void BM_TGA10_RawPicture(benchmark::State& state) { ReadOurs(state, 10); }
BENCHMARK(BM_TGA2_RawPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TGA10_RawPicture)->Unit(benchmark::kMicrosecond);

#ifdef QM_HAVE_STB
void ReadStb(benchmark::State& state, int type) {
    const auto& bytes = File(type).Bytes();
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
        benchmark::DoNotOptimize(data);
        stbi_image_free(data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(Size) * Size * 3);
}

void BM_TGA2_stb_image(benchmark::State& state) { ReadStb(state, 2); }
void BM_TGA10_stb_image(benchmark::State& state) { ReadStb(state, 10); }
BENCHMARK(BM_TGA2_stb_image)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TGA10_stb_image)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
