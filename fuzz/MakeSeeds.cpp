// Writes small valid inputs for every fuzz harness with the engine's own
// writers, one directory per harness: fuzz_seeds <directory>; with the
// game's data archive as a second argument its entries are added as well.
#include <sys/stat.h>

#include "FuzzSupport.h"
#include "SampleFonts.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/SysUtils.h"
#include "progress/Code1732Unit.h"
#include "progress/KVLVMUUnit.h"
#include "maps/TileMapUnit.h"
#include "maps/XMapPackWriterUnit.h"
#include "maps/XMapUnit.h"
#include "pictures/RawPictureUnit.h"
#include "starmap/ISBWriterUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/RiffWriterUnit.h"

namespace {
std::string Root;
// Bytes as the engine's memory streams hold them.
using Bytes = TByteVector;

// Creates the harness's directory on each call and ignores mkdir failing when it already exists.
// WriteFuzzFile aborts if the file cannot be opened or written, and a second seed of the same name
// overwrites the first.
void Save(const std::string& harness, const std::string& name, const Bytes& bytes) {
    const std::string dir = Root + "/" + harness;
    mkdir(dir.c_str(), 0755);
    WriteFuzzFile(dir + "/" + name, bytes.data(), bytes.size());
}
// Copies the characters as bytes, with no terminating zero.
void Save(const std::string& harness, const std::string& name, const std::string& text) {
    Save(harness, name, Bytes(text.begin(), text.end()));
}
// Puts the harness's selector byte before the payload. For example, Prefixed(3, {7, 8}) gives {3,
// 7, 8}, and fuzz_font takes 3 % 3 = 0 as its TGA form.
Bytes Prefixed(uint8_t first, const Bytes& rest) {
    Bytes bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}
// An empty file gives an empty vector without any read.
Bytes ReadAll(const std::string& name) {
    TFileStream file(name, TFileMode::OpenRead);
    Bytes bytes(static_cast<size_t>(file.Size()));
    if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

// Little-endian byte builder.
struct TLE {
    // Grows only at the end, in call order.
    Bytes B;
    // Keeps only the low byte of v.
    TLE& U8(uint32_t v) {
        B.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Low byte first: U16(0x1234) appends 0x34 and then 0x12.
    TLE& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    // U32(0x12345678) appends 78 56 34 12.
    TLE& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    TLE& Str(const std::string& s) {
        B.insert(B.end(), s.begin(), s.end());
        return *this;
    }
};

// Has repeated words and long runs of one letter for the packers to work on.
const std::string Text = "Quillmoor Quillmoor Quillmoor 0123456789 aaaaaaaaaaaaaaaabbbbbbbbcc";

void CompressorSeeds() {
    // fuzz_compressor splits its first byte into filter (low 3 bits) and coder (next 3 bits). For
    // example, 35 is filter 3, coder 4, and 72 is filter 0, coder 1 with bit 6 set.
    for (int method : {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 16, 17, 19, 32, 33, 35, 64, 65, 72, 80, 96, 99, 100}) {
        // A fresh stream for each method, so each packing starts from the text's first byte.
        TMemoryStream source(Text);
        auto packed = Compressor->Compress(source, 0, method);
        Save("fuzz_compressor", "method" + std::to_string(method), packed->Bytes());
    }
}

void Mad4Seeds() {
    // /tmp/qm_fuzz_<pid>.seed, which is also removed when the process exits normally.
    const std::string name = FuzzFileName(".seed");
    for (int variant = 0; variant < 3; ++variant) {
        // Removed first so each variant builds its archive from nothing, not on top of the
        // previous variant's file.
        std::remove(name.c_str());
        {
            // Scoped so that the archive is unmounted and destroyed before its file is read back.
            TMAD4MidLevel archive;
            archive.Mount(name, false);
            TMemoryStream a(Text), b("[Main]\r\nKey=1\r\n");
            // Variant 0 adds the INI with argument 0 and the others with 1. Variant 2 also gives
            // a.txt 4, so the three archives differ in these arguments.
            archive.Add("Quillmoor.ini", b, variant == 0 ? 0 : 1);
            archive.Add("a.txt", a, variant == 2 ? 4 : 1);
            // Variant 1 deletes an entry before unmounting.
            if (variant == 1) archive.Delete("Quillmoor.ini", false);
            archive.Unmount();
        }
        Bytes bytes = ReadAll(name);
        // Puts seven bytes before the archive, so it no longer starts at offset 0.
        if (variant == 2) bytes.insert(bytes.begin(), {'E', 'L', 'F', 0, 1, 2, 3});  // appended archive
        Save("fuzz_mad4", "archive" + std::to_string(variant), bytes);
    }
    std::remove(name.c_str());
}

Bytes RiffPack(bool withMaps) {
    TMemoryStream out;
    TXMapPackWriter pack(out);
    if (withMaps) {
        for (int i = 0; i < 2; ++i) {
            TXMap map;
            map.SetSize(4, 3);
            // Map 0 starts at 'S'. Map 1 is shifted by one, so its cell 0 is '.'. Logical and
            // physical tiles are always equal.
            for (int32_t c = 0; c < 12; ++c) map.LogicalTiles[c] = map.PhysicalTiles[c] = "S.#@12"[(c + i) % 6];
            TMemoryStream body;
            // Map 0 is written in mode 'B' and map 1 in mode 'T', so the pack holds both
            // encodings.
            map.Save(body, i == 0 ? 'B' : 'T');
            pack.AddMap("map" + std::to_string(i), body.AsString());
        }
    }
    pack.AddStep('M', 0);
    pack.AddStep('M', 1);
    pack.AddStep('G', 0);
    // A list the reader does not know, to be skipped.
    pack.Riff().BeginList("INFO");
    pack.Riff().WriteChunk("NOTE", "odd");
    // Closes the INFO list opened just above, before Finish.
    pack.Riff().EndChunk();
    // Completes the pack before its bytes are taken.
    pack.Finish();
    return out.Bytes();
}

void RiffSeeds() {
    Save("fuzz_riff", "pack", RiffPack(true));
    // Only the steps and the INFO list, with no maps.
    Save("fuzz_riff", "empty", RiffPack(false));
}

void IniSeeds() {
    // Has a comment, a key with no '=', and "[main]" differing from "[Main]" only in case.
    Save("fuzz_ini", "normal", "; comment\r\n[Main]\r\nName=Quillmoor\r\nLevel=12\r\nColor=FF8000\r\nBare\r\n"
                               "[Fallback]\r\nName=x\r\n[main]\r\nMore=1\r\n");
    // Starred sections hold a list: one holds fields split by '|' with a quoted '|' inside a
    // value, and one holds bare lines.
    Save("fuzz_ini", "lists", "[*MainMenu]\r\nX=10|Y=20|Caption=\"a|b\"|AlignX=Center\r\nItem=Continue\r\n"
                              "[*GFXList]\r\nplayer.tga\r\nrock.tga:H[0..3]\r\n[Font.0]\r\nType=TGA\r\n");
    Save("fuzz_keys", "moved", "[Keys]\r\nup=W\r\nleft=a\r\nbomb=SDLK_SPACE\r\n[Buttons]\r\nbomb=3\r\npause=none\r\n");
    // LF-only line ends and a key name that does not exist.
    Save("fuzz_keys", "shared", "[Keys]\nup=LEFT\nleave=NOSUCHKEY\n[Buttons]\nup=1\ndown=40\n");
}

void PictureSeeds() {
    // Selector byte: the extension is selector % 10 (3 = tga, 0 = bmp).
    for (uint8_t type : {1, 2, 3, 9, 10, 11}) {
        // A new picture each time, because type 2 changes its info.
        TRawPicture p = SampleGradient(6, 4);
        if (type == 2) {
            p.InfoKind = InfoShortAnimation;
            p.Info = {3, 0};
        }
        TMemoryStream out;
        // Types that WriteTGA refuses are skipped, so neither seed is saved for them.
        if (!WriteTGA(out, p, type, type != 10)) continue;
        Save("fuzz_picture", "tga" + std::to_string(type), Prefixed(3, out.Bytes()));
        // The same file with bits 0x80 and 0x10 set in the selector: 0x93.
        Save("fuzz_picture", "tga_stream" + std::to_string(type), Prefixed(0x80 | 0x10 | 3, out.Bytes()));
    }
    // A 2 x 2 BMP of 24 bits.
    Bytes bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
                 0,   0,   16, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Two rows of 2 pixels are 6 bytes each, padded to 8, so 16 bytes. That matches the header's
    // file size, 54 + 16 = 70.
    for (int i = 0; i < 16; ++i) bmp.push_back(static_cast<uint8_t>(i * 16));
    Save("fuzz_picture", "bmp", Prefixed(0, bmp));
    // A grey page: width, height (16 bits each), one byte per pixel.
    Bytes gsd = {4, 0, 2, 0, 0, 64, 128, 255, 255, 128, 64, 0};
    // Width 4, height 2, then 8 grey bytes.
    Save("fuzz_picture", "gsd", Prefixed(6, gsd));

    // Files of other writers: TGA pixels of 32 and 16 bits, colour maps with
    // a first index and 16-bit entries or inside a true-colour file, rows
    // right to left; a BMP with a short palette, a gap before the pixels and
    // rows stored top-down.
    auto tga = [](uint8_t type, uint8_t mapType, uint16_t first, uint16_t length, uint8_t entrySize, uint8_t depth,
                  uint8_t descriptor, const Bytes& rest) {
        // The 18-byte TGA header: map type, image type, map first index and length, entry size, a
        // zero origin, width 3, height 2, depth, descriptor.
        Bytes b = {0, mapType, type, static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8),
                   static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), entrySize, 0, 0, 0, 0, 3, 0, 2, 0,
                   depth, descriptor};
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    // In the first entry, 0x82 repeats the next 4-byte pixel three times, and 0x02 is followed by
    // 3 literal pixels (12 bytes). That makes 6 = 3 x 2 pixels.
    const Bytes other[] = {
        tga(10, 0, 0, 0, 0, 32, 0x18, {0x82, 1, 2, 3, 255, 2, 9, 8, 7, 0, 6, 5, 4, 128, 3, 2, 1, 64}),
        tga(10, 0, 0, 0, 0, 16, 0x21, {0x81, 0x00, 0x7C, 0x03, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0xFF, 0x21, 0x04}),
        tga(9, 1, 2, 2, 16, 8, 0x30, {0x00, 0x7C, 0xE0, 0x03, 0x82, 2, 0x02, 3, 2, 3}),
        tga(2, 1, 0, 2, 32, 24, 0x10, {9, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
    };
    for (size_t i = 0; i < std::size(other); ++i) {
        Save("fuzz_picture", "tga_other" + std::to_string(i), Prefixed(3, other[i]));
        // Selector 0x83, this time without the 0x10 bit.
        Save("fuzz_picture", "tga_other_stream" + std::to_string(i), Prefixed(0x80 | 3, other[i]));
    }
    // 3 x 2, 4 bits, 3 colours used, 2 bytes between palette and pixels.
    Bytes bmp4 = {'B', 'M', 76, 0, 0, 0, 0, 0, 0, 0, 68, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0,
                  4,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 3, 0, 0, 0, 0, 0,    0,    0};
    // 12 palette bytes, the 2-byte gap, then two rows of three 4-bit indexes, each padded to 4
    // bytes: 0x01 0x20 gives 0, 1, 2.
    for (uint8_t v : {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 0, 0, 0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0}) bmp4.push_back(v);
    Save("fuzz_picture", "bmp4_other", Prefixed(0, bmp4));
    // BMP with a palette: 1, 4 and 8 bits per pixel, and RLE8 runs,
    // literals, line ends, a delta and the end mark.
    auto bmpOf = [](int32_t w, int32_t h, int bits, int compression, int colours, const Bytes& data) {
        // Zero colours means a full palette, for example 16 entries for 4 bits.
        const int entries = colours ? colours : 1 << bits;
        TLE b;
        // The file size is left 0. The pixel offset is 54 + 4 * entries, for example 54 + 12 = 66
        // for three colours.
        b.Str("BM").U32(0).U32(0).U32(54 + 4 * entries).U32(40).U32(w).U32(h).U16(1).U16(bits);
        b.U32(compression).U32(0).U32(0).U32(0).U32(colours).U32(0);
        // Each palette index gets its own colour in every channel.
        for (int i = 0; i < entries; ++i) b.U8(i * 7 + 1).U8(i * 13 + 2).U8(i * 29 + 3).U8(0);
        b.B.insert(b.B.end(), data.begin(), data.end());
        return b.B;
    };
    // 0xA0 gives the 1-bit pixels 1, 0, 1. Each row is padded to 4 bytes.
    Save("fuzz_picture", "bmp1", Prefixed(0, bmpOf(3, 2, 1, 0, 0, {0xA0, 0, 0, 0, 0x40, 0, 0, 0})));
    Save("fuzz_picture", "bmp4", Prefixed(10, bmpOf(3, 2, 4, 0, 0, {0x12, 0x30, 0, 0, 0xF0, 0xE0, 0, 0})));
    Save("fuzz_picture", "bmp8", Prefixed(130, bmpOf(3, 2, 8, 0, 3, {0, 1, 2, 0, 2, 2, 1, 0})));
    // 3,1 is a run of three 1s; 0,0 ends a line; 0,3 is three literals (2,3,2) padded to an even
    // count; 0,2,0,1 moves one row down; 1,3 is one pixel; 0,1 ends the bitmap. Then two trailing
    // bytes follow.
    Save("fuzz_picture", "bmprle8",
         Prefixed(20, bmpOf(4, 3, 8, 1, 4, {3, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 2, 0, 1, 1, 3, 0, 1, 9, 9})));
    // CEL: signature, size, 26 bytes, a palette of 6-bit colours, indexes.
    {
        TLE b;
        // Signature, then width 2 and height 2.
        b.U16(0x9119).U16(2).U16(2);
        b.B.resize(b.B.size() + 26, 0);
        // 256 palette entries, each channel below 64.
        for (int i = 0; i < 256; ++i) b.U8(i % 64).U8((i * 3) % 64).U8((i * 5) % 64);
        // The 2 x 2 pixel indexes.
        b.U8(0).U8(1).U8(1).U8(0);
        Save("fuzz_picture", "cel", Prefixed(1, b.B));
    }
    // MI version 1.00 in its three depths.
    for (const auto& [code, data] : std::vector<std::pair<std::string, Bytes>>{
             {"GS", {5, 250}}, {"24", {1, 2, 3, 4, 5, 6}}, {"16", {0x00, 0xF8, 0xE0, 0x07}}}) {
        TLE b;
        // "GS" is 2 x 1 at one byte per pixel, "24" is 1 x 2 at three bytes per pixel, and "16" is
        // 2 x 1 at two bytes per pixel.
        const int32_t w = code == "GS" ? 2 : code == "24" ? 1 : 2;
        const int32_t h = code == "24" ? 2 : 1;
        // U16(0x0100) is the version 1.00, low byte first.
        b.Str("MI").U16(0x0100).Str(code).U16(0).U16(w).U16(h);
        b.B.insert(b.B.end(), data.begin(), data.end());
        Save("fuzz_picture", "mi" + code, Prefixed(2, b.B));
    }
    // TXF: glyph boxes and an 8 x 4 texture, in both byte orders.
    for (bool swapped : {false, true}) {
        TLE b;
        // When swapped, values are written high byte first; otherwise little-endian through TLE.
        auto u32 = [&](uint32_t v) { swapped ? b.U8(v >> 24).U8(v >> 16).U8(v >> 8).U8(v) : b.U32(v); };
        auto u16 = [&](uint32_t v) { swapped ? b.U8(v >> 8).U8(v) : b.U16(v); };
        b.U8(0xFF).U8(0x74).U8(0x78).U8(0x66);
        u32(0x12345678);
        for (uint32_t v : {0u, 8u, 4u, 5u, 2u, 2u}) u32(v);  // format, size, ascent, descent, glyphs
        for (const auto& [code, x, y] : std::vector<std::tuple<int, int, int>>{{'A', 0, 0}, {'B', 3, 1}}) {
            u16(code);
            b.U8(2).U8(2).U8(0).U8(0).U8(3).U8(0);
            u16(x);
            u16(y);
        }
        // The 8 x 4 texture, one byte per pixel.
        for (int i = 0; i < 32; ++i) b.U8(i * 8);
        Save("fuzz_picture", swapped ? "txf_swapped" : "txf", Prefixed(8, b.B));
    }
}

void FontSeeds() {
    // Selector 1 (1 % 3) reads a "QVAR" block from a stream.
    Save("fuzz_font", "normalfont", Prefixed(1, NormalQVRFont()));
    // Selector 0 is the TGA glyph page.
    for (uint8_t type : {3, 11}) Save("fuzz_font", "tga" + std::to_string(type), Prefixed(0, SampleTGAFont(type)));
    Save("fuzz_font", "qvr", Prefixed(1, SampleQVRFont()));
    // A grey page, then its glyph boxes (their length in the second byte).
    const Bytes gsd = SampleGreyPage(), bmf = SampleGlyphBoxes();
    // Selector 2. The harness takes min(second byte, size - 2) bytes from the end as the boxes,
    // here 18.
    Bytes both = {2, static_cast<uint8_t>(bmf.size())};
    both.insert(both.end(), gsd.begin(), gsd.end());
    both.insert(both.end(), bmf.begin(), bmf.end());
    Save("fuzz_font", "gsd", both);
}

// Font sections naming the harness's sample files in each form, as a list
// section and as numbered sections.
void IniFontSeeds() {
    // The list section names four font sections, one per type.
    Save("fuzz_inifonts", "list",
         "[*Menu.Fonts]\r\nOriginal\r\nRed\r\nGrey\r\nPlain\r\n\r\n"
         "[Original]\r\nFile=font.tga\r\nType=TGA\r\nColor=FFFFFF\r\nColorkey=000000\r\n\r\n"
         "[Red]\r\nFile=font.qvr\r\nType=QVR\r\nColor=FF2010\r\nSize=2\r\nLetterSpace=3\r\n"
         "SpaceSpace=6\r\nName=Red one\r\n\r\n"
         "[Grey]\r\nFile=font\r\nType=GSD\r\nColor=80C0FF\r\nSlot=7\r\n\r\n"
         "[Plain]\r\nFile=font.bmp\r\nType=BMP\r\nColor=010203\r\nSlot=20\r\n");
    Save("fuzz_inifonts", "numbered",
         "[Fonts.0]\r\nFile=normal.qvr\r\nType=QVR\r\n[Fonts.3]\r\nFile=font11.tga\r\nType=TGA\r\n"
         "Size=3\r\n[Fonts.15]\r\nFile=font.qvr\r\nType=Q\r\n");
}

// Values of the progress store's coder, and store files written by the
// store itself (a level, erased progress) in a scratch directory.
void ProgressSeeds() {
    // Selector 0 for coded values, 1 for store files.
    auto code = [](const std::string& text) { return Prefixed(0, Bytes(text.begin(), text.end())); };
    for (int32_t value : {0, 1057, 31710, 131071})
        Save("fuzz_progress", "code" + std::to_string(value), code(Coder1732->Encode(value)));
    // Has a character that is not a digit.
    Save("fuzz_progress", "code_bad", code("12G45678"));
    char dir[] = "/tmp/qm_seed_vmuXXXXXX";
    // mkdtemp replaces the XXXXXX with a new directory's name.
    if (!mkdtemp(dir)) return;
    char previous[4096];
    // If either call fails, no store seeds are made.
    if (!getcwd(previous, sizeof previous) || chdir(dir) != 0) return;
    // Saved once back in the first directory: the seed directory may be
    // given relative to it.
    std::vector<std::pair<std::string, Bytes>> stores;
    for (int32_t level : {5, -1}) {
        {
            // Scoped so the store is destroyed before its file is read.
            TVMU store;
            store.SetLevel(level);
        }
        // Read by its relative name, from the scratch directory.
        stores.emplace_back("store" + std::to_string(level), Prefixed(1, ReadAll(TVMU::FileName)));
        std::remove(TVMU::FileName);
    }
    if (chdir(previous) != 0) std::perror("fuzz_seeds");
    // Succeeds only once both store files are removed.
    rmdir(dir);
    for (const auto& [name, bytes] : stores) Save("fuzz_progress", name, bytes);
}

// ".ZL" files: one zlib stream each, of a text and of pictures.
void ZLSeeds() {
    auto packed = [](const Bytes& bytes) {
        TMemoryStream in(bytes), out;
        // Packs all of the bytes, so the empty case packs zero bytes.
        ZCompress(in, out, static_cast<int64_t>(bytes.size()));
        return out.Bytes();
    };
    Save("fuzz_zl", "text", Prefixed(0, packed(Bytes(Text.begin(), Text.end()))));
    Save("fuzz_zl", "empty", Prefixed(0, packed({})));
    // Selectors 1, 5 and 2 for a TGA, a grey page and a BMP.
    Save("fuzz_zl", "tga", Prefixed(1, packed(SampleTGAFont(2))));
    Save("fuzz_zl", "gsd", Prefixed(5, packed(SampleGreyPage())));
    Save("fuzz_zl", "bmp", Prefixed(2, packed(SampleBMPPage())));
}

void XMapSeeds() {
    TXMap map;
    map.SetSize(5, 3);
    // Cycles through 9 tile characters, so all 15 cells are set.
    for (int32_t c = 0; c < 15; ++c) map.LogicalTiles[c] = map.PhysicalTiles[c] = "S.#@123B%"[c % 9];
    map.MapName = "Seed";
    map.AddLogicalWrap('#', '@');
    for (char mode : {'B', 'T', 'W', 'X'}) {
        TMemoryStream out;
        // Modes whose Save fails are not saved.
        if (map.Save(out, mode)) Save("fuzz_xmap", std::string("map") + mode, out.Bytes());
    }
}

void MapPackSeeds() {
    Save("fuzz_mappack", "riff", RiffPack(true));
    TXMap map;
    map.SetSize(3, 2);
    for (int32_t c = 0; c < 6; ++c) map.LogicalTiles[c] = map.PhysicalTiles[c] = "S.#"[c % 3];
    TMemoryStream text;
    // The text pack: a header line, a "[name]" before each map, and "!END" at the end.
    text.WriteString("MPKT\r\n[one]\r\n");
    map.Save(text, 'T');
    text.WriteString("\r\n[two]\r\n");
    map.Save(text, 'T');
    text.WriteString("\r\n!END\r\n");
    Save("fuzz_mappack", "text", text.Bytes());
}

void IsbSeeds() {
    TMemoryStream out;
    TISBWriter isb(out);
    // A 40 x 30 picture program that uses every drawing command once, in this order.
    isb.Header(40, 30);
    isb.PaletteRGB(0, {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 128, 255}});
    isb.Fill(0);
    isb.PixelBlock(2, 2, 2, 2, {1, 2, 3, 1});
    isb.SubImage(1, 3, 3, {0, 1, 0, 1, 2, 1, 0, 1, 0});
    isb.SetPoints({{5, 5}, {30, 20}, {10, 25}});
    isb.DrawAtPoints(1);
    isb.StampLine(0, 1, 1);
    isb.StampPolyline(1, {0, 1, 2, 0});
    isb.DrawImage(20, 3, 1);
    isb.DrawCentred(1);
    isb.HLine(0, 10, 40, 2);
    isb.VLine(10, 0, 30, 3);
    isb.Rect(4, 4, 8, 6, 1);
    isb.RectRGB(30, 2, 5, 5, {10, 20, 30});
    isb.SubImageRGB(2, 2, 1, {{1, 2, 3}, {4, 5, 6}});
    isb.FreeImage(1);
    isb.ClearPoints();
    Save("fuzz_isb", "program", out.Bytes());
}
// The entries of the game's data archive, each for the harness that reads
// its kind (pictures as TGA files, picture programs, the INI file, the map
// pack).
void GameDataSeeds(const std::string& archiveName) {
    TMAD4MidLevel archive;
    // Status is checked before any entry is read. A file that is not an archive leaves the output
    // unchanged.
    archive.Mount(archiveName, true);
    if (archive.Status != 0) {
        std::fprintf(stderr, "fuzz_seeds: %s is not an archive\n", archiveName.c_str());
        return;
    }
    for (int32_t i = 0; i < archive.FileCount(); ++i) {
        const std::string name = archive.GetFile(i)->Name;
        std::unique_ptr<TMemoryStream> data = archive.OpenFile(i);
        // Entries that cannot be opened are skipped.
        if (!data) continue;
        const Bytes bytes = data->Bytes();
        // The extension is compared in lower case, so ".TGA" matches.
        const std::string ext = LowerCase(ExtractFileExt(name));
        const std::string seed = "game_" + LowerCase(name);
        // TGA entries serve both the picture harness (selector 3) and the font harness (selector
        // 0).
        if (ext == ".tga") {
            Save("fuzz_picture", seed, Prefixed(3, bytes));
            Save("fuzz_font", seed, Prefixed(0, bytes));
        } else if (ext == ".isb") {
            Save("fuzz_isb", seed, bytes);
        } else if (ext == ".ini") {
            Save("fuzz_ini", seed, bytes);
            Save("fuzz_inifonts", seed, bytes);
        } else if (ext == ".mpk") {
            Save("fuzz_mappack", seed, bytes);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 unless a directory is given, with or without an archive.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <directory> [game data archive]\n");
        return 2;
    }
    Root = argv[1];
    mkdir(Root.c_str(), 0755);
    // Started before any seed function, because they call the compressor, archive, coder, picture
    // and map units.
    StartFuzzUnits({"Code1732Unit", "MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
                    "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "RawPictureUnit",
                    "TileMapUnit", "XMapUnit"});
    CompressorSeeds();
    Mad4Seeds();
    RiffSeeds();
    IniSeeds();
    PictureSeeds();
    FontSeeds();
    IniFontSeeds();
    ProgressSeeds();
    ZLSeeds();
    XMapSeeds();
    MapPackSeeds();
    IsbSeeds();
    if (argc == 3) GameDataSeeds(argv[2]);
    // Shuts down the units started above.
    StopUnits();
    return 0;
}
