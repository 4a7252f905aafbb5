/*
 * Declares the ISB writer and the three small records that its colour and list operands use. Each
 * public method stands for one opcode, numbered in the trailing comments, and writes the ISBOpcode
 * constants shared with the interpreter, so both sides use the same codes. The writer's only state
 * is a reference to its stream, so bytes reach the stream in the order the calls are made.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "starmap/ISBInterpreterUnit.h"

class TStream;

// One RGB operand, written as the three bytes R, G, B.
struct TISBColor {
    uint8_t R = 0, G = 0, B = 0;
};
// One entry of a rectangle list, written as four words. Each field is already 16 bits, so no range
// check is needed.
struct TISBRect {
    uint16_t X = 0, Y = 0, W = 0, H = 0;
};
// One entry of a horizontal or vertical line list; the opcode decides whether Length runs along x
// or along y.
struct TISBLine {
    uint16_t X = 0, Y = 0, Length = 0;
};

// Writes ISB picture programs: the header, then one call per opcode with
// its operands (numbers little-endian). The stream is not owned. Operands
// that the format cannot hold (a block whose byte count differs from its
// size, more than 255 palette entries or 65,535 list items, a point
// outside 0-65,535) raise EWriteError before anything is written.
class TISBWriter : public TObject {
public:
    // Only a reference is kept, so the stream must outlive the writer.
    explicit TISBWriter(TStream& stream) : Out(stream) {}

    void Header(uint16_t width, uint16_t height);                                               // "ISB0"
    void PaletteRGB(uint8_t start, const std::vector<TISBColor>& colors);                        // 0
    void PaletteRaw(uint8_t start, const std::vector<uint32_t>& values);                         // 1
    void PixelBlock(uint16_t x, uint16_t y, uint16_t w, uint16_t h, const std::vector<uint8_t>& indexes);  // 2
    void SubImage(uint8_t slot, uint16_t w, uint16_t h, const std::vector<uint8_t>& indexes);   // 3
    void DrawImage(uint16_t x, uint16_t y, uint8_t slot);                                        // 4
    void FreeImage(uint8_t slot);                                                                // 5
    void SetPoints(const std::vector<TPoint>& points);                                           // 6
    void ClearPoints();                                                                          // 7
    void StampLine(uint16_t a, uint16_t b, uint8_t slot);                                        // 8
    void DrawAtPoints(uint8_t slot);                                                             // 9
    void Fill(uint8_t index);                                                                    // 10
    void FillRGB(TISBColor color);                                                               // 11
    void HLine(uint16_t x, uint16_t y, uint16_t length, uint8_t index);                          // 12
    void VLine(uint16_t x, uint16_t y, uint16_t length, uint8_t index);                          // 13
    void KeyedPixelBlock(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t key,
                         const std::vector<uint8_t>& indexes);                                   // 14
    void StampPolyline(uint8_t slot, const std::vector<uint16_t>& pointIndexes);                 // 15
    void DrawCentred(uint8_t slot);                                                              // 16
    void Rect(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t index);                    // 17
    void HLineRGB(uint16_t x, uint16_t y, uint16_t length, TISBColor color);                     // 18
    void VLineRGB(uint16_t x, uint16_t y, uint16_t length, TISBColor color);                     // 19
    void PixelBlockRGB(uint16_t x, uint16_t y, uint16_t w, uint16_t h, const std::vector<TISBColor>& colors);  // 20
    void SubImageRGB(uint8_t slot, uint16_t w, uint16_t h, const std::vector<TISBColor>& colors);  // 21
    void SubImageRaw(uint8_t slot, uint16_t w, uint16_t h, const std::vector<uint32_t>& values);   // 22
    void RectRGB(uint16_t x, uint16_t y, uint16_t w, uint16_t h, TISBColor color);               // 23
    void Pixel(uint16_t x, uint16_t y, uint8_t index);                                           // 24
    void PixelRGB(uint16_t x, uint16_t y, TISBColor color);                                      // 25
    void Pixels(uint8_t index, const std::vector<TPoint>& points);                               // 26
    void PixelsRGB(TISBColor color, const std::vector<TPoint>& points);                          // 27
    // The opcode parameter lets a caller emit RectsToo instead of Rects, with identical operands;
    // any other value raises.
    void Rects(uint8_t index, const std::vector<TISBRect>& rects, uint8_t opcode = ISBOpcode::Rects);  // 28 or 29
    void HLines(uint8_t index, const std::vector<TISBLine>& lines);                              // 30
    void HLinesRGB(TISBColor color, const std::vector<TISBLine>& lines);                         // 31
    void VLines(uint8_t index, const std::vector<TISBLine>& lines);                              // 32
    void VLinesRGB(TISBColor color, const std::vector<TISBLine>& lines);                         // 33
    void Opcode(uint8_t code);  // a bare opcode byte (34-254 are no-ops)
    void End();                 // 255

private:
    // Every byte goes to this stream at its current position.
    TStream& Out;

    // These helpers do most of the writing; only raw buffers, 32-bit values and the signature go
    // to Out directly.
    void Byte(uint8_t value);
    void Word(uint16_t value);
    void Color(TISBColor value);
    void Count(size_t count);  // a 16-bit list length
    void PointList(const std::vector<TPoint>& points);
    // Static because it needs only its arguments; it raises EWriteError when have differs from
    // w*h.
    static void CheckBlock(size_t have, uint32_t w, uint32_t h, const char* what);
};
