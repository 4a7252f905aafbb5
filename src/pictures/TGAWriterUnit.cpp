/*
 * Builds a whole TGA file in memory and writes it to the stream with one call, so a refused
 * picture leaves the stream untouched. WriteTGA checks the type and size, splits a glyph-table
 * info block into the image ID and a trailer, and collects a colour map for the mapped types. It
 * then emits the header, ID, map, rows in file order and trailer. PackRow run-length codes each
 * row for types 9 to 11. WriteTGAFile goes through a memory stream, so no file is created when
 * WriteTGA refuses.
 */
#include "pictures/TGAWriterUnit.h"

#include <cstring>
#include <map>
#include <vector>

#include "core/Streams.h"
#include "pictures/RawPictureUnit.h"

namespace {

// Appends the run-length packets of one row of `count` values of `size` bytes.
void PackRow(std::vector<uint8_t>& out, const uint8_t* row, int32_t count, int32_t size) {
    auto same = [&](int32_t a, int32_t b) { return std::memcmp(row + a * size, row + b * size, size) == 0; };
    int32_t i = 0;
    while (i < count) {
        // Two or more equal values become one repeat packet; otherwise a raw packet is written.
        // Example: values A A A B C C give 0x82 A, then raw 0x00 B, then 0x81 C.
        int32_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), row + i * size, row + (i + 1) * size);
            i += run;
            continue;
        }
        int32_t raw = 1;
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) ++raw;
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), row + i * size, row + (i + raw) * size);
        i += raw;
    }
}

// Example: a pure red pixel (255 in px[2]) gives 255*30/100 = 76.
uint8_t Grey(const uint8_t* px) { return static_cast<uint8_t>((px[2] * 30 + px[1] * 59 + px[0] * 11) / 100); }

}  // namespace

bool WriteTGA(TStream& stream, const TRawPicture& picture, uint8_t imageType, bool topDown) {
    const bool mapped = imageType == 1 || imageType == 9;
    const bool grey = imageType == 3 || imageType == 11;
    const bool packed = imageType >= 9;
    if (!(mapped || grey || imageType == 2 || imageType == 10)) return false;
    const int32_t w = picture.Width, h = picture.Height;
    // The header stores width and height as 16-bit fields.
    if (w < 0 || h < 0 || w > 65535 || h > 65535) return false;
    // An empty picture may have no pixel block; a non-empty one must have one.
    if ((w > 0 && h > 0) && !picture.Pixels) return false;

    std::vector<uint8_t> id = picture.Info;
    std::vector<uint8_t> trailer;
    // The 32-byte mask goes in the ID, which ReadTGA sizes as a glyph table. The records go after
    // the pixels, where ReadTGA reads them.
    if (picture.InfoKind == InfoGlyphTable && id.size() >= 32) {
        trailer.assign(id.begin() + 32, id.end());
        id.resize(32);
    }
    // The ID length is a single header byte.
    if (id.size() > 255) return false;

    // Colour map for the mapped types.
    std::map<uint32_t, uint8_t> index;
    std::vector<uint8_t> colourMap;
    if (mapped) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* px = picture.PixelAt(x, y);
                // Indices are given in first-seen order, scanning rows from y = 0.
                uint32_t key = px[0] | (px[1] << 8) | (px[2] << 16);
                if (index.count(key)) continue;
                // A 257th distinct colour refuses the whole picture before any byte is written.
                if (index.size() == 256) return false;
                index[key] = static_cast<uint8_t>(index.size());
                colourMap.insert(colourMap.end(), px, px + 3);
            }
    }

    std::vector<uint8_t> out;
    auto u8 = [&](uint32_t v) { out.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](uint32_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    };
    // Header in order: ID length, map type, image type, first map index 0, map length, 24-bit map
    // entries, origin (0, 0), width, height, depth, descriptor.
    u8(static_cast<uint32_t>(id.size()));
    u8(mapped ? 1 : 0);
    u8(imageType);
    u16(0);
    u16(mapped ? static_cast<uint32_t>(colourMap.size() / 3) : 0);
    u8(mapped ? 24 : 0);
    u16(0);
    u16(0);
    u16(static_cast<uint32_t>(w));
    u16(static_cast<uint32_t>(h));
    u8(mapped || grey ? 8 : 24);
    // Descriptor bit 0x20 is the bit ReadTGA takes as rows stored top to bottom.
    u8(topDown ? 0x20 : 0x00);
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), colourMap.begin(), colourMap.end());

    const int32_t valueSize = mapped || grey ? 1 : 3;
    std::vector<uint8_t> row(static_cast<size_t>(w) * valueSize);
    for (int32_t i = 0; i < h; ++i) {
        // Rows are emitted in file order, so a bottom-up file starts with the picture's last row.
        const int32_t y = topDown ? i : h - 1 - i;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px = picture.PixelAt(x, y);
            // The lookup always finds the key, because the map loop entered every pixel.
            if (mapped) row[x] = index[px[0] | (px[1] << 8) | (px[2] << 16)];
            else if (grey) row[x] = Grey(px);
            else std::memcpy(&row[static_cast<size_t>(x) * 3], px, 3);
        }
        // PackRow is called once per row, so packets never span two rows.
        if (packed) PackRow(out, row.data(), w, valueSize);
        else out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), trailer.begin(), trailer.end());
    stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    return true;
}

bool WriteTGAFile(const std::string& fileName, const TRawPicture& picture, uint8_t imageType, bool topDown) {
    TMemoryStream data;
    if (!WriteTGA(data, picture, imageType, topDown)) return false;
    TFileStream file(fileName, TFileMode::Create);
    file.WriteBuffer(data.Memory(), data.Size());
    return true;
}
