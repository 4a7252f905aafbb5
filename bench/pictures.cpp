// Decoding 1024 x 1024 TGA pictures from memory: 24-bit plain (type 2) and
// run-length (type 10) with 24- and 32-bit pixels, beside stb_image decoding
// the same bytes (to three bytes a pixel) when its header is installed
// (Debian package libstb-dev).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"

#include "core/Streams.h"
#include "pictures/RawPictureUnit.h"
#include "pictures/TGAReaderUnit.h"
#include "pictures/TGAWriterUnit.h"

#if __has_include(<stb/stb_image.h>)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
// The stb side is compiled and registered only when its header is found; otherwise the ReadTGA
// runs have no anchor to pair with.
#define QM_HAVE_STB 1
#endif

namespace {

// Every run counts 1024 x 1024 x 3 = 3145728 bytes per iteration, the 32-bit file included,
// because stb is asked for three bytes a pixel.
constexpr int Size = 1024;

// Sprite-like content: flat areas in blocks (long runs) with a noisy band
// (raw packets), so the run-length form holds both packet kinds.
TRawPicture TestPicture() {
    TRawPicture pic(Size, Size);
    uint32_t seed = 12345;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            uint8_t* p = pic.PixelAt(x, y);
            // A quarter of the rows get noise: y 192 to 255, 448 to 511, and so on, where (y / 64)
            // % 4 is 3.
            if ((y / 64) % 4 == 3) {
                seed = seed * 1103515245u + 12345u;
                p[0] = static_cast<uint8_t>(seed >> 16);
                p[1] = static_cast<uint8_t>(seed >> 8);
                p[2] = static_cast<uint8_t>(seed >> 24);
            } else {
                // The blue byte steps every 16 pixels, for example 0 for x 0 to 15 and 4 from x
                // 16, and the others change no faster along a row, so flat rows hold runs of 16
                // equal pixels. At x = 1023 the value is 63 x 4 = 252, which still fits a byte.
                p[0] = static_cast<uint8_t>(x / 16 * 4);
                p[1] = static_cast<uint8_t>(y / 8);
                p[2] = static_cast<uint8_t>((x / 32) ^ (y / 32));
            }
        }
    return pic;
}

// Run-length 32-bit true colour (type 10, depth 32, bottom-up rows, packets
// within rows), the alpha byte 255: written here since the project's writer
// makes 24-bit files only.
void WriteTGA32RLE(TMemoryStream& s, const TRawPicture& pic) {
    // The header bytes are: image type 10 at offset 2; width and height little-endian at offsets
    // 12 to 15 (1024 gives 0x00, 0x04); depth 32; and descriptor 8, meaning 8 alpha bits and, with
    // bit 5 clear, bottom-up rows.
    const uint8_t header[18] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(pic.Width), uint8_t(pic.Width >> 8),
                                uint8_t(pic.Height), uint8_t(pic.Height >> 8), 32, 8};
    s.WriteBuffer(header, 18);
    // Only the three colour bytes are compared, since the alpha is always 255.
    auto same = [&](const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
    for (int32_t y = pic.Height - 1; y >= 0; --y) {
        int32_t x = 0;
        while (x < pic.Width) {
            int32_t run = 1;
            while (x + run < pic.Width && run < 128 && same(pic.PixelAt(x, y), pic.PixelAt(x + run, y))) ++run;
            if (run > 1) {
                const uint8_t* p = pic.PixelAt(x, y);
                // The 0x80 bit marks a run packet, so 16 equal pixels give a header of 0x8F.
                const uint8_t packet[5] = {uint8_t(0x80 | (run - 1)), p[0], p[1], p[2], 255};
                s.WriteBuffer(packet, 5);
                x += run;
                continue;
            }
            int32_t n = 1;
            // A raw packet stops before a pair of equal pixels, which then starts a run. It also
            // stops at the row's end or at 128 pixels.
            while (x + n < pic.Width && n < 128 &&
                   !(x + n + 1 < pic.Width && same(pic.PixelAt(x + n, y), pic.PixelAt(x + n + 1, y))))
                ++n;
            s.WriteU8(static_cast<uint8_t>(n - 1));
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t* p = pic.PixelAt(x + i, y);
                const uint8_t px[4] = {p[0], p[1], p[2], 255};
                s.WriteBuffer(px, 4);
            }
            x += n;
        }
    }
}

// type 2 and 10: 24-bit; 32: run-length 32-bit.
const TMemoryStream& File(int type) {
    // Each file is written on its first request and kept, an empty stream meaning not yet written,
    // so both sides of a pair decode the same bytes.
    static TMemoryStream plain, packed, packed32;
    TMemoryStream& s = type == 2 ? plain : type == 10 ? packed : packed32;
    if (s.Size() == 0) {
        if (type == 32)
            WriteTGA32RLE(s, TestPicture());
        else
            WriteTGA(s, TestPicture(), static_cast<uint8_t>(type), false);
    }
    return s;
}

void ReadOurs(benchmark::State& state, int type, double goal) {
    // ReadOurs works on its own copy, rewound before each read so every iteration decodes the
    // whole file from its header.
    TMemoryStream s(File(type).Bytes());
    for (auto _ : state) {
        s.SetPosition(0);
        // A fresh picture each iteration keeps its allocation inside the timing, as stb's is.
        TRawPicture pic;
        ReadTGA(pic, s);
        benchmark::DoNotOptimize(pic.Pixels.get());
    }
    // A goal of 1.5 accepts ReadTGA taking up to 1.5 times stb's time on the same file.
    bench::MarkProject(state, goal, int64_t(Size) * Size * 3);
}

#ifdef QM_HAVE_STB
void ReadStb(benchmark::State& state, int type) {
    const auto& bytes = File(type).Bytes();
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        // The last argument, 3, asks stb for three bytes a pixel even from the 32-bit file; the
        // result is freed inside the loop so memory does not grow.
        stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
        benchmark::DoNotOptimize(data);
        stbi_image_free(data);
    }
    bench::MarkAnchor(state, int64_t(Size) * Size * 3);
}

void BM_TGA2_stb(benchmark::State& state) { ReadStb(state, 2); }
void BM_TGA10RLE24_stb(benchmark::State& state) { ReadStb(state, 10); }
void BM_TGA10RLE32_stb(benchmark::State& state) { ReadStb(state, 32); }
BENCHMARK(BM_TGA2_stb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TGA10RLE24_stb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TGA10RLE32_stb)->Unit(benchmark::kMicrosecond);
#endif

void BM_TGA2_ReadTGA(benchmark::State& state) { ReadOurs(state, 2, 1.5); }
void BM_TGA10RLE24_ReadTGA(benchmark::State& state) { ReadOurs(state, 10, 1.5); }
void BM_TGA10RLE32_ReadTGA(benchmark::State& state) { ReadOurs(state, 32, 1.5); }
BENCHMARK(BM_TGA2_ReadTGA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TGA10RLE24_ReadTGA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TGA10RLE32_ReadTGA)->Unit(benchmark::kMicrosecond);

}  // namespace

// The pictures subsystem is started along with the core, compression and storage subsystems.
int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, {"core", "compression", "storage", "pictures"}); }
