#pragma once

#include <cstdint>

#include "core/Streams.h"
#include "core/Units.h"

// Run-length coder. A coded block is the mode byte (5: any bytes, 6: all
// bytes below 0x80), the block's total length with header (32-bit
// little-endian) and the tokens.
//   mode 5: control c >= 0x80: next byte repeated c - 0x7F times;
//           c < 0x80: the next c + 1 bytes are literals.
//   mode 6: a byte below 0x80 is itself; b >= 0x80 is a run of b - 0x80,
//           the next byte k giving the length k + 1.

// Codes count bytes (fewer when the source ends first) from the source's
// position into one block appended at the destination's position, then
// rewinds the destination to 0.
void RLEEncode(TStream& source, TStream& destination, int64_t count);

// Decodes one block from the source's position into the destination, then
// rewinds the destination to 0. A mode other than 5 or 6 writes nothing and
// puts the source back. A block that ends before its declared length or
// unpacks beyond MaxUnpackedSize raises ECodingError (CodingUnit.h).
void RLEDecode(TStream& source, TStream& destination);

extern const TUnitInfo RLEUnitInfo;
