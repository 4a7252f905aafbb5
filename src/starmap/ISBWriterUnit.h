#pragma once

#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "starmap/ISBInterpreterUnit.h"

class TStream;

struct TISBColor {
    uint8_t R = 0, G = 0, B = 0;
};
struct TISBRect {
    uint16_t X = 0, Y = 0, W = 0, H = 0;
};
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
    explicit TISBWriter(TStream& Stream) : Out(Stream) {}

    void Header(uint16_t Width, uint16_t Height);                                               // "ISB0"
    void PaletteRGB(uint8_t Start, const std::vector<TISBColor>& Colors);                        // 0
    void PaletteRaw(uint8_t Start, const std::vector<uint32_t>& Values);                         // 1
    void PixelBlock(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, const std::vector<uint8_t>& Indexes);  // 2
    void SubImage(uint8_t Slot, uint16_t W, uint16_t H, const std::vector<uint8_t>& Indexes);   // 3
    void DrawImage(uint16_t X, uint16_t Y, uint8_t Slot);                                        // 4
    void FreeImage(uint8_t Slot);                                                                // 5
    void SetPoints(const std::vector<TPoint>& Points);                                           // 6
    void ClearPoints();                                                                          // 7
    void StampLine(uint16_t A, uint16_t B, uint8_t Slot);                                        // 8
    void DrawAtPoints(uint8_t Slot);                                                             // 9
    void Fill(uint8_t Index);                                                                    // 10
    void FillRGB(TISBColor Color);                                                               // 11
    void HLine(uint16_t X, uint16_t Y, uint16_t Length, uint8_t Index);                          // 12
    void VLine(uint16_t X, uint16_t Y, uint16_t Length, uint8_t Index);                          // 13
    void KeyedPixelBlock(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, uint8_t Key,
                         const std::vector<uint8_t>& Indexes);                                   // 14
    void StampPolyline(uint8_t Slot, const std::vector<uint16_t>& PointIndexes);                 // 15
    void DrawCentred(uint8_t Slot);                                                              // 16
    void Rect(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, uint8_t Index);                    // 17
    void HLineRGB(uint16_t X, uint16_t Y, uint16_t Length, TISBColor Color);                     // 18
    void VLineRGB(uint16_t X, uint16_t Y, uint16_t Length, TISBColor Color);                     // 19
    void PixelBlockRGB(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, const std::vector<TISBColor>& Colors);  // 20
    void SubImageRGB(uint8_t Slot, uint16_t W, uint16_t H, const std::vector<TISBColor>& Colors);  // 21
    void SubImageRaw(uint8_t Slot, uint16_t W, uint16_t H, const std::vector<uint32_t>& Values);   // 22
    void RectRGB(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, TISBColor Color);               // 23
    void Pixel(uint16_t X, uint16_t Y, uint8_t Index);                                           // 24
    void PixelRGB(uint16_t X, uint16_t Y, TISBColor Color);                                      // 25
    void Pixels(uint8_t Index, const std::vector<TPoint>& Points);                               // 26
    void PixelsRGB(TISBColor Color, const std::vector<TPoint>& Points);                          // 27
    void Rects(uint8_t Index, const std::vector<TISBRect>& Rects, uint8_t Opcode = ISBOpcode::Rects);  // 28 or 29
    void HLines(uint8_t Index, const std::vector<TISBLine>& Lines);                              // 30
    void HLinesRGB(TISBColor Color, const std::vector<TISBLine>& Lines);                         // 31
    void VLines(uint8_t Index, const std::vector<TISBLine>& Lines);                              // 32
    void VLinesRGB(TISBColor Color, const std::vector<TISBLine>& Lines);                         // 33
    void Opcode(uint8_t Code);  // a bare opcode byte (34-254 are no-ops)
    void End();                 // 255

private:
    TStream& Out;

    void Byte(uint8_t Value);
    void Word(uint16_t Value);
    void Color(TISBColor Value);
    void Count(size_t Count);  // a 16-bit list length
    void PointList(const std::vector<TPoint>& Points);
    static void CheckBlock(size_t Have, uint32_t W, uint32_t H, const char* What);
};
