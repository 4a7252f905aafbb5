#include "progress/Code1732Unit.h"

#include "core/QVToolbox.h"
#include "core/Random.h"
#include "core/SysUtils.h"

std::unique_ptr<TCoder1732> Coder1732;

namespace {

// How the pair of bit j combines into it: j mod 3 = 0 AND, 1 OR, 2 XOR.
enum class TPairMode { And, Or, Xor };

TPairMode ModeOf(int j) {
    switch (j % 3) {
        case 0: return TPairMode::And;
        case 1: return TPairMode::Or;
        default: return TPairMode::Xor;
    }
}

// A random pair (as a two-bit number, first bit high) that combines to bit.
uint32_t PairFor(TPairMode mode, uint32_t bit) {
    switch (mode) {
        case TPairMode::And:  // 11, or one of 00 01 10
            return bit ? 3u : static_cast<uint32_t>(CoderRandom.Next(3));
        case TPairMode::Or:  // 00, or one of 01 10 11
            return bit ? static_cast<uint32_t>(CoderRandom.Next(3)) + 1u : 0u;
        default:  // one of 01 10, or one of 00 11
            return bit ? static_cast<uint32_t>(CoderRandom.Next(2)) + 1u
                       : static_cast<uint32_t>(CoderRandom.Next(2)) * 3u;
    }
}

uint32_t Combine(TPairMode mode, uint32_t high, uint32_t low) {
    switch (mode) {
        case TPairMode::And: return high & low;
        case TPairMode::Or: return high | low;
        default: return high ^ low;
    }
}

void InitUnit() { Coder1732 = std::make_unique<TCoder1732>(); }
void DoneUnit() { Coder1732.reset(); }

}  // namespace

const TUnitInfo Code1732UnitInfo = {"Code1732Unit", "1.04", InitUnit, DoneUnit};

// Code bits, most significant first: bit 16, the pairs of bits 15 .. 1 (bit
// j in code bits 2j and 2j - 1), bit 0.
std::string TCoder1732::Encode(int32_t value) const {
    const uint32_t x = static_cast<uint32_t>(value);
    uint32_t code = ((x >> 16) & 1u) << 31;
    for (int j = 15; j >= 1; --j) code |= PairFor(ModeOf(j), (x >> j) & 1u) << (2 * j - 1);
    code |= x & 1u;
    return IntToHex(code, 8);
}

int32_t TCoder1732::Decode(const std::string& text) const {
    if (text.size() != 8) return -1;
    const uint32_t n = static_cast<uint32_t>(HexToInt(text));
    uint32_t value = ((n >> 31) & 1u) << 16;
    for (int j = 15; j >= 1; --j)
        value |= Combine(ModeOf(j), (n >> (2 * j)) & 1u, (n >> (2 * j - 1)) & 1u) << j;
    value |= n & 1u;
    return static_cast<int32_t>(value);
}
