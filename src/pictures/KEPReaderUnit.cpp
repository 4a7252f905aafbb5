/*
 * Reads a KEP picture: 16-bit width and height, then one index byte per pixel looked up in
 * CurrentPalette with each entry's byte order reversed.
 */
#include "pictures/KEPReaderUnit.h"

#include "core/Logger.h"
#include "core/Streams.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"

namespace {

const char* const TagReadKEP = "RawPictureUnit, TRawPicture.ReadKEP";

}  // namespace

void ReadKEP(TRawPicture& picture, TStream& stream) {
    int32_t width = GetU16(stream);
    int32_t height = GetU16(stream);
    // When the file size equals (w + 1)(h + 1) + 4, the header held sizes minus one: a header of
    // 9, 9 in a 104-byte file means 10 × 10.
    if (stream.Size() == static_cast<int64_t>(width + 1) * (height + 1) + 4) {
        ++width;
        ++height;
    }
    if (!AllocateFromFile(picture, width, height, stream.Remaining(), TagReadKEP)) return;
    ReadRows(stream, picture, 1, [](int32_t i) { return i; }, [](const uint8_t* src, size_t n, uint8_t* dst) {
        ExpandIndexedReversed(src, n, CurrentPalette.data(), dst);
    });
}
