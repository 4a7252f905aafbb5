#include "compression/MyZStreamUnit.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "compression/CodingUnit.h"
#include "core/Exceptions.h"

namespace {

constexpr int64_t BufferSize = 32768;

// The unit-wide transfer buffer of inflate, made when the unit starts.
std::unique_ptr<std::vector<uint8_t>> ZBuffer;

std::vector<uint8_t>& Buffer() { return StartedService(ZBuffer, "MyZStreamUnit"); }

std::string ZMessage(const char* what, int code, const z_stream& z) {
    std::string text = std::string(what) + " error " + std::to_string(code);
    if (z.msg) text += std::string(": ") + z.msg;
    return text;
}

void ZInit() { ZBuffer = std::make_unique<std::vector<uint8_t>>(BufferSize); }
void ZDone() { ZBuffer.reset(); }

}  // namespace

const TUnitInfo MyZStreamUnitInfo = {"MyZStreamUnit", "1.02", ZInit, ZDone};

void ZCompress(TStream& source, TStream& destination, int64_t count, bool skipHeader) {
    // The input is taken in one piece so that the output is exactly that of
    // zlib's one-call compress2 at the same settings.
    count = std::clamp<int64_t>(count, 0, source.Remaining());
    std::vector<uint8_t> input(static_cast<size_t>(count));
    int64_t got = count > 0 ? source.Read(input.data(), count) : 0;
    input.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));

    z_stream z{};
    int rc = deflateInit2(&z, 9, Z_DEFLATED, skipHeader ? -15 : 15, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) throw EZlibError(ZMessage("deflateInit", rc, z));
    std::vector<uint8_t> out(static_cast<size_t>(BufferSize));
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(input.size());
    do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        rc = deflate(&z, Z_FINISH);
        if (rc == Z_STREAM_ERROR) {
            deflateEnd(&z);
            throw EZlibError(ZMessage("deflate", rc, z));
        }
        int64_t have = static_cast<int64_t>(out.size() - z.avail_out);
        try {
            destination.WriteBuffer(out.data(), have);
        } catch (...) {
            deflateEnd(&z);
            throw;
        }
    } while (rc != Z_STREAM_END);
    deflateEnd(&z);
}

namespace {

// Output room reserved for inflating `packed` bytes: zlib streams do not
// record their unpacked size, and the game's files pack up to about 11 : 1.
int64_t InflateEstimate(int64_t packed) {
    return std::min<int64_t>(std::max<int64_t>(packed, 0) * 16 + 32768, MaxUnpackedSize + 1);
}

// Where inflate takes its input from: straight from a memory stream's bytes,
// or through a block buffer read from any other stream.
class TInflateInput {
public:
    // direct: inflate may read the source's bytes in place (the source is not
    // also the stream being written).
    TInflateInput(TStream& source, bool direct)
        : Source(source), Memory(direct ? dynamic_cast<TMemoryStream*>(&source) : nullptr) {}

    // Gives inflate more input when it has none; false once the source ends.
    bool Refill(z_stream& z) {
        if (z.avail_in > 0) return true;
        if (Ended) return false;
        if (Memory) {
            // All that is left, in pieces that fit zlib's counter.
            const int64_t pos = Memory->Position() + Taken;
            const int64_t n = std::min<int64_t>(std::max<int64_t>(Memory->Size() - pos, 0), 1 << 30);
            if (n <= 0) return !(Ended = true);
            z.next_in = Memory->Memory() + pos;
            z.avail_in = static_cast<uInt>(n);
            Taken += n;
            return true;
        }
        if (Buffer.empty()) Buffer.resize(static_cast<size_t>(BufferSize));
        const int64_t got = Source.Read(Buffer.data(), static_cast<int64_t>(Buffer.size()));
        if (got <= 0) return !(Ended = true);
        z.next_in = Buffer.data();
        z.avail_in = static_cast<uInt>(got);
        return true;
    }

    // Leaves the source just after the stream.
    void Finish(const z_stream& z) {
        if (Memory)
            Memory->SetPosition(Memory->Position() + Taken - z.avail_in);
        else if (z.avail_in > 0)
            Source.Seek(-static_cast<int64_t>(z.avail_in), TSeekOrigin::Current);
    }

private:
    TStream& Source;
    TMemoryStream* Memory;
    std::vector<uint8_t> Buffer;
    int64_t Taken = 0;  // bytes of a memory source handed to inflate
    bool Ended = false;
};

void CheckInflate(int rc, const z_stream& z) {
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
        throw EZlibError(ZMessage("inflate", rc == Z_NEED_DICT ? Z_DATA_ERROR : rc, z));
}

[[noreturn]] void TooLarge() {
    throw EZlibError("inflate error: unpacked data larger than " + std::to_string(MaxUnpackedSize) + " bytes");
}

[[noreturn]] void Truncated() { throw EZlibError("inflate error: unexpected end of zlib data"); }

// Inflates straight into a memory stream at its position: the stream grows
// without zero-filling, first by an estimate from the packed size, then
// doubling, never beyond one byte over MaxUnpackedSize.
void InflateIntoMemory(z_stream& z, TInflateInput& input, TMemoryStream& out, int64_t packedSize) {
    const int64_t base = out.Position();
    const int64_t oldSize = out.Size();
    int64_t room = 0;  // bytes of space after base
    int64_t used = 0;  // bytes inflate has written after base
    try {
        for (;;) {
            input.Refill(z);
            if (z.avail_out == 0) {
                const int64_t want =
                    std::min<int64_t>(room == 0 ? InflateEstimate(packedSize) : room * 2, MaxUnpackedSize + 1);
                out.Reserve(base + want);
                z.next_out = out.WriteSpace(want) + used;
                z.avail_out = static_cast<uInt>(want - used);
                room = want;
            }
            const int rc = inflate(&z, Z_NO_FLUSH);
            used = room - z.avail_out;
            CheckInflate(rc, z);
            if (used > MaxUnpackedSize) TooLarge();
            if (rc == Z_STREAM_END) break;
            // inflate stopped with room left in the output: it wants more input.
            if (z.avail_in == 0 && z.avail_out > 0 && !input.Refill(z)) Truncated();
        }
    } catch (...) {
        // What was inflated up to the bound, nothing undefined.
        used = std::min(used, MaxUnpackedSize);
        out.SetSize(std::max(oldSize, base + used));
        out.SetPosition(base + used);
        throw;
    }
    out.SetSize(std::max(oldSize, base + used));
    out.SetPosition(base + used);
}

// Inflates through the unit's 32 KiB buffer into any other stream.
void InflateThroughBuffer(z_stream& z, TInflateInput& input, TStream& destination) {
    std::vector<uint8_t>& out = Buffer();
    int64_t produced = 0;
    for (;;) {
        input.Refill(z);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        const int64_t have = static_cast<int64_t>(out.size() - z.avail_out);
        CheckInflate(rc, z);
        produced += have;
        if (produced > MaxUnpackedSize) TooLarge();
        destination.WriteBuffer(out.data(), have);
        if (rc == Z_STREAM_END) break;
        if (z.avail_in == 0 && z.avail_out > 0 && !input.Refill(z)) Truncated();
    }
}

}  // namespace

void ZDecompress(TStream& source, TStream& destination, bool skipHeader) {
    Buffer();  // the unit's service, whichever way the output goes
    z_stream z{};
    int rc = inflateInit2(&z, skipHeader ? -15 : 15);
    if (rc != Z_OK) throw EZlibError(ZMessage("inflateInit", rc, z));
    struct TEnd {
        z_stream* Z;
        ~TEnd() { inflateEnd(Z); }
    } end{&z};

    TInflateInput input(source, &source != &destination);
    auto* memory = dynamic_cast<TMemoryStream*>(&destination);
    if (memory && memory != &source)
        InflateIntoMemory(z, input, *memory, source.Remaining());
    else
        InflateThroughBuffer(z, input, destination);
    input.Finish(z);
}
