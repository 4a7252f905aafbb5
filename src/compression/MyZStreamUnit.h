#pragma once

#include <cstdint>

#include "core/Streams.h"
#include "core/Units.h"

// zlib framing over streams. Deflate runs at level 9 with the zlib header
// and Adler-32 trailer (window 15 bits, memory level 8, default strategy),
// so streams start with 0x78 0xDA. skipHeader selects raw deflate data
// without header and trailer (unused by the system, kept for callers).

// Deflates count bytes (fewer when the source ends first) from the source's
// position and appends the zlib stream at the destination's position.
void ZCompress(TStream& source, TStream& destination, int64_t count, bool skipHeader = false);

// Inflates one zlib stream from the source's position and appends the
// result at the destination's position. The source is left just after the
// stream's last byte. Raises EZlibError for corrupt or truncated data and
// when the result would exceed MaxUnpackedSize (CodingUnit.h).
void ZDecompress(TStream& source, TStream& destination, bool skipHeader = false);

extern const TUnitInfo MyZStreamUnitInfo;
