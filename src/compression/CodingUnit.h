#pragma once

#include <cstdint>
#include <memory>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "core/Units.h"

// Byte filters of the packing pipeline and what the decoders share.

// Largest unpacked result any decoder of the pipeline produces (zlib, RLE,
// Huffman); more is treated as corrupt data. Game entries are far smaller.
constexpr int64_t MaxUnpackedSize = int64_t(64) << 20;

// Coded data (RLE, Huffman) that cannot be decoded: truncated, inconsistent
// or unpacking beyond MaxUnpackedSize. A kind of EZlibError, so callers that
// handle a corrupt packed entry handle all of them alike.
class ECodingError : public EZlibError {
    using EZlibError::EZlibError;
};

// Each filter reads its source from position 0 to the end and returns a new
// stream of the same length positioned at 0.

// Splits the bytes into n planes by index modulo n, plane 0 first.
std::unique_ptr<TMemoryStream> Interleave(TStream& source, int32_t n);
// The inverse of Interleave.
std::unique_ptr<TMemoryStream> Deinterleave(TStream& source, int32_t n);
// out[0] = in[0], out[i] = in[i] - in[i - 1] (mod 256).
std::unique_ptr<TMemoryStream> DeltaEncode(TStream& source);
// out[0] = in[0], out[i] = in[i] + out[i - 1] (mod 256).
std::unique_ptr<TMemoryStream> DeltaDecode(TStream& source);
// DeltaDecode over the stream's own bytes (for a stream nobody else reads),
// leaving it at position 0.
void DeltaDecodeInPlace(TMemoryStream& stream);
// Move-to-front over a 256-entry table starting as the identity.
std::unique_ptr<TMemoryStream> MTFEncode(TStream& source);
std::unique_ptr<TMemoryStream> MTFDecode(TStream& source);

extern const TUnitInfo CodingUnitInfo;
