/*
 * Reads a K16 picture: width and height stored minus one, then two little-endian bytes per pixel,
 * split into three bytes.
 */
#include "pictures/K16ReaderUnit.h"

#include "core/Logger.h"
#include "core/Streams.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"

namespace {

const char* const TagReadK16 = "RawPictureUnit, TRawPicture.ReadK16";

}  // namespace

void ReadK16(TRawPicture& picture, TStream& stream) {
    // A stored 0 means a size of 1, so sizes run from 1 to 65536.
    const int32_t width = GetU16(stream) + 1;
    const int32_t height = GetU16(stream) + 1;
    if (!AllocateFromFile(picture, width, height, stream.Remaining(), TagReadK16)) return;
    ReadRows(stream, picture, 2, [](int32_t i) { return i; }, [](const uint8_t* src, size_t n, uint8_t* dst) {
        for (size_t i = 0; i < n; ++i, src += 2, dst += 3) {
            const uint32_t v = src[0] | (src[1] << 8);
            // Each field is shifted to the top of its byte, leaving the low bits zero: v = 0xFFFF
            // gives 248, 252, 248.
            dst[0] = static_cast<uint8_t>((v & 0x1F) << 3);
            dst[1] = static_cast<uint8_t>((v & 0x7E0) >> 3);
            dst[2] = static_cast<uint8_t>((v >> 11) << 3);
        }
    });
}
