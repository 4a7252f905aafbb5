#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Units.h"
#include "pictures/RawPictureUnit.h"

class TStream;
class TMemoryStream;

// "RawPictureReaderFASTUnit, version 1.01a": the run-length readers of
// true-colour TGA pictures and what every picture reader decodes with: the
// buffered byte source and the row readers over it.
extern const TUnitInfo RawPictureReaderFASTUnitInfo;

// Reads a stream through a block buffer (or straight from the memory of a
// memory stream). Finish (also run by the destructor) puts the stream's
// position just after the last byte taken, so what follows the pixels can
// be read from the stream as usual.
class TFastReader {
public:
    explicit TFastReader(TStream& stream);
    ~TFastReader();
    TFastReader(const TFastReader&) = delete;
    TFastReader& operator=(const TFastReader&) = delete;

    bool Get(uint8_t& value) {
        if (Cur == End && !Fill()) return false;
        value = *Cur++;
        return true;
    }
    // Copies up to count bytes; returns the number copied (less at the end).
    size_t Read(void* buffer, size_t count);
    // Skips up to count bytes; returns the number skipped.
    size_t Skip(size_t count);
    void Finish();

private:
    bool Fill();

    TStream& Stream;
    TMemoryStream* Memory = nullptr;
    std::vector<uint8_t> Buffer;
    const uint8_t* Base = nullptr;
    const uint8_t* Cur = nullptr;
    const uint8_t* End = nullptr;
    bool Finished = false;
};

// Stored layouts of true-colour TGA pixels (and colour-map entries).
enum class TTGAPixel : uint8_t {
    BGR24,     // three bytes: blue, green, red
    BGRA32,    // four bytes: blue, green, red, alpha (dropped)
    RGB565,    // 16-bit value: red 5 bits, green 6, blue 5
    ARGB1555,  // 16-bit value: attribute bit, red 5 bits, green 5, blue 5
};
// Bytes of one stored pixel of the layout.
int32_t TGAPixelBytes(TTGAPixel layout);
// Converts count stored pixels into three-byte pixels (blue, green, red);
// 5- and 6-bit channels are widened by a plain shift.
void ExpandTGAPixels(const uint8_t* src, size_t count, TTGAPixel layout, uint8_t* pixels);

// Run-length true colour, width x height pixels into pixels (rows top to
// bottom, contiguous). topDown: the first stored row is the top row;
// otherwise the bottom row. Packets may cross row ends; packet data beyond
// the last pixel is consumed and dropped. Reading stops when all rows are
// filled or the stream ends (the rest stays as it was; a pixel whose bytes
// are cut short is not written).
void ReadRLETrueColour(TStream& stream, int32_t width, int32_t height, uint8_t* pixels, bool topDown,
                       TTGAPixel layout);
// The same packet scheme with one-byte values looked up in a table of 256
// three-byte entries (TGA types 9 and 11).
void ReadRLE8Indexed(TStream& stream, int32_t width, int32_t height, uint8_t* pixels, bool topDown,
                     const uint8_t* table);

// The header fields of picture files, little-endian: the value, or 0 where
// the stream ends first.
uint8_t GetU8(TStream& stream);
uint16_t GetU16(TStream& stream);
uint32_t GetU32(TStream& stream);

// Blackens what a short stream left of a picture read row by row: the
// i-th stored row from byte `from` on and every stored row after it.
template <class RowOf>
void BlackenStoredRowsFrom(TRawPicture& pic, RowOf rowOf, int32_t i, size_t from) {
    const size_t rowBytes = static_cast<size_t>(pic.Width) * 3;
    for (; i < pic.Height; ++i, from = 0)
        if (from < rowBytes) std::memset(pic.PixelAt(0, rowOf(i)) + from, 0, rowBytes - from);
}

// Reads Height stored rows of rowBytes bytes each and converts the pixels
// each row delivers (pixelsIn(bytes) of them, at most Width); stops at the
// first short row and blackens the pixels the stream does not hold, so the
// picture need not be zero-filled first. rowOf(i) gives the picture row of
// the i-th stored row.
template <class PixelsIn, class RowOf, class Convert>
void ReadStoredRows(TStream& stream, TRawPicture& pic, size_t rowBytes, PixelsIn pixelsIn, RowOf rowOf, Convert convert) {
    if (pic.Width <= 0 || pic.Height <= 0) return;
    TFastReader in(stream);
    std::vector<uint8_t> row(rowBytes);
    for (int32_t i = 0; i < pic.Height; ++i) {
        size_t got = in.Read(row.data(), rowBytes);
        size_t pixels = std::min(pixelsIn(got), static_cast<size_t>(pic.Width));
        if (pixels > 0) convert(row.data(), pixels, pic.PixelAt(0, rowOf(i)));
        if (got != rowBytes) {
            BlackenStoredRowsFrom(pic, rowOf, i, pixels * 3);
            break;
        }
    }
}

// Rows of Width values of bytesPerPixel bytes each.
template <class RowOf, class Convert>
void ReadRows(TStream& stream, TRawPicture& pic, int32_t bytesPerPixel, RowOf rowOf, Convert convert) {
    ReadStoredRows(stream, pic, static_cast<size_t>(pic.Width) * bytesPerPixel,
                   [&](size_t got) { return got / bytesPerPixel; }, rowOf, convert);
}
