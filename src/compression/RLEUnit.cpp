/*
 * Packs bytes into one run-length block and unpacks such a block, with two token layouts chosen by
 * whether any input byte has its top bit set. RLEEncode reads the whole input, emits tokens behind
 * a five-byte header and patches the length in last. RLEDecode checks the mode and the declared
 * length, then expands the tokens, checking each growth against MaxUnpackedSize.
 */
#include "compression/RLEUnit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "compression/CodingUnit.h"

const TUnitInfo RLEUnitInfo = {"RLEUnit", "1.25a", nullptr, nullptr};

namespace {

constexpr uint8_t ModeAnyBytes = 5;
constexpr uint8_t ModeLowBytes = 6;
constexpr int64_t HeaderSize = 5;

// Mode 5 literals go out in pieces of at most 128 bytes, each behind a control byte of piece - 1.
// In mode 6 all bytes are below 0x80, so they decode as themselves and need no control byte.
void PutLiterals(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count, bool anyBytes) {
    if (!anyBytes) {
        out.insert(out.end(), bytes, bytes + count);
        return;
    }
    while (count > 0) {
        size_t piece = std::min<size_t>(count, 128);
        out.push_back(static_cast<uint8_t>(piece - 1));
        out.insert(out.end(), bytes, bytes + piece);
        bytes += piece;
        count -= piece;
    }
}

// Mode 5 puts the length in the control byte (0x80 + length - 1, so pieces stop at 128). Mode 6
// puts the value there and the length in the next byte, so pieces reach 256: 300 bytes of 0x41
// give C1 FF C1 2B.
void PutRun(std::vector<uint8_t>& out, uint8_t value, size_t count, bool anyBytes) {
    const size_t maxPiece = anyBytes ? 128 : 256;
    while (count > 0) {
        size_t piece = std::min(count, maxPiece);
        if (anyBytes) {
            out.push_back(static_cast<uint8_t>(0x80 + (piece - 1)));
            out.push_back(value);
        } else {
            out.push_back(static_cast<uint8_t>(0x80 + value));
            out.push_back(static_cast<uint8_t>(piece - 1));
        }
        count -= piece;
    }
}

[[noreturn]] void Corrupt(const std::string& why) { throw ECodingError("RLE data error: " + why); }

}  // namespace

void RLEEncode(TStream& source, TStream& destination, int64_t count) {
    count = std::clamp<int64_t>(count, 0, source.Remaining());
    std::vector<uint8_t> in(static_cast<size_t>(count));
    int64_t got = count > 0 ? source.Read(in.data(), count) : 0;
    in.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));

    // Mode 6 is chosen only when every byte is below 0x80, since its literal bytes and run markers
    // are told apart by the top bit.
    const bool anyBytes = std::any_of(in.begin(), in.end(), [](uint8_t b) { return b >= 0x80; });
    std::vector<uint8_t> out;
    out.reserve(in.size() + in.size() / 64 + 16);
    out.push_back(anyBytes ? ModeAnyBytes : ModeLowBytes);
    out.resize(HeaderSize);  // length placeholder

    size_t literalStart = 0;
    size_t i = 0;
    while (i < in.size()) {
        size_t run = 1;
        while (i + run < in.size() && in[i + run] == in[i]) ++run;
        // Any repeat of two or more becomes a run after the pending literals are flushed. In mode
        // 6, 41 41 41 42 gives 06 08 00 00 00 C1 02 42.
        if (run >= 2) {
            PutLiterals(out, in.data() + literalStart, i - literalStart, anyBytes);
            PutRun(out, in[i], run, anyBytes);
            i += run;
            literalStart = i;
        } else {
            ++i;
        }
    }
    PutLiterals(out, in.data() + literalStart, in.size() - literalStart, anyBytes);

    // The length counts the header too; the decoder subtracts HeaderSize from it.
    const uint32_t total = static_cast<uint32_t>(out.size());
    for (int k = 0; k < 4; ++k) out[1 + k] = static_cast<uint8_t>(total >> (8 * k));
    destination.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    destination.SetPosition(0);
}

void RLEDecode(TStream& source, TStream& destination) {
    const int64_t start = source.Position();
    uint8_t mode = 0;
    // When the mode byte is unknown or missing, the source goes back to where it was and nothing
    // is written; a bad body throws instead.
    if (!source.ReadU8(mode) || (mode != ModeAnyBytes && mode != ModeLowBytes)) {
        source.SetPosition(start);
        destination.SetPosition(0);
        return;
    }
    uint32_t total = 0;
    if (!source.ReadU32(total)) Corrupt("block header truncated");
    // A declared length below the header size gives an empty body rather than a negative one.
    const int64_t body = std::max<int64_t>(int64_t(total) - HeaderSize, 0);
    if (body > source.Remaining()) Corrupt("block of " + std::to_string(total) + " bytes is truncated");
    std::vector<uint8_t> in(static_cast<size_t>(body));
    if (body > 0) source.ReadBuffer(in.data(), body);

    std::vector<uint8_t> out;
    auto room = [&out](size_t more) {
        if (static_cast<int64_t>(out.size() + more) > MaxUnpackedSize) Corrupt("unpacked data too large");
    };
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        const uint8_t c = in[i++];
        if (mode == ModeAnyBytes) {
            if (c >= 0x80) {
                if (i >= n) Corrupt("run token cut off");
                // c - 0x7F turns 0x80..0xFF into run lengths 1..128, matching PutRun.
                room(c - 0x7F);
                out.insert(out.end(), static_cast<size_t>(c - 0x7F), in[i++]);
            } else {
                const size_t len = size_t(c) + 1;
                if (n - i < len) Corrupt("literal token cut off");
                room(len);
                out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                           in.begin() + static_cast<std::ptrdiff_t>(i + len));
                i += len;
            }
        } else {
            if (c < 0x80) {
                room(1);
                out.push_back(c);
            } else {
                if (i >= n) Corrupt("run token cut off");
                const size_t len = size_t(in[i++]) + 1;
                room(len);
                out.insert(out.end(), len, static_cast<uint8_t>(c - 0x80));
            }
        }
    }
    if (!out.empty()) destination.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    destination.SetPosition(0);
}
