/*
 * Tests packing and unpacking through the shared Compressor singleton, and the ZCompress and
 * ZDecompress helpers under it, comparing zlib output with zlib's own compress2 at level 9. As the
 * tests build it, a method byte holds zlib in bit 6, the coder in bits 3 to 5 and the filter in
 * bits 0 to 2. The stored form is the method byte, a little-endian 32-bit length and then the
 * bytes. LastMethod, MethodName and DefaultLevel live on the singleton and so carry over between
 * tests, which is why a test that changes DefaultLevel puts it back.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "compression/CodingUnit.h"
#include "common/TestSupport.h"
#include "compression/CompressionTestSupport.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"

namespace {

std::string ZlibLevel9(const std::string& input) {
    // compressBound gives a buffer large enough for any input; compress2 then lowers size to the
    // bytes actually written, and the resize trims the rest.
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(input.data()), static_cast<uLong>(input.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

std::string Pack(const std::string& input, int32_t level, int32_t method) {
    TMemoryStream source(input);
    auto packed = Compressor->Compress(source, level, method);
    // Compress must leave the output positioned at its end, with the chosen method as its first
    // byte.
    EXPECT_EQ(packed->Position(), packed->Size());
    EXPECT_EQ(static_cast<uint8_t>(packed->AsString()[0]), Compressor->LastMethod);
    return packed->AsString();
}

std::string Unpack(const std::string& packed) {
    TMemoryStream source(packed);
    auto out = Compressor->Decompress(source);
    // Decompress must hand back its output rewound to the start.
    EXPECT_EQ(out->Position(), 0);
    return out->AsString();
}

// Least significant byte first, as the stored length is written: 1000 gives E8 03 00 00.
std::string U32(uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

}  // namespace

TEST(Compressor, MethodNames) {
    // A filter or coder value without a name drops out of the name, so 0x47 (zlib plus filter 7)
    // reads as ZLib and 0x07 as None.
    const std::pair<int, const char*> cases[] = {
        {0x00, "None"},           {0x40, "ZLib"},          {0x43, "Delta+ZLib"},   {0x46, "Intl3+Delta+ZLib"},
        {0x53, "Delta+RLE+Huff+ZLib"}, {0x03, "Delta"},    {0x01, "Intl2"},        {0x08, "RLE"},
        {0x20, "Huff"},           {0x61, "Intl2+Huff+ZLib"}, {0x48, "RLE+ZLib"},   {0x2C, "MTF+AHuff"},
        {0x07, "None"},           {0x30, "None"},          {0x47, "ZLib"},
    };
    for (const auto& [method, name] : cases) EXPECT_EQ(TCompressor::NameOfMethod(method), name) << method;
}

TEST(Compressor, CandidateSetsOfLevelsAndExplicitMethods) {
    // Each set is a bitmask of candidate values, bit n standing for value n. For the explicit
    // method 0x53 (zlib, coder 2, filter 3) the sets are filters 0x09 (bits 0 and 3), coders 0x05
    // (bits 0 and 2) and zlib 0x03, so only "none" and the method's own stage are tried, whatever
    // the level. Levels 2 and 3 widen the filters to all eight values and the coders to six
    // respectively, and level 4 does both.
    struct Case {
        int32_t level, method;
        uint8_t filters, coders, zlib;
    } cases[] = {
        {0, -1, 0x01, 0x01, 0x01},   {1, -1, 0x01, 0x01, 0x03}, {2, -1, 0xFF, 0x01, 0x03},
        {3, -1, 0x01, 0x3F, 0x03},   {4, -1, 0xFF, 0x3F, 0x03},
        {7, -1, 0x01, 0x01, 0x03},   {-1, -1, 0x01, 0x01, 0x03},  // out of range: DefaultLevel 1
        {4, 256, 0xFF, 0x3F, 0x03},  {0, -2, 0x01, 0x01, 0x01},   // methods outside 0..255 are not explicit
        {4, 0x43, 0x09, 0x01, 0x03}, {0, 0x53, 0x09, 0x05, 0x03}, {4, 0x00, 0x01, 0x01, 0x01},
        {1, 0x20, 0x01, 0x11, 0x01}, {1, 0xFF, 0x81, 0x81, 0x03},
    };
    for (const auto& c : cases) {
        const TCandidateSets s = Compressor->CandidateSets(c.level, c.method);
        EXPECT_EQ(s.Filters, c.filters) << c.level << " " << c.method;
        EXPECT_EQ(s.Coders, c.coders) << c.level << " " << c.method;
        EXPECT_EQ(s.ZLib, c.zlib) << c.level << " " << c.method;
    }
}

TEST(Compressor, LevelZeroStoresLengthAndBytes) {
    EXPECT_EQ(Hex(Pack("abc", 0, -1)), Hex(Bytes({0, 3, 0, 0, 0, 'a', 'b', 'c'})));
    EXPECT_EQ(Compressor->MethodName, "None");
    const std::string runs(1000, 'z');
    // A run of 1000 bytes is still stored as is at level 0, because that level tries nothing else.
    EXPECT_EQ(Pack(runs, 0, -1), Bytes({0}) + U32(1000) + runs);
    EXPECT_EQ(Hex(Pack("", 0, -1)), Hex(Bytes({0, 0, 0, 0, 0})));
}

TEST(Compressor, ZLibOutputIsZlibsOwnLevel9) {
    const std::string text = "Quillmoor keeps its data in one archive. " + std::string(500, '.') + PictureBytes(20, 20);
    const std::string packed = Pack(text, 1, -1);
    EXPECT_EQ(Compressor->LastMethod, 0x40);
    EXPECT_EQ(Compressor->MethodName, "ZLib");
    ASSERT_GE(packed.size(), 3u);
    // These are the two header bytes zlib writes at level 9, and the rest of the output must match
    // compress2 byte for byte.
    EXPECT_EQ(static_cast<uint8_t>(packed[1]), 0x78);
    EXPECT_EQ(static_cast<uint8_t>(packed[2]), 0xDA);
    EXPECT_EQ(packed.substr(1), ZlibLevel9(text));
    EXPECT_EQ(Unpack(packed), text);
}

TEST(Compressor, IncompressibleInputAtLevel1IsStoredAsIs) {
    const std::string noise = NoiseBytes(4000);
    const std::string packed = Pack(noise, 1, -1);
    // Level 1 also tries storing, so noise that zlib would grow stays at method 0 with its 5-byte
    // header.
    EXPECT_EQ(Compressor->LastMethod, 0);
    EXPECT_EQ(packed, Bytes({0}) + U32(4000) + noise);
}

TEST(Compressor, ExplicitMethodSearchesOnlyItsStages) {
    std::string ramp(3000, '\0');
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<char>(i * 5 + i / 100);
    // Delta turns the ramp into near-constant bytes, so Delta+ZLib wins.
    Pack(ramp, 0, 0x43);
    EXPECT_EQ(Compressor->LastMethod, 0x43);
    EXPECT_EQ(Compressor->MethodName, "Delta+ZLib");
    // Without zlib in the method only (0,0,0) and (0,1,0) are tried.
    const std::string runs = std::string(400, 'a') + std::string(400, 'b');
    const std::string packed = Pack(runs, 4, 0x08);
    EXPECT_EQ(Compressor->LastMethod, 0x08);
    EXPECT_EQ(Hex(packed), Hex(Bytes({0x08}) + U32(800) +
                               Bytes({6, 13, 0, 0, 0, 0xE1, 0xFF, 0xE1, 0x8F, 0xE2, 0xFF, 0xE2, 0x8F})));
    // An explicit method 0 forces storing even where zlib would win.
    Pack(runs, 4, 0);
    EXPECT_EQ(Compressor->LastMethod, 0);
}

TEST(Compressor, OutOfRangeLevelsUseTheDefaultLevel) {
    // Only levels 0 to 4 are valid, so 5, 7, -1 and INT32_MIN all fall back to DefaultLevel 1,
    // whose zlib candidate wins on a run.
    const std::string runs(2000, 'r');
    for (int32_t level : {7, -1, 5, INT32_MIN}) {
        Pack(runs, level, -1);
        EXPECT_EQ(Compressor->LastMethod, 0x40) << level;
    }
    Compressor->DefaultLevel = 0;
    Pack(runs, 9, -1);
    EXPECT_EQ(Compressor->LastMethod, 0);
    // Later tests expect the default of 1.
    Compressor->DefaultLevel = 1;
}

TEST(Compressor, HigherLevelsNeverLoseAndEveryLevelRoundTrips) {
    const std::string inputs[] = {"", "x", PictureBytes(64, 48), NoiseBytes(3000),
                                  std::string(5000, '\x05') + "tail", "abcabcabcabcabcabcabc"};
    for (const auto& input : inputs) {
        size_t sizes[5];
        for (int level = 0; level <= 4; ++level) {
            const std::string packed = Pack(input, level, -1);
            sizes[level] = packed.size();
            // Storing costs the method byte and the 4-byte length, so no level may grow the input
            // by more than 5 bytes.
            EXPECT_LE(packed.size(), input.size() + 5);
            EXPECT_EQ(Unpack(packed), input) << "level " << level << " method " << Compressor->LastMethod;
        }
        // Each level's candidates include those of the levels compared with it (1 inside 2 and 3,
        // both inside 4), so a higher level can only match or beat them.
        EXPECT_LE(sizes[1], sizes[0]);
        EXPECT_LE(sizes[2], sizes[1]);
        EXPECT_LE(sizes[3], sizes[1]);
        EXPECT_LE(sizes[4], sizes[2]);
        EXPECT_LE(sizes[4], sizes[3]);
    }
}

TEST(Compressor, EveryWritableMethodDecodes) {
    // Runs make the coders win over storing, so each explicit method is
    // really produced and read back.
    const std::string input = std::string(600, 'a') + PictureBytes(30, 10) + std::string(300, '\x90');
    for (int z = 0; z <= 1; ++z)
        for (int c : {0, 1, 2, 3, 4, 5})
            for (int f = 0; f <= 6; ++f) {
                // Filters 0 to 6, coders 0 to 5, with and without zlib: 84 methods. ASSERT stops
                // at the first one that does not round-trip.
                const int method = (z << 6) | (c << 3) | f;
                const std::string packed = Pack(input, 0, method);
                ASSERT_EQ(Unpack(packed), input) << "method " << method << " chose " << Compressor->LastMethod;
            }
}

TEST(Compressor, CompressRestoresTheSourcePosition) {
    TMemoryStream source(std::string(1000, 'k'));
    source.SetPosition(123);
    auto packed = Compressor->Compress(source, 4, -1);
    EXPECT_EQ(source.Position(), 123);
    TMemoryStream again(packed->AsString());
    // Compress packs the whole stream from its start, not from position 123, since all 1000 bytes
    // come back.
    EXPECT_EQ(Compressor->Decompress(again)->AsString(), std::string(1000, 'k'));
}

TEST(Compressor, UnusedCoderAndFilterValuesGiveEmptyResults) {
    // Stored length 3, coded bytes "abc": only the method byte differs.
    for (int method : {0x18, 0x28, 0x30, 0x38, 0x07, 0x1F}) {
        EXPECT_EQ(Unpack(Bytes({method, 3, 0, 0, 0, 'a', 'b', 'c'})), "") << method;
    }
    // Bit 7 is not part of the method.
    EXPECT_EQ(Unpack(Bytes({0x80, 3, 0, 0, 0, 'a', 'b', 'c'})), "abc");
    // A stored stream shorter than its header unpacks to nothing.
    EXPECT_EQ(Unpack(Bytes({0x00, 3, 0})), "");
    EXPECT_EQ(Unpack(""), "");
}

TEST(Compressor, CorruptPackedStreamsRaise) {
    const std::string zipped = Pack(std::string(3000, 'w') + "end", 1, -1);
    ASSERT_EQ(Compressor->LastMethod, 0x40);
    std::string flipped = zipped;
    // Byte 5 lies inside the deflate data, after the method byte and zlib's two header bytes.
    flipped[5] = static_cast<char>(flipped[5] ^ 0x55);
    std::string badAdler = zipped;
    // The last byte belongs to the Adler-32 checksum zlib appends, so the data inflates but the
    // check fails.
    badAdler.back() = static_cast<char>(badAdler.back() ^ 1);
    const struct {
        std::string Packed;
        std::string Message;
    } zlibCases[] = {
        {zipped.substr(0, zipped.size() / 2), "inflate error: unexpected end of zlib data"},
        {flipped, "inflate error -3: invalid code lengths set"},
        {badAdler, "inflate error -3: incorrect data check"},
        {Bytes({0x40}), "inflate error: unexpected end of zlib data"},
        {Bytes({0x40, 0x78, 0xDA}), "inflate error: unexpected end of zlib data"},
        {Bytes({0x40, 1, 2, 3, 4}), "inflate error -3: incorrect header check"},
    };
    for (const auto& c : zlibCases)
        EXPECT_EQ(ErrorMessage<EZlibError>([&] { Unpack(c.Packed); }), c.Message) << Hex(c.Packed);
    // Coded data inside a stored stream: a cut RLE block and a cut Huffman stream.
    EXPECT_EQ(ErrorMessage<ECodingError>([] {
                  Unpack(Bytes({0x08, 9, 0, 0, 0, 5, 20, 0, 0, 0, 0x00}));
              }),
              "RLE data error: block of 20 bytes is truncated");
    EXPECT_EQ(ErrorMessage<ECodingError>([] {
                  Unpack(Bytes({0x20, 9, 0, 0, 0, 4, 9, 0, 0, 0, 9, 0}));
              }),
              "Huffman data error: data ends early");
}

TEST(ZStreams, CompressTakesCountBytesFromThePosition) {
    TMemoryStream source(std::string("skip-payload-rest"));
    source.SetPosition(5);
    TMemoryStream out(std::string("head"));
    out.SetPosition(4);
    ZCompress(source, out, 7, false);
    // Exactly count bytes are taken from position 5, "payload", leaving the source at 12 and
    // appending after "head" at the output's position.
    EXPECT_EQ(source.Position(), 12);
    EXPECT_EQ(out.AsString(), "head" + ZlibLevel9("payload"));
    // A count beyond the end takes what there is.
    source.SetPosition(13);
    TMemoryStream tail;
    // From position 13 only "rest" is left, so the count of 1000 is cut to 4.
    ZCompress(source, tail, 1000, false);
    EXPECT_EQ(tail.AsString(), ZlibLevel9("rest"));
    // Output longer than one 32768-byte buffer.
    const std::string noise = NoiseBytes(100000);
    TMemoryStream big(noise);
    TMemoryStream bigOut;
    ZCompress(big, bigOut, big.Size(), false);
    EXPECT_EQ(bigOut.AsString(), ZlibLevel9(noise));
}

TEST(ZStreams, DecompressReadsOneStreamAndStopsAfterIt) {
    const std::string text = PictureBytes(100, 100);  // larger than the 32768-byte buffer
    const std::string z = ZlibLevel9(text);
    TMemoryStream source("pre" + z + "after");
    source.SetPosition(3);
    TMemoryStream out(std::string("x"));
    out.SetPosition(1);
    ZDecompress(source, out, false);
    EXPECT_EQ(out.AsString(), "x" + text);
    // The source stops right after the zlib stream, so the trailing "after" is left unread.
    EXPECT_EQ(source.Position(), static_cast<int64_t>(3 + z.size()));
}

TEST(ZStreams, RawDeflateWithoutHeader) {
    TMemoryStream source(std::string(100, 'q'));
    TMemoryStream packed;
    ZCompress(source, packed, 100, true);
    // A zlib header would start with 0x78; raw deflate has none, and both calls must agree on the
    // raw flag.
    EXPECT_NE(static_cast<uint8_t>(packed.AsString()[0]), 0x78);
    packed.SetPosition(0);
    TMemoryStream out;
    ZDecompress(packed, out, true);
    EXPECT_EQ(out.AsString(), std::string(100, 'q'));
}

TEST(ZStreams, UnpackingBeyondTheBoundIsAnError) {
    // About 65 KiB of zlib data that would unpack to more than 64 MiB.
    const std::string bomb = ZlibLevel9(std::string(static_cast<size_t>(MaxUnpackedSize) + 1, '\0'));
    TMemoryStream source(bomb);
    TMemoryStream out;
    EXPECT_THROW(ZDecompress(source, out, false), EZlibError);
    // The bound is checked before output passes it, so no more than MaxUnpackedSize bytes are
    // written.
    EXPECT_LE(out.Size(), MaxUnpackedSize);
}

TEST(Compressor, DamagedPackedStreamsNeverCrash) {
    // Every writable coder, with and without zlib, damaged by cutting and by
    // flipping bytes: the result is some output or a zlib-layer error, never
    // a crash or an access out of bounds (the sanitizer build checks that).
    std::string input;  // short runs over a small alphabet: every coder beats storing
    for (int i = 0; i < 300; ++i) input += std::string(static_cast<size_t>(i % 5 + 2), static_cast<char>('a' + i % 7));
    input += PictureBytes(12, 8);
    uint32_t seed = 99;
    // Stored, RLE, coder 2, Huffman, and zlib over Intl3 and Delta.
    for (int method : {0x00, 0x08, 0x10, 0x20, 0x46}) {
        const std::string packed = Pack(input, 0, method);
        // The damage must hit the chosen coder, not a stored fallback.
        ASSERT_EQ(Compressor->LastMethod, method);
        for (size_t i = 0; i < 120; ++i) {
            std::string bad = packed;
            seed = seed * 1103515245u + 12345u;
            // The position is always from 1 to size minus 1, so the method byte is never touched;
            // the same LCG constants as NoiseBytes keep the damage reproducible.
            const size_t at = 1 + (seed >> 8) % (packed.size() - 1);
            if (i % 3 == 0)
                bad.resize(at);
            else
                bad[at] = static_cast<char>(bad[at] ^ (1 + (seed >> 24) % 255));
            try {
                // Only EZlibError is caught; any other exception fails the test.
                Unpack(bad);
            } catch (const EZlibError&) {
            }
        }
    }
}
