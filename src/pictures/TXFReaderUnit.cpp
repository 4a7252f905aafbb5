/*
 * Reads a TXF texture font into a grey picture with a glyph-table info block. It checks the magic
 * and byte-order words, then reads the header with every field swapped when the byte order is
 * reversed. Sizes are checked against the rest of the stream before the texture is allocated. Each
 * glyph's box is placed relative to the texture centre. Glyphs whose box leaves the texture are
 * dropped with one message, and PackGlyphTable turns the rest into the 32-byte block. The texture
 * rows are read last.
 */
#include "pictures/TXFReaderUnit.h"

#include <algorithm>
#include <vector>

#include "core/Streams.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"

void ReadTXF(TRawPicture& picture, TStream& stream) {
    uint8_t magic[4] = {};
    stream.Read(magic, 4);
    if (!(magic[0] == 0xFF && magic[1] == 0x74 && magic[2] == 0x78 && magic[3] == 0x66)) {
        PictureMessage("RTXF: Not a TXF font file.");
        return;
    }
    uint8_t endian[4] = {};
    stream.Read(endian, 4);
    bool swap;
    // Bytes 78 56 34 12 keep values as GetU32 returns them; the reversed order swaps every 32- and
    // 16-bit field read after it.
    if (endian[0] == 0x78 && endian[1] == 0x56 && endian[2] == 0x34 && endian[3] == 0x12) swap = false;
    else if (endian[0] == 0x12 && endian[1] == 0x34 && endian[2] == 0x56 && endian[3] == 0x78) swap = true;
    else {
        PictureMessage("RTXF: Not a TXF font file.");
        return;
    }
    auto u32 = [&]() {
        uint32_t v = GetU32(stream);
        return swap ? __builtin_bswap32(v) : v;
    };
    const uint32_t format = u32();
    const int32_t texWidth = static_cast<int32_t>(u32());
    const int32_t texHeight = static_cast<int32_t>(u32());
    u32();  // maximum ascent
    u32();  // maximum descent
    const uint32_t glyphCount = u32();
    if (format != 0) {
        PictureMessage("RTXF: Only format 0 (TXF_FORMAT_BYTE) supported.");
        return;
    }
    picture.Clear();
    // Each glyph record is 12 bytes. Comparing glyphBytes first keeps the texture's remaining
    // share from going negative.
    const int64_t glyphBytes = static_cast<int64_t>(glyphCount) * 12;
    if (glyphBytes > stream.Remaining() || !PictureSizeFits(texWidth, texHeight, stream.Remaining() - glyphBytes, true)) {
        PictureMessage("RTXF: Font size exceeds the file.");
        return;
    }
    picture.InfoKind = InfoGlyphTable;
    picture.Info.assign(32, 0);
    picture.Allocate(texWidth, texHeight);

    std::vector<TGlyphData> glyphs(glyphCount);
    {
        TFastReader in(stream);
        for (auto& g : glyphs) {
            uint8_t r[12] = {};
            in.Read(r, 12);
            auto u16 = [&](int at) {
                // The 16-bit fields are built low byte first, then swapped like the header.
                uint16_t v = static_cast<uint16_t>(r[at] | (r[at + 1] << 8));
                return swap ? __builtin_bswap16(v) : v;
            };
            // Only the low byte of the code is kept, so codes 256 and above share the 256 slots
            // with lower codes.
            g.Character = u16(0) & 0xFF;
            g.Width = r[2];
            g.Height = r[3];
            g.XOffset = static_cast<int8_t>(r[4]);
            g.YOffset = static_cast<int8_t>(r[5]);
            g.Advance = static_cast<int8_t>(r[6]);
            g.Filler = r[7];
            g.X = static_cast<int16_t>(u16(8));
            g.Y = static_cast<int16_t>(u16(10));
        }
    }
    // The stable sort keeps file order among equal characters. Later entries overwrite earlier
    // boxes, so the last in-texture record for a character wins.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const TGlyphData& a, const TGlyphData& b) { return a.Character < b.Character; });
    bool present[256] = {};
    uint16_t boxes[256][4] = {};
    bool outside = false;
    for (const auto& g : glyphs) {
        // Example: texWidth 256, X -10 and Width 8 give x1 = 118 and a box from 118 to 125.
        const int64_t x1 = texWidth / 2 + g.X;
        const int64_t y1 = texHeight / 2 + g.Y;
        if (x1 < 0 || y1 < 0 || x1 + g.Width > texWidth || y1 + g.Height > texHeight) {
            outside = true;
            continue;
        }
        present[g.Character] = true;
        boxes[g.Character][0] = static_cast<uint16_t>(x1);
        boxes[g.Character][1] = static_cast<uint16_t>(y1);
        // Box corners are inclusive, hence the minus one.
        boxes[g.Character][2] = static_cast<uint16_t>(x1 + g.Width - 1);
        boxes[g.Character][3] = static_cast<uint16_t>(y1 + g.Height - 1);
    }
    if (outside) PictureMessage("RTXF: Glyph box outside the texture ignored.");
    PackGlyphTable(picture.Info, present, boxes, 32);
    // The texture is stored bottom-up, so the first row read fills the picture's last row.
    ReadRows(stream, picture, 1, [&](int32_t i) { return picture.Height - 1 - i; },
             [](const uint8_t* src, size_t n, uint8_t* dst) { ExpandGrey(src, n, dst); });
}
