/*
 * Reads a GSD picture: 16-bit width and height followed directly by one grey byte per pixel, top
 * row first, each copied to all three channels.
 */
#include "pictures/GSDReaderUnit.h"

#include "core/Logger.h"
#include "core/Streams.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"

namespace {

const char* const TagReadGSD = "RawPictureUnit, TRawPicture.ReadGSD";

}  // namespace

void ReadGSD(TRawPicture& picture, TStream& stream) {
    const uint16_t width = GetU16(stream);
    const uint16_t height = GetU16(stream);
    // Logs a warning and stops when the bytes after the header are too few.
    if (!AllocateFromFile(picture, width, height, stream.Remaining(), TagReadGSD)) return;
    ReadRows(stream, picture, 1, [](int32_t i) { return i; },
             [](const uint8_t* src, size_t n, uint8_t* dst) { ExpandGrey(src, n, dst); });
}
