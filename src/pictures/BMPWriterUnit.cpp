/*
 * Encodes a TRawPicture as an uncompressed 24-bit BMP. The whole file is built in a memory stream
 * and copied to the target only once it is complete. WriteBMPFile likewise renders first and only
 * then creates the disk file.
 */
#include "pictures/BMPWriterUnit.h"

#include <algorithm>
#include <vector>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "pictures/RawPictureUnit.h"

namespace {

constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t InfoHeaderSize = 40;

}  // namespace

bool WriteBMP(TStream& stream, const TRawPicture& picture) {
    if (!picture.Pixels || picture.Width <= 0 || picture.Height <= 0) return false;
    const uint32_t rowBytes = static_cast<uint32_t>(picture.Width) * 3;
    // Rows round up to 4 bytes: width 5 gives 15 bytes, padded to 16.
    const uint32_t paddedRow = (rowBytes + 3) & ~3u;
    const uint32_t imageSize = paddedRow * static_cast<uint32_t>(picture.Height);
    const uint32_t offset = FileHeaderSize + InfoHeaderSize;
    TMemoryStream out;
    out.WriteBuffer("BM", 2);
    out.WriteU32(offset + imageSize);
    out.WriteU32(0);  // reserved
    out.WriteU32(offset);
    out.WriteU32(InfoHeaderSize);
    out.WriteI32(picture.Width);
    out.WriteI32(picture.Height);
    out.WriteU16(1);   // planes
    out.WriteU16(24);  // bits per pixel
    out.WriteU32(0);   // no compression
    out.WriteU32(imageSize);
    for (int i = 0; i < 4; ++i) out.WriteU32(0);  // resolution, colours used and important
    std::vector<uint8_t> row(paddedRow, 0);
    // Rows go out bottom-up to match the positive height in the header, with the pixel bytes
    // copied in stored order.
    for (int32_t y = picture.Height - 1; y >= 0; --y) {
        const uint8_t* pixels = picture.PixelAt(0, y);
        // Only the first rowBytes are overwritten, so the padding stays zero on every row.
        std::copy(pixels, pixels + rowBytes, row.begin());
        out.WriteBuffer(row.data(), paddedRow);
    }
    stream.WriteBuffer(out.Memory(), out.Size());
    return true;
}

bool WriteBMPFile(const std::string& fileName, const TRawPicture& picture) {
    TMemoryStream data;
    if (!WriteBMP(data, picture)) return false;
    // A failure to create or write the file is reported as false instead of an exception.
    try {
        TFileStream file(fileName, TFileMode::Create);
        file.WriteBuffer(data.Memory(), data.Size());
    } catch (const Exception&) {
        return false;
    }
    return true;
}
