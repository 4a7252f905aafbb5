#pragma once

#include <cstdint>

#include "core/Streams.h"
#include "core/Units.h"

// Packed unsigned integers of 1 to 4 bytes. The top two bits of the first
// byte give the number of further bytes (0 to 3); the value is the first
// byte's low six bits followed by the further bytes, most significant
// first: 0x05 is 5, 0x41 0x02 is 258, 0x80 0x01 0x00 is 256.

constexpr uint32_t MaxPackedInt = (uint32_t(1) << 30) - 1;

// Reads one packed integer; raises EReadError when the stream ends inside it.
uint32_t ReadPackedInt(TStream& stream);

// Writes value in its shortest form; raises EWriteError above MaxPackedInt.
void WritePackedInt(TStream& stream, uint32_t value);

// Number of bytes WritePackedInt uses for value (1 to 4).
int32_t PackedIntSize(uint32_t value);

extern const TUnitInfo SPackUnitInfo;
