// The packing pipeline: packing at levels 1 to 4 on a picture-like buffer,
// and unpacking beside zlib's bare one-call uncompress of the same zlib
// stream: the game's starmap.isb as stored, every file of the game's archive
// packed as method 0x40, and a poorly compressible picture buffer. The
// Huffman and run-length decoders are timed beside uncompress for context.
//
// The game's files come from Quillmoor.data in the build directory
// (gamedata target).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/Streams.h"

namespace {

// Every pack and unpack in this program goes through this one compressor, so the MethodName that
// BM_Pack and BM_Unpack put in their labels comes from the same object that did the work.
TCompressor& SharedCompressor() { return StartedService(Compressor, "CompressorUnit"); }

// Compress gets -1 as its second argument and the method fixed as the third, the reverse of
// BM_Pack, which fixes the level and passes -1 for the method. The result is copied into a vector
// so a case keeps its bytes after the packed stream is gone.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& bytes, int32_t method) {
    TMemoryStream source(bytes);
    auto packed = SharedCompressor().Compress(source, -1, method);
    return std::vector<uint8_t>(packed->Memory(), packed->Memory() + packed->Size());
}

std::vector<uint8_t> PictureBytes() {
    const std::string s = bench::PictureBuffer();
    return std::vector<uint8_t>(s.begin(), s.end());
}

// One packed stream and the bytes it unpacks to.
struct TPackedCase {
    std::vector<uint8_t> Stream;  // method byte first
    // Sizes the anchor's output buffer exactly and counts the bytes processed on both sides of a
    // pair.
    size_t Unpacked = 0;
};

// Times Decompress over the cases, or uncompress of their zlib streams
// (everything after the method byte) into buffers of the known sizes.
void Unpack(benchmark::State& state, const std::vector<TPackedCase>& cases, bool bare, double goal,
            const std::string& label) {
    // One iteration handles every case once, so the bytes per iteration are the sum of all
    // unpacked sizes.
    int64_t total = 0;
    for (const auto& c : cases) total += static_cast<int64_t>(c.Unpacked);
    // Only the game's lists can be empty, when the archive could not be mounted; the run then
    // reports an error instead of timing nothing.
    if (cases.empty()) {
        state.SkipWithError("no game data (build the gamedata target)");
        return;
    }
    if (bare) {
        std::vector<std::vector<uint8_t>> out;
        // Output buffers are made once, outside the timed loop, at exactly the unpacked size,
        // because BareUncompress aborts unless uncompress fills the buffer completely.
        for (const auto& c : cases) out.emplace_back(c.Unpacked);
        for (auto _ : state)
            for (size_t i = 0; i < cases.size(); ++i) {
                // The +1 and -1 skip the method byte, so uncompress sees only the zlib stream that
                // follows it.
                bench::BareUncompress(cases[i].Stream.data() + 1, cases[i].Stream.size() - 1, out[i].data(),
                                      out[i].size());
                benchmark::DoNotOptimize(out[i].data());
            }
        bench::MarkAnchor(state, total);
    } else {
        TCompressor& c = SharedCompressor();
        std::vector<std::unique_ptr<TMemoryStream>> streams;
        // The streams are built before timing; Decompress gets the whole stream, method byte
        // included.
        for (const auto& k : cases) streams.push_back(std::make_unique<TMemoryStream>(k.Stream));
        for (auto _ : state)
            for (auto& s : streams) {
                auto unpacked = c.Decompress(*s);
                benchmark::DoNotOptimize(unpacked.get());
            }
        // Only the project side carries the goal; the anchor has none.
        bench::MarkProject(state, goal, total);
    }
    state.SetLabel(label);
}

// The list is filled on the first call and kept in a static, so both members of the pair time the
// same bytes. If the archive has no starmap.isb, the list stays empty and the lookup is tried
// again on the next call.
const std::vector<TPackedCase>& StarmapCase() {
    static std::vector<TPackedCase> cases;
    if (cases.empty())
        if (const bench::TGameEntry* e = bench::GameEntry("starmap.isb"))
            cases.push_back({e->Stored, e->Bytes.size()});
    return cases;
}

// Each entry's unpacked bytes are packed again as method 0x40, whether the archive stored them
// packed or not. This gives every case the same kind of stream, one the bare anchor can inflate
// after the method byte.
const std::vector<TPackedCase>& GameCases() {
    static std::vector<TPackedCase> cases;
    if (cases.empty())
        for (const auto& e : bench::GameEntries()) cases.push_back({Packed(e.Bytes, 0x40), e.Bytes.size()});
    return cases;
}

const std::vector<TPackedCase>& PictureCase() {
    static std::vector<TPackedCase> cases;
    if (cases.empty()) {
        const auto bytes = PictureBytes();
        cases.push_back({Packed(bytes, 0x40), bytes.size()});
    }
    return cases;
}

// For the picture, out is 256 x 256 x 3 = 196608, which prints as 196 KB by integer division. The
// ratio is unpacked over packed. The method shown is the first byte of the first case only, and
// the in check guards the empty list.
std::string Describe(const std::vector<TPackedCase>& cases) {
    size_t in = 0, out = 0;
    for (const auto& c : cases) in += c.Stream.size(), out += c.Unpacked;
    char text[96];
    std::snprintf(text, sizeof text, "%zu file(s), %zu KB, packs %.2f:1, method 0x%02X", cases.size(), out / 1000,
                  in ? double(out) / double(in) : 0.0, cases.empty() ? 0 : cases[0].Stream[0]);
    return text;
}

// A goal of 1.15 accepts a Decompress at most 15 % slower than uncompress on the same streams; the
// uncompress side, with goal 0, is the anchor.
void BM_UnpackStarmap_uncompress(benchmark::State& s) { Unpack(s, StarmapCase(), true, 0, Describe(StarmapCase())); }
void BM_UnpackStarmap_Decompress(benchmark::State& s) { Unpack(s, StarmapCase(), false, 1.15, Describe(StarmapCase())); }
void BM_UnpackGameEntries_uncompress(benchmark::State& s) { Unpack(s, GameCases(), true, 0, Describe(GameCases())); }
void BM_UnpackGameEntries_Decompress(benchmark::State& s) { Unpack(s, GameCases(), false, 1.15, Describe(GameCases())); }
void BM_UnpackPicture_uncompress(benchmark::State& s) { Unpack(s, PictureCase(), true, 0, Describe(PictureCase())); }
void BM_UnpackPicture_Decompress(benchmark::State& s) { Unpack(s, PictureCase(), false, 1.15, Describe(PictureCase())); }
BENCHMARK(BM_UnpackStarmap_uncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnpackStarmap_Decompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnpackGameEntries_uncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnpackGameEntries_Decompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnpackPicture_uncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnpackPicture_Decompress)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- coders
// Context only (goal 0): the Huffman and run-length decoders on the picture
// buffer beside inflating the same buffer packed by zlib.

std::vector<uint8_t> Coded(bool huffman) {
    // The picture is encoded once, outside any timing; RLEEncode is given the whole buffer's size
    // as its count.
    TMemoryStream source(PictureBytes()), coded;
    if (huffman)
        Huffman->HuffEncode(source, coded);
    else
        RLEEncode(source, coded, source.Size());
    return std::vector<uint8_t>(coded.Memory(), coded.Memory() + coded.Size());
}

void Decode(benchmark::State& state, bool huffman) {
    const std::vector<uint8_t> coded = Coded(huffman);
    TMemoryStream in(coded);
    for (auto _ : state) {
        // The input is rewound before each decode so every iteration reads the coded picture from
        // the start. A fresh out stream keeps the output from growing across iterations.
        in.SetPosition(0);
        TMemoryStream out;
        if (huffman)
            Huffman->HuffDecode(in, out);
        else
            RLEDecode(in, out);
        benchmark::DoNotOptimize(out.Memory());
    }
    // The bytes processed are the unpacked picture (196608), not the coded size, so the throughput
    // compares with the uncompress anchor. Goal 0 marks the pair as context only.
    bench::MarkProject(state, 0, static_cast<int64_t>(PictureCase()[0].Unpacked));
    state.SetLabel("coded " + std::to_string(coded.size() / 1000) + " KB");
}

// This is the same timing as BM_UnpackPicture_uncompress, registered again under each case name so
// the ratio script can pair it with the coder by case.
void BM_HuffmanPicture_uncompress(benchmark::State& s) { Unpack(s, PictureCase(), true, 0, Describe(PictureCase())); }
void BM_HuffmanPicture_HuffDecode(benchmark::State& s) { Decode(s, true); }
void BM_RLEPicture_uncompress(benchmark::State& s) { Unpack(s, PictureCase(), true, 0, Describe(PictureCase())); }
void BM_RLEPicture_RLEDecode(benchmark::State& s) { Decode(s, false); }
BENCHMARK(BM_HuffmanPicture_uncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HuffmanPicture_HuffDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RLEPicture_uncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RLEPicture_RLEDecode)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- packing
// Throughput of the search at levels 1 to 4 and of unpacking its result.

void BM_Pack(benchmark::State& state) {
    const std::string picture = bench::PictureBuffer();
    TMemoryStream source(picture);
    TCompressor& c = SharedCompressor();
    int64_t packedSize = 0;
    for (auto _ : state) {
        // state.range(0) is the level, 1 to 4; the method is left to the compressor with -1.
        auto packed = c.Compress(source, static_cast<int32_t>(state.range(0)), -1);
        // Only the last iteration's size is kept for the ratio counter, which is packed over
        // unpacked, the inverse of Describe's figure.
        packedSize = packed->Size();
        benchmark::DoNotOptimize(packed.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.size()));
    state.counters["ratio"] = static_cast<double>(packedSize) / static_cast<double>(picture.size());
    state.SetLabel(c.MethodName);
}

void BM_Unpack(benchmark::State& state) {
    const std::string picture = bench::PictureBuffer();
    TMemoryStream source(picture);
    TCompressor& c = SharedCompressor();
    // The picture is packed once at the run's level, outside the loop, so only Decompress of that
    // stream is timed.
    auto packed = c.Compress(source, static_cast<int32_t>(state.range(0)), -1);
    for (auto _ : state) {
        auto unpacked = c.Decompress(*packed);
        benchmark::DoNotOptimize(unpacked.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.size()));
    state.SetLabel(c.MethodName);
}

}  // namespace

// DenseRange(1, 4) makes four runs, with arguments 1, 2, 3 and 4.
BENCHMARK(BM_Pack)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// Only the core and compression subsystems are started; the function-static case lists are
// destroyed before the units stop.
int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, {"core", "compression"}); }
