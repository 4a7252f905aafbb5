/*
 * Huffman-codes data in blocks, each with its own tree. The stream starts with a tag byte and the
 * 32-bit little-endian total length. Each block follows as a 16-bit little-endian count, then the
 * tree in preorder (1 and an 8-bit value for a leaf, 0 then left and right subtrees for an inner
 * node), then the codes most significant bit first, padded to a byte. The encoder builds each tree
 * by merging the two lowest counts in a 512-slot node table. The decoder reads the tree back and
 * decodes through a 10-bit lookup table, walking the tree only for longer codes. The global
 * Huffman is created and freed by the unit's init and done.
 */
#include "compression/HuffmanUnit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "compression/CodingUnit.h"

std::unique_ptr<THuffman> Huffman;

namespace {

void HuffmanInit() { Huffman = std::make_unique<THuffman>(); }
void HuffmanDone() { Huffman.reset(); }

constexpr uint8_t StreamTag = 4;
constexpr int TableSize = 512;
// 512 is past every valid node index, so it marks a node without children, a leaf.
constexpr uint16_t NoChild = TableSize;

// Raises ECodingError, so callers catch a corrupt Huffman stream the same way as corrupt zlib
// data.
[[noreturn]] void Corrupt(const std::string& why) { throw ECodingError("Huffman data error: " + why); }

// ------------------------------------------------------------------ encoder

struct TEncoderNode {
    uint8_t Value = 0;
    // A Count of 0 marks a free slot, where the tree builder may place a new parent.
    uint32_t Count = 0;
    bool Active = false;
    uint16_t Left = NoChild;
    uint16_t Right = NoChild;
};

struct TCode {
    uint32_t Bits = 0;
    int Length = 0;
};

class TBitWriter {
public:
    explicit TBitWriter(std::vector<uint8_t>& out) : Out(out) {}
    // Example: Put(0b101, 3) on an empty output appends one byte and sets bits 7 and 5, giving
    // 0xA0 with Used 3.
    void Put(uint32_t bits, int count) {  // most significant of the count bits first
        for (int k = count - 1; k >= 0; --k) {
            if (Used == 0) Out.push_back(0);
            if ((bits >> k) & 1u) Out.back() |= static_cast<uint8_t>(0x80u >> Used);
            Used = (Used + 1) & 7;
        }
    }
    // Only the next Put is affected: it starts a new byte, and the unused low bits of the last
    // byte stay zero.
    void Align() { Used = 0; }

private:
    std::vector<uint8_t>& Out;
    int Used = 0;  // bits used in the last byte (0: start a new byte)
};

class TBlockEncoder {
public:
    void Encode(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
        // The tables are reset for each block; slot i starts as the leaf of byte value i.
        Nodes.fill(TEncoderNode{});
        for (int i = 0; i < 256; ++i) Nodes[i].Value = static_cast<uint8_t>(i);
        for (size_t i = 0; i < n; ++i) Nodes[data[i]].Count++;
        int active = 0;
        for (int i = 0; i < 256; ++i)
            if (Nodes[i].Count > 0) {
                Nodes[i].Active = true;
                ++active;
            }
        int root = -1;
        // Each merge removes two active nodes and adds one, so the loop ends with the root alone,
        // or with none for an empty block.
        while (active >= 2) {
            const int first = TakeLowest();
            const int second = TakeLowest();
            int parent = 0;
            while (parent < TableSize && Nodes[parent].Count != 0) ++parent;
            if (parent == TableSize) throw ECodingError("Huffman coder error: node table overflow");
            Nodes[parent].Count = Nodes[first].Count + Nodes[second].Count;
            Nodes[parent].Left = static_cast<uint16_t>(first);
            Nodes[parent].Right = static_cast<uint16_t>(second);
            Nodes[parent].Active = true;
            --active;
        }
        // The only node still active is the root. When a single byte value occurs, that leaf is
        // the root with a code of length 0, so Put writes no code bits.
        for (int i = 0; i < TableSize && root < 0; ++i)
            if (Nodes[i].Active) root = i;

        // The caller keeps n at or below 0xFFFF, so the two bytes hold it in full.
        out.push_back(static_cast<uint8_t>(n & 0xFF));
        out.push_back(static_cast<uint8_t>(n >> 8));
        TBitWriter bits(out);
        if (root >= 0) {
            // Writing the tree also fills Codes, which the data loop then uses.
            WriteTree(bits, root, TCode{});
            for (size_t i = 0; i < n; ++i) bits.Put(Codes[data[i]].Bits, Codes[data[i]].Length);
        }
        // Each block starts on a byte boundary, matching the decoder's Align after every block.
        bits.Align();
    }

private:
    // On equal counts the lowest slot index wins, since only a strictly smaller count replaces the
    // choice.
    int TakeLowest() {
        int best = -1;
        for (int i = 0; i < TableSize; ++i)
            if (Nodes[i].Active && (best < 0 || Nodes[i].Count < Nodes[best].Count)) best = i;
        Nodes[best].Active = false;
        return best;
    }

    // The left child extends the code with bit 0 and the right with bit 1, appended at the low
    // end, so Bits is emitted most significant bit first.
    void WriteTree(TBitWriter& bits, int node, TCode code) {
        const TEncoderNode& e = Nodes[node];
        if (e.Left == NoChild) {
            bits.Put(1, 1);
            bits.Put(e.Value, 8);
            Codes[e.Value] = code;
            return;
        }
        bits.Put(0, 1);
        WriteTree(bits, e.Left, TCode{code.Bits << 1, code.Length + 1});
        WriteTree(bits, e.Right, TCode{(code.Bits << 1) | 1u, code.Length + 1});
    }

    std::array<TEncoderNode, TableSize> Nodes;
    std::array<TCode, 256> Codes;
};

// ------------------------------------------------------------------ decoder

class TBitReader {
public:
    TBitReader(const std::vector<uint8_t>& data) : Data(data) {}
    size_t BytePos() const { return Pos; }
    // The position in bits from the start of the data.
    uint64_t BitPos() const { return uint64_t(Pos) * 8 + static_cast<uint64_t>(Used); }
    // HuffDecode uses this to move past the codes decoded straight from the buffer by TCodeTable.
    void SetBitPos(uint64_t bit) {
        Pos = static_cast<size_t>(bit >> 3);
        Used = static_cast<int>(bit & 7);
    }
    void Align() {
        if (Used) {
            ++Pos;
            Used = 0;
        }
    }
    // Byte-sized fields always start on a byte boundary, so any partial byte is skipped first.
    uint8_t Byte() {
        Align();
        if (Pos >= Data.size()) Corrupt("data ends early");
        return Data[Pos++];
    }
    unsigned Bit() {
        if (Pos >= Data.size()) Corrupt("data ends early");
        // Bits are taken most significant first, the order TBitWriter writes them.
        unsigned bit = (Data[Pos] >> (7 - Used)) & 1u;
        if (++Used == 8) {
            Used = 0;
            ++Pos;
        }
        return bit;
    }
    uint8_t Bits8() {
        unsigned value = 0;
        for (int k = 0; k < 8; ++k) value = (value << 1) | Bit();
        return static_cast<uint8_t>(value);
    }

private:
    const std::vector<uint8_t>& Data;
    size_t Pos = 0;
    int Used = 0;
};

struct TDecoderNode {
    bool Leaf = false;
    uint8_t Value = 0;
    uint16_t Left = 0;
    uint16_t Right = 0;
};

class TTreeReader {
public:
    explicit TTreeReader(TBitReader& bits) : Bits(bits) {}

    // Reads one tree; returns its root (index 0).
    void Read() {
        // Nodes are numbered in the order read, so the root is always node 0 and an inner node's
        // left child is the next index.
        Count = 0;
        ReadNode();
    }
    const TDecoderNode& operator[](size_t i) const { return Nodes[i]; }

private:
    uint16_t ReadNode() {
        // Caps the node count at the array size, so a malformed tree cannot run past the table.
        if (Count == TableSize) Corrupt("Huffman tree error! (more than 512 nodes)");
        const uint16_t index = static_cast<uint16_t>(Count++);
        if (Bits.Bit()) {
            Nodes[index].Leaf = true;
            Nodes[index].Value = Bits.Bits8();
        } else {
            Nodes[index].Leaf = false;
            const uint16_t left = ReadNode();
            const uint16_t right = ReadNode();
            Nodes[index].Left = left;
            Nodes[index].Right = right;
        }
        return index;
    }

    TBitReader& Bits;
    std::array<TDecoderNode, TableSize> Nodes;
    int Count = 0;
};

// Table-driven decoding of one block's codes: the next LookupBits bits index
// a table that gives the leaf and its code length when the code is that
// short, else the tree node reached after those bits, from which the walk
// goes on bit by bit. Bits are taken from a 64-bit big-endian window loaded
// at the current bit position.
class TCodeTable {
public:
    static constexpr int LookupBits = 10;

    void Build(const TTreeReader& tree) {
        Tree = &tree;
        Fill(0, 0, 0);
    }

    // Decodes n values from bit position `bit` of data (size bytes) into
    // out; returns the bit position after the last code.
    uint64_t Decode(const uint8_t* data, size_t size, uint64_t bit, uint8_t* out, uint32_t n) const {
        const uint64_t end = uint64_t(size) * 8;
        for (uint32_t i = 0; i < n; ++i) {
            const uint64_t window = Window(data, size, bit);
            const TEntry e = Table[window >> (64 - LookupBits)];
            if (e.Length > 0) {
                // Past the end the window is zero-padded, and those zeros could match a short
                // code, so the code's end is checked against the data.
                if (bit + e.Length > end) Corrupt("data ends early");
                out[i] = static_cast<uint8_t>(e.Item);
                bit += e.Length;
                continue;
            }
            // Length 0: the 10 looked-up bits lead to the stored node, and the rest of the code is
            // walked one bit at a time.
            if (bit + LookupBits > end) Corrupt("data ends early");
            bit += LookupBits;
            const TDecoderNode* node = &(*Tree)[e.Item];
            while (!node->Leaf) {
                if (bit >= end) Corrupt("data ends early");
                const unsigned b = (data[bit >> 3] >> (7 - (bit & 7))) & 1u;
                node = &(*Tree)[b ? node->Right : node->Left];
                ++bit;
            }
            out[i] = node->Value;
        }
        return bit;
    }

private:
    struct TEntry {
        uint16_t Item = 0;   // the value of a leaf (Length > 0), else a node index
        uint8_t Length = 0;  // code length, 0: the code is longer than LookupBits
    };

    // Entries for the node at `depth` bits reached by `code`.
    void Fill(uint16_t index, int depth, uint32_t code) {
        const TDecoderNode& node = (*Tree)[index];
        if (node.Leaf) {
            // A leaf at depth d covers every entry that starts with its code. Example: depth 3,
            // code 101 fills 128 entries from 640.
            const uint32_t first = code << (LookupBits - depth);
            const uint32_t count = 1u << (LookupBits - depth);
            for (uint32_t k = 0; k < count; ++k) Table[first + k] = TEntry{node.Value, static_cast<uint8_t>(depth)};
            return;
        }
        // A code that is still open after 10 bits stores the node reached, with Length 0. Every
        // inner node has two children, so every entry is rewritten on each Build.
        if (depth == LookupBits) {
            Table[code] = TEntry{index, 0};
            return;
        }
        Fill(node.Left, depth + 1, code << 1);
        Fill(node.Right, depth + 1, (code << 1) | 1u);
    }

    // 64 bits from `bit` on, most significant first; zeros past the end.
    static uint64_t Window(const uint8_t* data, size_t size, uint64_t bit) {
        const size_t at = static_cast<size_t>(bit >> 3);
        uint64_t w = 0;
        if (at + 8 <= size) {
            std::memcpy(&w, data + at, 8);
            // The swap puts the first byte in the most significant position, as on a little-endian
            // host.
            w = __builtin_bswap64(w);
        } else {
            for (size_t k = 0; k < 8; ++k) w = (w << 8) | (at + k < size ? data[at + k] : 0u);
        }
        // Shifting drops the bits already used in the first byte, leaving at least 57 real bits,
        // more than the 10 looked up.
        return w << (bit & 7);
    }

    const TTreeReader* Tree = nullptr;
    std::array<TEntry, size_t(1) << LookupBits> Table;
};

}  // namespace

const TUnitInfo HuffmanUnitInfo = {"HuffmanUnit", "1.03a", HuffmanInit, HuffmanDone};

void THuffman::HuffEncode(TStream& source, TStream& destination) {
    const int64_t saved = source.Position();
    source.SetPosition(0);
    // The whole source is read from position 0, and its position is restored afterwards.
    std::vector<uint8_t> in(static_cast<size_t>(std::max<int64_t>(source.Size(), 0)));
    int64_t got = in.empty() ? 0 : source.Read(in.data(), static_cast<int64_t>(in.size()));
    in.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    source.SetPosition(saved);

    // n is stored in 16 bits.
    const size_t block = static_cast<size_t>(std::clamp<int32_t>(BlockSize, 1, 0xFFFF));
    std::vector<uint8_t> out;
    out.reserve(in.size() / 2 + 64);
    out.push_back(StreamTag);
    // The total is cut to 32 bits; an empty input yields only the tag and the total, 5 bytes.
    const uint32_t total = static_cast<uint32_t>(in.size());
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(total >> (8 * k)));
    // Allocated once and reused for every block, since the encoder holds two fixed tables.
    auto encoder = std::make_unique<TBlockEncoder>();
    for (size_t at = 0; at < in.size(); at += block)
        encoder->Encode(in.data() + at, std::min(block, in.size() - at), out);
    destination.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void THuffman::HuffDecode(TStream& source, TStream& destination) {
    // Decoding starts at the current position, unlike HuffEncode, which reads from 0.
    const int64_t start = source.Position();
    std::vector<uint8_t> in(static_cast<size_t>(source.Remaining()));
    if (!in.empty()) source.ReadBuffer(in.data(), static_cast<int64_t>(in.size()));

    TBitReader bits(in);
    bits.Byte();  // the stream tag, not checked
    uint32_t total = 0;
    for (int k = 0; k < 4; ++k) total |= uint32_t(bits.Byte()) << (8 * k);
    if (int64_t(total) > MaxUnpackedSize) Corrupt("unpacked data too large");

    TByteVector out;
    auto tree = std::make_unique<TTreeReader>(bits);
    auto table = std::make_unique<TCodeTable>();
    // Each block count must lie in 1..left, so the blocks add up to exactly the total.
    uint32_t left = total;
    while (left > 0) {
        const uint32_t n = bits.Byte() | (uint32_t(bits.Byte()) << 8);
        if (n == 0 || n > left) Corrupt("block length " + std::to_string(n) + " does not fit the total");
        tree->Read();
        const TDecoderNode& root = (*tree)[0];
        const size_t at = out.size();
        out.resize(at + n);  // grows without zero-filling; every byte is written below
        // A single-leaf tree means every byte of the block is that value and no code bits follow.
        if (root.Leaf) {
            std::memset(out.data() + at, root.Value, n);
        } else {
            table->Build(*tree);
            bits.SetBitPos(table->Decode(in.data(), in.size(), bits.BitPos(), out.data() + at, n));
        }
        bits.Align();
        left -= n;
    }
    // The source is left just after the consumed bytes, so any trailing data stays unread.
    source.SetPosition(start + static_cast<int64_t>(bits.BytePos()));
    // Output is written only after every block has decoded; a corrupt block throws before anything
    // reaches the destination.
    if (!out.empty()) destination.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}
