/*
 * Reads a CEL picture: signature, 16-bit width and height, a 768-byte 6-bit palette at offset 32,
 * and from offset 800 one index byte per pixel, top row first.
 */
#include "pictures/CELReaderUnit.h"

#include <cstring>

#include "core/Logger.h"
#include "core/Streams.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"

namespace {

const char* const TagReadCEL = "RawPictureUnit, TRawPicture.ReadCEL";

}  // namespace

void ReadCEL(TRawPicture& picture, TStream& stream, bool setPalette) {
    const int64_t start = stream.Position();
    if (GetU16(stream) != 0x9119) {
        LogWarning("Not a .CEL file!", TagReadCEL);
        return;
    }
    const uint16_t width = GetU16(stream);
    const uint16_t height = GetU16(stream);
    // The bytes past the 800-byte header must be enough for the pixels, or a warning is logged and
    // nothing more is read.
    if (!AllocateFromFile(picture, width, height, stream.Size() - start - 800, TagReadCEL)) return;
    stream.SetPosition(start + 32);
    uint8_t raw[768] = {};
    stream.Read(raw, 768);
    uint8_t table[768];
    for (int i = 0; i < 256; ++i) {
        // Each 6-bit component is multiplied by 4 (63 becomes 252), and the three components of an
        // entry are stored in reverse order.
        table[i * 3] = static_cast<uint8_t>(raw[i * 3 + 2] * 4);
        table[i * 3 + 1] = static_cast<uint8_t>(raw[i * 3 + 1] * 4);
        table[i * 3 + 2] = static_cast<uint8_t>(raw[i * 3] * 4);
    }
    if (setPalette) std::memcpy(CurrentPalette.data(), table, 768);
    ReadRows(stream, picture, 1, [](int32_t i) { return i; },
             [&](const uint8_t* src, size_t n, uint8_t* dst) { ExpandIndexed(src, n, table, dst); });
}
