#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Units.h"

class TStream;
class TMemoryStream;

// "RawPictureReaderFASTUnit, version 1.01a": the run-length readers of
// true-colour TGA pictures and the buffered byte source the picture readers
// decode from.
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
