/*
 * Supplies TFastReader, a byte source that takes bytes straight from a memory stream's buffer or
 * reads other streams in 64 KiB blocks. On top of it sit the run-length TGA decoders. TRowCursor
 * turns the stored pixel order into picture rows, so packets that cross a row end land where they
 * belong. DecodeRLE is built once per pixel layout, and the public functions switch a runtime
 * layout to the matching instance. Each decoder owns a TFastReader, whose destructor puts the
 * stream's position after the last byte taken.
 */
#include "pictures/RawPictureReaderFASTUnit.h"

#include <algorithm>
#include <cstring>

#include "core/Streams.h"
#include "pictures/FastPaletteUnit.h"

const TUnitInfo RawPictureReaderFASTUnitInfo = {"RawPictureReaderFASTUnit", "1.01a", nullptr, nullptr};

namespace {
constexpr size_t BlockSize = 65536;
}

// For a memory stream, Cur and End point into its buffer; a position past the end is clamped to
// the size, so reads give nothing. With no buffer, Cur and End stay null and every read comes back
// empty.
TFastReader::TFastReader(TStream& stream) : Stream(stream) {
    Memory = dynamic_cast<TMemoryStream*>(&stream);
    if (Memory) {
        int64_t size = Memory->Size();
        int64_t pos = std::min(Memory->Position(), size);
        Base = Memory->Memory();
        if (Base) {
            Cur = Base + pos;
            End = Base + size;
        }
    }
}

TFastReader::~TFastReader() { Finish(); }

bool TFastReader::Fill() {
    // A memory stream has all its bytes in view already, and after Finish nothing more is read, so
    // the stream position Finish set stays valid.
    if (Memory || Finished) return false;
    // The block buffer is allocated only when the first fill needs it.
    if (Buffer.empty()) Buffer.resize(BlockSize);
    int64_t got = Stream.Read(Buffer.data(), static_cast<int64_t>(Buffer.size()));
    if (got <= 0) {
        // At the end of the stream the buffer is marked empty, so Cur == End keeps reporting no
        // data.
        Cur = End = Buffer.data();
        return false;
    }
    Cur = Buffer.data();
    End = Cur + got;
    return true;
}

size_t TFastReader::Read(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (Cur == End) {
            // Large reads go straight from a file stream into place.
            if (!Memory && !Finished && count - done >= BlockSize) {
                int64_t got = Stream.Read(out + done, static_cast<int64_t>(count - done));
                if (got <= 0) break;
                done += static_cast<size_t>(got);
                continue;
            }
            if (!Fill()) break;
        }
        // Takes whatever part of the request the buffer holds, then loops to refill for the rest.
        size_t n = std::min(count - done, static_cast<size_t>(End - Cur));
        std::memcpy(out + done, Cur, n);
        Cur += n;
        done += n;
    }
    return done;
}

size_t TFastReader::Skip(size_t count) {
    size_t done = 0;
    while (done < count) {
        // File streams are skipped by reading through the buffer, not by seeking.
        if (Cur == End && !Fill()) break;
        size_t n = std::min(count - done, static_cast<size_t>(End - Cur));
        Cur += n;
        done += n;
    }
    return done;
}

void TFastReader::Finish() {
    if (Finished) return;
    Finished = true;
    if (Memory) {
        // For memory streams, the position becomes the offset of the first byte not taken.
        if (Base) Memory->SetPosition(Cur - Base);
    } else if (End != Cur) {
        // Buffered bytes not yet taken are given back by seeking backwards; with 65536 filled and
        // 1000 taken, it seeks back 64536.
        Stream.Seek(-(End - Cur), TSeekOrigin::Current);
    }
    // With Cur == End and Finished set, any later Get, Read or Skip returns nothing.
    Cur = End;
}

namespace {

// Walks the pixels of a picture in stored order: along a row, then to the
// next row down (top-down) or up (bottom-up).
class TRowCursor {
public:
    TRowCursor(int32_t width, int32_t height, uint8_t* pixels, bool topDown)
        : Width(width), Height(height), Pixels(pixels), TopDown(topDown) {
        Row = RowStart(0);
    }
    bool Done() const { return StoredRow >= Height; }
    int32_t LeftInRow() const { return Width - Col; }
    uint8_t* At() const { return Row + static_cast<size_t>(Col) * 3; }
    // n must not exceed LeftInRow; callers clamp to it, so Col reaches Width exactly at a row end.
    void Advance(int32_t n) {
        Col += n;
        if (Col == Width) {
            Col = 0;
            ++StoredRow;
            // After the last row, Row is not moved on, so no address past the block is formed.
            if (StoredRow < Height) Row = RowStart(StoredRow);
        }
    }

private:
    uint8_t* RowStart(int32_t stored) const {
        // Bottom-up storage maps stored row 0 to picture row Height - 1.
        int32_t row = TopDown ? stored : Height - 1 - stored;
        return Pixels + static_cast<size_t>(row) * Width * 3;
    }
    int32_t Width, Height;
    uint8_t* Pixels;
    bool TopDown;
    int32_t StoredRow = 0;
    int32_t Col = 0;
    uint8_t* Row = nullptr;
};

inline void FillPixel(uint8_t* dst, const uint8_t* px, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        dst[0] = px[0];
        dst[1] = px[1];
        dst[2] = px[2];
        dst += 3;
    }
}

constexpr int32_t BytesOf(TTGAPixel layout) {
    // The two 16-bit layouts take 2 bytes.
    return layout == TTGAPixel::BGR24 ? 3 : layout == TTGAPixel::BGRA32 ? 4 : 2;
}

template <TTGAPixel Layout>
void Expand(const uint8_t* src, size_t count, uint8_t* dst) {
    for (size_t i = 0; i < count; ++i, src += BytesOf(Layout), dst += 3) {
        if constexpr (Layout == TTGAPixel::BGR24 || Layout == TTGAPixel::BGRA32) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        } else {
            // The 16-bit value is read little-endian.
            const uint32_t v = src[0] | (src[1] << 8);
            if constexpr (Layout == TTGAPixel::RGB565) {
                // The top 5 red bits move to bits 3-7 and the 6 green bits to bits 2-7; 0xFFFF
                // gives red 0xF8, green 0xFC, blue 0xF8.
                dst[2] = static_cast<uint8_t>((v & 0xF800) >> 8);
                dst[1] = static_cast<uint8_t>((v & 0x07E0) >> 3);
            } else {
                // The attribute bit 15 is ignored; each 5-bit channel lands in bits 3-7.
                dst[2] = static_cast<uint8_t>((v & 0x7C00) >> 7);
                dst[1] = static_cast<uint8_t>((v & 0x03E0) >> 2);
            }
            dst[0] = static_cast<uint8_t>((v & 0x001F) << 3);
        }
    }
}

template <TTGAPixel Layout>
void DecodeRLE(TStream& stream, int32_t width, int32_t height, uint8_t* pixels, bool topDown) {
    constexpr int32_t bytes = BytesOf(Layout);
    if (width <= 0 || height <= 0 || !pixels) return;
    TFastReader in(stream);
    TRowCursor out(width, height, pixels, topDown);
    uint8_t header;
    // The packet header's bit 7 marks a run, and the low 7 bits hold the count less one (1 to
    // 128); 0x83 is a run of 4.
    while (!out.Done() && in.Get(header)) {
        int32_t count = (header & 0x7F) + 1;
        if (header & 0x80) {
            uint8_t stored[4];
            // A run whose value is cut short ends decoding without writing it.
            if (in.Read(stored, bytes) != static_cast<size_t>(bytes)) break;
            uint8_t px[3];
            Expand<Layout>(stored, 1, px);
            // A run is split at row ends; whatever is left after the last pixel is dropped.
            while (count > 0 && !out.Done()) {
                int32_t n = std::min(count, out.LeftInRow());
                FillPixel(out.At(), px, n);
                out.Advance(n);
                count -= n;
            }
        } else if constexpr (Layout == TTGAPixel::BGR24) {
            // Three-byte pixels are read straight into place.
            bool shortRead = false;
            while (count > 0 && !out.Done()) {
                int32_t n = std::min(count, out.LeftInRow());
                size_t want = static_cast<size_t>(n) * 3;
                // BGR24 stored bytes already match the picture's byte order, so raw pixels are
                // read straight into place.
                const size_t got = in.Read(out.At(), want);
                if (got != want) {
                    // got / 3 * 3 is where the partial pixel starts; with 30 wanted and 28 got,
                    // byte 27 is zeroed.
                    std::memset(out.At() + got / 3 * 3, 0, got % 3);  // a partial pixel stays black
                    shortRead = true;
                    break;
                }
                out.Advance(n);
                count -= n;
            }
            if (shortRead) break;
            // A raw packet that outlasts the picture is skipped to its end before Finish sets the
            // stream position.
            if (count > 0) in.Skip(static_cast<size_t>(count) * 3);
        } else {
            // Other layouts: the whole packet (at most 128 pixels) into a
            // buffer, then converted row piece by row piece.
            uint8_t raw[128 * 4];
            const size_t want = static_cast<size_t>(count) * bytes;
            const size_t got = in.Read(raw, want);
            const uint8_t* src = raw;
            // Only whole pixels are converted; a trailing partial pixel is left unwritten.
            int32_t avail = static_cast<int32_t>(got / bytes);
            while (avail > 0 && !out.Done()) {
                int32_t n = std::min(avail, out.LeftInRow());
                Expand<Layout>(src, static_cast<size_t>(n), out.At());
                src += static_cast<size_t>(n) * bytes;
                avail -= n;
                out.Advance(n);
            }
            // A short packet means the stream ended, so decoding stops after writing what arrived.
            if (got != want) break;
        }
    }
}

}  // namespace

int32_t TGAPixelBytes(TTGAPixel layout) { return BytesOf(layout); }

void ExpandTGAPixels(const uint8_t* src, size_t count, TTGAPixel layout, uint8_t* pixels) {
    switch (layout) {
    case TTGAPixel::BGR24: Expand<TTGAPixel::BGR24>(src, count, pixels); break;
    case TTGAPixel::BGRA32: Expand<TTGAPixel::BGRA32>(src, count, pixels); break;
    case TTGAPixel::RGB565: Expand<TTGAPixel::RGB565>(src, count, pixels); break;
    case TTGAPixel::ARGB1555: Expand<TTGAPixel::ARGB1555>(src, count, pixels); break;
    }
}

void ReadRLETrueColour(TStream& stream, int32_t width, int32_t height, uint8_t* pixels, bool topDown,
                       TTGAPixel layout) {
    switch (layout) {
    case TTGAPixel::BGR24: DecodeRLE<TTGAPixel::BGR24>(stream, width, height, pixels, topDown); break;
    case TTGAPixel::BGRA32: DecodeRLE<TTGAPixel::BGRA32>(stream, width, height, pixels, topDown); break;
    case TTGAPixel::RGB565: DecodeRLE<TTGAPixel::RGB565>(stream, width, height, pixels, topDown); break;
    case TTGAPixel::ARGB1555: DecodeRLE<TTGAPixel::ARGB1555>(stream, width, height, pixels, topDown); break;
    }
}

void ReadRLE8Indexed(TStream& stream, int32_t width, int32_t height, uint8_t* pixels, bool topDown,
                     const uint8_t* table) {
    if (width <= 0 || height <= 0 || !pixels) return;
    TFastReader in(stream);
    TRowCursor out(width, height, pixels, topDown);
    uint8_t raw[128];
    uint8_t header;
    while (!out.Done() && in.Get(header)) {
        int32_t count = (header & 0x7F) + 1;
        if (header & 0x80) {
            uint8_t value;
            if (!in.Get(value)) break;
            // Each table entry takes three bytes, so value 10 reads bytes 30 to 32.
            const uint8_t* px = table + value * 3;
            while (count > 0 && !out.Done()) {
                int32_t n = std::min(count, out.LeftInRow());
                FillPixel(out.At(), px, n);
                out.Advance(n);
                count -= n;
            }
        } else {
            // count is at most 128, which raw holds exactly.
            size_t got = in.Read(raw, static_cast<size_t>(count));
            const uint8_t* src = raw;
            int32_t avail = static_cast<int32_t>(got);
            while (avail > 0 && !out.Done()) {
                int32_t n = std::min(avail, out.LeftInRow());
                ExpandIndexed(src, static_cast<size_t>(n), table, out.At());
                src += n;
                avail -= n;
                out.Advance(n);
            }
            // A raw packet cut short ends decoding after its delivered pixels.
            if (got != static_cast<size_t>(count)) break;
        }
    }
}

// v starts at 0, and that is what comes back when ReadU8 does not set it; the same holds for the
// two wider readers.
uint8_t GetU8(TStream& stream) {
    uint8_t v = 0;
    stream.ReadU8(v);
    return v;
}

uint16_t GetU16(TStream& stream) {
    uint16_t v = 0;
    stream.ReadU16(v);
    return v;
}

uint32_t GetU32(TStream& stream) {
    uint32_t v = 0;
    stream.ReadU32(v);
    return v;
}
