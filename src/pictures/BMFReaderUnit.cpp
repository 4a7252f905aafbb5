/*
 * Replaces a picture's info block with a glyph table packed from code-and-box records read until
 * the stream runs short; the pixels are untouched.
 */
#include "pictures/BMFReaderUnit.h"

#include "core/Streams.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"

void ReadBMF(TRawPicture& picture, TStream& stream) {
    // Only the info block is replaced; the pixels stay as they are.
    picture.Info.clear();
    picture.InfoKind = InfoGlyphTable;
    bool present[256] = {};
    uint16_t boxes[256][4] = {};
    while (stream.Remaining() >= 8) {
        const uint8_t code = GetU8(stream);
        // A code that appears more than once keeps the box of its last record.
        for (int k = 0; k < 4; ++k) boxes[code][k] = GetU16(stream);
        present[code] = true;
    }
    PackGlyphTable(picture.Info, present, boxes,
                   GlyphTable::MaskSize + GlyphTable::RecordSize * static_cast<size_t>(stream.Size() / 9));
}
