#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Streams.h"
#include "core/Units.h"

class TImage;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// The steps of a stamp line from p1 towards p2, along the axis of the
// larger difference (y when both are equal). Step i stands at
// Start + Sign * i on that axis and moves (i * the other difference) div D
// (truncated toward zero) on the other. A line toward growing coordinates
// runs i = 0 .. D - 1 (includes p1, stops before p2); one toward shrinking
// coordinates runs i = 1 .. D (leaves out p1, reaches p2). Equal points give
// no steps.
struct TLineSteps {
    TLineSteps(TPoint p1, TPoint p2);

    bool AlongX = false;  // the main axis is x
    int64_t First = 0;    // first step
    int64_t Last = -1;    // last step (inclusive); Last < First: none

    // The point of step i.
    TPoint At(int64_t i) const;
    // Narrows First .. Last to the steps at which a w x h picture drawn with
    // its corner at the step's point less (offsetX, offsetY) reaches into a
    // targetW x targetH picture along the main axis (the other steps cannot
    // draw anything there).
    void KeepVisible(int64_t offsetX, int64_t offsetY, int64_t w, int64_t h, int64_t targetW, int64_t targetH);

private:
    int64_t X1 = 0, Y1 = 0, DX = 0, DY = 0, D = 0, Sign = 1;
};

// The opcodes of an ISB program; 34-254 do nothing, End stops the program.
namespace ISBOpcode {
constexpr uint8_t PaletteRGB = 0;
constexpr uint8_t PaletteRaw = 1;
constexpr uint8_t PixelBlock = 2;
constexpr uint8_t SubImage = 3;
constexpr uint8_t DrawImage = 4;
constexpr uint8_t FreeImage = 5;
constexpr uint8_t SetPoints = 6;
constexpr uint8_t ClearPoints = 7;
constexpr uint8_t StampLine = 8;
constexpr uint8_t DrawAtPoints = 9;
constexpr uint8_t Fill = 10;
constexpr uint8_t FillRGB = 11;
constexpr uint8_t HLine = 12;
constexpr uint8_t VLine = 13;
constexpr uint8_t KeyedPixelBlock = 14;
constexpr uint8_t StampPolyline = 15;
constexpr uint8_t DrawCentred = 16;
constexpr uint8_t Rect = 17;
constexpr uint8_t HLineRGB = 18;
constexpr uint8_t VLineRGB = 19;
constexpr uint8_t PixelBlockRGB = 20;
constexpr uint8_t SubImageRGB = 21;
constexpr uint8_t SubImageRaw = 22;
constexpr uint8_t RectRGB = 23;
constexpr uint8_t Pixel = 24;
constexpr uint8_t PixelRGB = 25;
constexpr uint8_t Pixels = 26;
constexpr uint8_t PixelsRGB = 27;
constexpr uint8_t Rects = 28;
constexpr uint8_t RectsToo = 29;  // the same as Rects
constexpr uint8_t HLines = 30;
constexpr uint8_t HLinesRGB = 31;
constexpr uint8_t VLines = 32;
constexpr uint8_t VLinesRGB = 33;
constexpr uint8_t End = 255;
}  // namespace ISBOpcode

// Runs an ISB picture program: a header "ISB0", the picture width and
// height (16 bits each), then opcodes with their operands that set palette
// entries, draw pixels, lines, rectangles and pixel blocks, build sub-images
// with per-pixel alpha and stamp them at points or along lines.
//
// Operands the format cannot keep in range are made safe: palette entries
// past 255 are ignored, slots above 15 and empty slots are skipped, point
// indexes outside the list skip their stamp, pixel writes outside the
// picture are dropped and fills and draws are clipped to it. A program that
// ends inside an opcode's operands stops there. Each such case logs a
// warning with the tag "ISBInterpreterUnit, TISBInterpreter.Run".
class TISBInterpreter : public TObject {
public:
    static constexpr int SlotCount = 16;

    std::unique_ptr<TMemoryStream> Program;     // the opcodes after the header; none until loaded
    std::array<uint32_t, 256> Palette;          // raw pixel values; 0xFF000000 at creation
    std::vector<TPoint> Points;
    TImage* Target = nullptr;                   // the picture being drawn; only set while Run runs
    std::array<std::unique_ptr<TImage>, SlotCount> Images;  // sub-images (stamps)
    int32_t Width = -1;
    int32_t Height = -1;
    // The drawing work one run may do, in pixels written or covered (each
    // drawing step counts at least one): far above any picture of the game,
    // it stops programs that would draw for minutes. Past it the run stops
    // with the warning "Drawing budget used up!" and returns the picture as
    // drawn so far.
    static constexpr int64_t MaxDrawWork = int64_t(1) << 25;
    int64_t Work = 0;  // the work of the last run

    TISBInterpreter();
    ~TISBInterpreter() override;
    TISBInterpreter(const TISBInterpreter&) = delete;
    TISBInterpreter& operator=(const TISBInterpreter&) = delete;

    // Reads an ISB file from the stream's position. A wrong signature logs
    // "Not an ISB file!" and leaves nothing loaded (Width = Height = -1).
    void Load(TStream& stream);
    // Opens the name through the stream opener (which raises for a name it
    // cannot find) and loads it.
    void Load(const std::string& fileName);

    // Runs the program from its start onto a new black Width x Height
    // picture and returns it; the caller owns it. Palette, Points and Images
    // carry over from an earlier run.
    std::unique_ptr<TImage> Run();

private:
    class TCursor;

    bool Execute(uint8_t opcode, TCursor& cursor);
    void Warn(const std::string& text);

    bool ValidSlot(uint32_t slot);
    TImage* SlotImage(uint32_t slot);
    bool PointAt(uint32_t index, TPoint& p);
    TImage* NewSubImage(uint32_t slot, int32_t w, int32_t h);

    // Counts drawing work; false (after one warning) once the budget is used up.
    bool Spend(int64_t units);
    bool OverBudget = false;

    void PutTargetPixel(int64_t x, int64_t y, uint32_t color);
    void FillTarget(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t color);
    void DrawOnTarget(int64_t x, int64_t y, const TImage& source);
    void StampLine(TPoint p1, TPoint p2, const TImage& stamp);
    uint32_t MapTarget(uint8_t r, uint8_t g, uint8_t b) const;
};

extern const TUnitInfo ISBInterpreterUnitInfo;
