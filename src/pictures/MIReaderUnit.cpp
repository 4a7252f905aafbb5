/*
 * Reads an MI picture: a signature word and version word, then a depth code, a skipped word, width
 * and height, and pixel rows top row first. The depth code picks one of three expanders: grey
 * bytes copied to all three channels, three-byte pixels with their byte order reversed, or 16-bit
 * pixels split 5-6-5.
 */
#include "pictures/MIReaderUnit.h"

#include "core/Logger.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"

namespace {

const char* const TagReadMI = "RawPictureUnit, TRawPicture.ReadMI";
const char* const TagReadMI100 = "RawPictureUnit, ReadMI100";

void ReadMI100(TRawPicture& picture, TStream& stream) {
    const uint16_t code = GetU16(stream);
    GetU16(stream);
    const uint16_t width = GetU16(stream);
    const uint16_t height = GetU16(stream);
    int32_t bytesPerPixel;
    // Depth codes are two ASCII characters with the first in the low byte: 'GS' grey, '24' and
    // '16' colour.
    if (code == ('G' | ('S' << 8))) bytesPerPixel = 1;
    else if (code == ('2' | ('4' << 8))) bytesPerPixel = 3;
    else if (code == ('1' | ('6' << 8))) bytesPerPixel = 2;
    else {
        // An unknown code is logged as four hex digits, and the picture is left as it was.
        LogWarning("Invalid color depth! (" + IntToHex(code, 4) + ")", TagReadMI100);
        return;
    }
    // Warnings from the size check carry the ReadMI tag.
    if (!AllocateFromFile(picture, width, height, stream.Remaining(), TagReadMI)) return;
    auto rowOf = [](int32_t i) { return i; };
    if (bytesPerPixel == 1) {
        ReadRows(stream, picture, 1, rowOf, [](const uint8_t* src, size_t n, uint8_t* dst) { ExpandGrey(src, n, dst); });
    } else if (bytesPerPixel == 3) {
        ReadRows(stream, picture, 3, rowOf, [](const uint8_t* src, size_t n, uint8_t* dst) {
            for (size_t i = 0; i < n; ++i, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        });
    } else {
        ReadRows(stream, picture, 2, rowOf, [](const uint8_t* src, size_t n, uint8_t* dst) {
            for (size_t i = 0; i < n; ++i, src += 2, dst += 3) {
                const uint32_t v = src[0] | (src[1] << 8);
                dst[0] = static_cast<uint8_t>((v & 0x1F) << 3);
                // Green is masked to 6 bits, then moved to the top of the byte: v = 0x07E0 gives
                // 0, 252, 0.
                dst[1] = static_cast<uint8_t>(((v >> 5) & 0x3F) << 2);
                dst[2] = static_cast<uint8_t>((v >> 11) << 3);
            }
        });
    }
}

}  // namespace

void ReadMI(TRawPicture& picture, TStream& stream) {
    // Each check consumes its word, so ReadMI100 starts right after the version.
    if (GetU16(stream) != 0x494D) {
        LogWarning("Not an .MI file!", TagReadMI);
        return;
    }
    if (GetU16(stream) != 0x0100) {
        LogWarning("Unknown .MI file version!", TagReadMI);
        return;
    }
    ReadMI100(picture, stream);
}
