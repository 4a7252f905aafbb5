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

void ZDecompress(TStream& source, TStream& destination, bool skipHeader) {
    std::vector<uint8_t>& out = Buffer();
    std::vector<uint8_t> in(static_cast<size_t>(BufferSize));
    z_stream z{};
    int rc = inflateInit2(&z, skipHeader ? -15 : 15);
    if (rc != Z_OK) throw EZlibError(ZMessage("inflateInit", rc, z));
    struct TEnd {
        z_stream* Z;
        ~TEnd() { inflateEnd(Z); }
    } end{&z};

    int64_t produced = 0;
    bool sourceEnded = false;
    for (;;) {
        if (z.avail_in == 0 && !sourceEnded) {
            int64_t got = source.Read(in.data(), static_cast<int64_t>(in.size()));
            if (got <= 0) sourceEnded = true;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(std::max<int64_t>(got, 0));
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        int64_t have = static_cast<int64_t>(out.size() - z.avail_out);
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
            throw EZlibError(ZMessage("inflate", rc == Z_NEED_DICT ? Z_DATA_ERROR : rc, z));
        produced += have;
        if (produced > MaxUnpackedSize)
            throw EZlibError("inflate error: unpacked data larger than " + std::to_string(MaxUnpackedSize) + " bytes");
        destination.WriteBuffer(out.data(), have);
        if (rc == Z_STREAM_END) break;
        // inflate stopped with room left in the output: it wants more input.
        if (z.avail_in == 0 && sourceEnded && z.avail_out > 0)
            throw EZlibError("inflate error: unexpected end of zlib data");
    }
    // Leave the source just after the stream.
    if (z.avail_in > 0) source.Seek(-static_cast<int64_t>(z.avail_in), TSeekOrigin::Current);
}
