#pragma once

#include <cstdint>
#include <memory>

#include "core/Object.h"
#include "core/Streams.h"
#include "core/Units.h"

// Block-wise static Huffman coder. Coded stream: the byte 4, the total
// input length (32-bit little-endian), then per block of at most BlockSize
// input bytes: n (16-bit little-endian), the tree in pre-order (bit 0:
// internal node, left then right subtree; bit 1: leaf and 8-bit value) and
// the n codes (0 = left, 1 = right), bits most significant first, padded
// with 0 bits to the next byte.
class THuffman : public TObject {
public:
    int32_t BlockSize = 32752;

    // Codes the whole source (position 0 to its size), appending at the
    // destination's position; the source's position is restored.
    void HuffEncode(TStream& source, TStream& destination);

    // Decodes one coded stream from the source's position, appending at the
    // destination's position. Truncated or inconsistent data (a tree larger
    // than 512 nodes, blocks that do not add up to the total) raises
    // ECodingError (CodingUnit.h).
    void HuffDecode(TStream& source, TStream& destination);
};

extern std::unique_ptr<THuffman> Huffman;

extern const TUnitInfo HuffmanUnitInfo;
