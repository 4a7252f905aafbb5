/*
 * Reads and writes the header's packed integers, which keep the count of further bytes in the top
 * two bits of the first byte.
 */
#include "storage/SPackUnit.h"

#include <string>

#include "core/Exceptions.h"

const TUnitInfo SPackUnitInfo = {"SPackUnit", "1.00", nullptr, nullptr};

uint32_t ReadPackedInt(TStream& stream) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    stream.ReadBuffer(bytes, 1);
    const int more = bytes[0] >> 6;
    if (more > 0) stream.ReadBuffer(bytes + 1, more);
    uint32_t value = bytes[0] & 0x3Fu;
    // Each further byte is appended below the six low bits: 0x41 0x02 reads as more 1, value 1,
    // then (1 << 8) | 2 = 258.
    for (int i = 1; i <= more; ++i) value = (value << 8) | bytes[i];
    return value;
}

int32_t PackedIntSize(uint32_t value) {
    if (value < (1u << 6)) return 1;
    if (value < (1u << 14)) return 2;
    if (value < (1u << 22)) return 3;
    return 4;
}

void WritePackedInt(TStream& stream, uint32_t value) {
    if (value > MaxPackedInt)
        throw EWriteError("Packed integer out of range: " + std::to_string(value));
    const int32_t size = PackedIntSize(value);
    uint8_t bytes[4];
    for (int32_t i = size - 1; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
    // PackedIntSize keeps the leading byte below 64, so its top two bits are free for the count:
    // 258 is first laid out as 0x01 0x02 and then tagged 0x41 0x02.
    bytes[0] = static_cast<uint8_t>(bytes[0] | ((size - 1) << 6));
    stream.WriteBuffer(bytes, size);
}
