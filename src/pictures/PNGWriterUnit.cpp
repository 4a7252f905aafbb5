/*
 * Builds a complete PNG file in memory from 8-bit RGBA pixels. Each row gets a filter byte of 0,
 * and the whole is compressed by zlib at level 9. The result is framed by the signature and the
 * IHDR, IDAT and IEND chunks. Bad sizes or a failed compression throw rather than return partial
 * output.
 */
#include "pictures/PNGWriterUnit.h"

#include <zlib.h>

#include <stdexcept>

const char PNGSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

namespace {

void Put32(std::string& out, uint32_t v) {
    // Most significant byte first, as PNG stores integers: 0x01020304 becomes bytes 1, 2, 3, 4.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Length, type, data, and the CRC of type and data.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    // zlib's crc32, started from 0, is the CRC that PNG chunks carry.
    Put32(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string EncodePNG(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        throw std::invalid_argument("PNG: the size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is not 1 to 65535 each way");
    const size_t row = static_cast<size_t>(width) * 4;
    // The buffer must hold exactly 4 bytes per pixel: 2 × 3 needs 24 bytes.
    if (rgba.size() != row * static_cast<size_t>(height))
        throw std::invalid_argument("PNG: " + std::to_string(rgba.size()) + " bytes of pixels for " +
                                    std::to_string(width) + " x " + std::to_string(height));
    std::string raw;
    // Each row grows by its filter byte: width 2 and height 3 give 3 rows of 9 bytes, 27 in all.
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        raw += '\0';  // filter: none
        raw.append(reinterpret_cast<const char*>(rgba.data()) + row * static_cast<size_t>(y), row);
    }
    // compressBound gives the worst-case output size; compress2 sets packedSize to the bytes
    // actually written, and the buffer is cut to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("PNG: the pixels cannot be compressed");
    packed.resize(packedSize);

    std::string header;
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, filter set 0, no interlace
    std::string out(PNGSignature, 8);
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    // IEND has no data, so the chunk is a zero length, the type and the CRC of the type alone.
    Chunk(out, "IEND", "");
    return out;
}
