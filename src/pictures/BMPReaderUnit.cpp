/*
 * Decodes a Windows V3 BMP from the stream's current position into three-byte pixels of a
 * TRawPicture. The header is read field by field and the sizes are checked against the bytes left.
 * When present, the colour table becomes a 768-byte lookup of three bytes per entry. Run-length
 * 8-bit data is decoded here pixel by pixel. Uncompressed rows go through ReadStoredRows with an
 * expander for each depth. A bad signature, header size or oversized picture logs a warning and
 * returns early.
 */
#include "pictures/BMPReaderUnit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Logger.h"
#include "core/Streams.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"

namespace {

const char* const TagReadBMP = "RawPictureUnit, TRawPicture.ReadBMP";

}  // namespace

void ReadBMP(TRawPicture& picture, TStream& stream, bool setPalette) {
    const int64_t start = stream.Position();
    // The two-byte 'BM' signature.
    if (GetU16(stream) != 0x4D42) {
        LogWarning("Not a .BMP file!", TagReadBMP);
        return;
    }
    GetU32(stream);  // file size
    GetU32(stream);  // reserved
    const uint32_t pixelOffset = GetU32(stream);
    if (GetU32(stream) != 40) {
        LogWarning("Only Windows V3 BMP header supported!", TagReadBMP);
        return;
    }
    const int32_t width = static_cast<int32_t>(GetU32(stream));
    // A negative height marks a top-down file; it is widened to 64 bits before std::abs so the
    // most negative 32-bit value cannot overflow.
    const int64_t signedHeight = static_cast<int32_t>(GetU32(stream));
    const int64_t height = std::abs(signedHeight);
    const bool topDown = signedHeight < 0;  // rows stored top row first
    GetU16(stream);  // planes
    const uint16_t bits = GetU16(stream);
    const uint32_t compression = GetU32(stream);
    GetU32(stream);  // image size
    GetU32(stream);  // X resolution
    GetU32(stream);  // Y resolution
    const uint32_t coloursUsed = GetU32(stream);
    GetU32(stream);  // colours important

    picture.Clear();
    // Stored rows are padded to a multiple of 4 bytes: width 10 at 4 bits gives (40 + 31) / 32 * 4
    // = 8 bytes. A negative width counts as zero.
    const int64_t rowBytes = ((static_cast<int64_t>(std::max(width, 0)) * bits + 31) / 32) * 4;
    uint32_t paletteSize = 0;
    // Only 1, 4 and 8 bits have a colour table; a colours-used count of 0 means the full 2^bits
    // entries, e.g. 16 for 4 bits.
    if (bits == 1 || bits == 4 || bits == 8) paletteSize = coloursUsed == 0 ? 1u << bits : coloursUsed;
    // The lookup table has room for 256 entries, and the size check counts only the bytes after
    // the 54 header bytes.
    if (rowBytes > 16384 || paletteSize > 256 || !PictureSizeFits(width, height, stream.Size() - start - 54, true)) {
        LogWarning(PictureTooLarge, TagReadBMP);
        return;
    }
    picture.Allocate(width, static_cast<int32_t>(height));

    // Entries the file does not supply stay zero.
    uint8_t table[768] = {};
    if (paletteSize > 0) {
        stream.SetPosition(start + 54);
        std::vector<uint8_t> entries(paletteSize * 4);
        stream.Read(entries.data(), static_cast<int64_t>(entries.size()));
        // File entries are four bytes; the first three are kept in file order and the fourth is
        // dropped.
        for (uint32_t i = 0; i < paletteSize; ++i) std::memcpy(table + i * 3, entries.data() + i * 4, 3);
        if (setPalette) std::memcpy(CurrentPalette.data(), table, paletteSize * 3);
        // The rows start at the pixel offset when it lies past the palette
        // and inside the file; otherwise they follow the palette.
        if (pixelOffset >= 54 + entries.size() && start + pixelOffset < stream.Size())
            stream.SetPosition(start + pixelOffset);
    } else if (bits == 24) {
        // 24-bit files have no table, so the rows start at the pixel offset.
        stream.SetPosition(start + pixelOffset);
    }
    // An empty picture reads no rows.
    if (picture.Width <= 0 || picture.Height <= 0) return;

    // Maps the i-th stored row to a picture row: in a bottom-up file the first stored row is the
    // last picture row.
    auto rowOf = [&](int32_t i) { return topDown ? i : picture.Height - 1 - i; };
    if (bits == 8 && compression == 1) {
        TFastReader in(stream);
        // Line ends and deltas move on to later stored rows: up the picture
        // in bottom-up files, down it in top-down ones.
        const int64_t down = topDown ? 1 : -1;
        int64_t x = 0, y = topDown ? 0 : picture.Height - 1;
        // Pixels that a delta or a long run pushes outside the picture are dropped, but they still
        // advance x.
        auto put = [&](uint8_t index) {
            if (x >= 0 && x < picture.Width && y >= 0 && y < picture.Height) std::memcpy(picture.PixelAt(int32_t(x), int32_t(y)), table + index * 3, 3);
            ++x;
        };
        uint8_t count, value;
        // Decoding stops when y leaves the picture or the stream runs out.
        while (y >= 0 && y < picture.Height && in.Get(count) && in.Get(value)) {
            if (count > 0) {
                for (int k = 0; k < count; ++k) put(value);
                continue;
            }
            // After a zero count the value is an escape: 0 ends the line, 1 ends the picture, 2
            // moves by the next two bytes, 3 to 255 start that many literal indices.
            if (value == 0) {
                x = 0;
                y += down;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                uint8_t dx, dy;
                if (!in.Get(dx) || !in.Get(dy)) break;
                x += dx;
                y += down * dy;
            } else {
                uint8_t literal[256];
                // Literal runs are padded to an even byte count: 5 indices take 6 bytes and the
                // sixth is skipped.
                size_t padded = value + (value & 1);
                size_t got = in.Read(literal, padded);
                for (size_t k = 0; k < std::min<size_t>(got, value); ++k) put(literal[k]);
                if (got != padded) break;
            }
        }
        return;
    }
    // The first lambda turns a byte count into the pixels it holds: 8 per byte at 1 bit, 2 at 4
    // bits, 1 at 8, one per 3 bytes at 24.
    const size_t stored = static_cast<size_t>(rowBytes);
    switch (bits) {
    case 1:
        ReadStoredRows(stream, picture, stored, [](size_t got) { return got * 8; }, rowOf,
                       [&](const uint8_t* src, size_t n, uint8_t* dst) {
                           // Bit 7 of each byte is the leftmost of its eight pixels.
                           for (size_t x = 0; x < n; ++x, dst += 3)
                               std::memcpy(dst, table + ((src[x >> 3] >> (7 - (x & 7))) & 1) * 3, 3);
                       });
        break;
    case 4:
        ReadStoredRows(stream, picture, stored, [](size_t got) { return got * 2; }, rowOf,
                       [&](const uint8_t* src, size_t n, uint8_t* dst) {
                           for (size_t x = 0; x < n; ++x, dst += 3) {
                               const uint8_t b = src[x >> 1];
                               // The high nibble is the left pixel of each pair.
                               std::memcpy(dst, table + ((x & 1) ? (b & 0x0F) : (b >> 4)) * 3, 3);
                           }
                       });
        break;
    case 8:
        ReadStoredRows(stream, picture, stored, [](size_t got) { return got; }, rowOf,
                       [&](const uint8_t* src, size_t n, uint8_t* dst) { ExpandIndexed(src, n, table, dst); });
        break;
    case 24:
        ReadStoredRows(stream, picture, stored, [](size_t got) { return got / 3; }, rowOf,
                       [](const uint8_t* src, size_t n, uint8_t* dst) { std::memcpy(dst, src, n * 3); });
        break;
    // Other depths read no pixels.
    default:
        break;
    }
}
