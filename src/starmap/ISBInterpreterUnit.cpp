/*
 * Draws a picture from an "ISB0" program. Load checks the signature, takes the picture's width and
 * height from two 16-bit header values and keeps the remaining bytes as the program. Run then
 * creates the picture, makes it the drawing target and executes one opcode after another until an
 * end opcode, the end of the bytes, truncated operands or the drawing budget stops it. Opcodes
 * draw on the picture directly or through a palette, a point list and numbered sub-image slots;
 * Run resets none of these, so they carry over from one opcode to the next and into later runs.
 * Every drawing call is clipped to the picture and charged against the budget before it draws.
 */
#include "starmap/ISBInterpreterUnit.h"

#include <algorithm>
#include <cstring>

#include "core/Logger.h"
#include "core/SysUtils.h"
#include "graphics/ImageUnit.h"
#include "storage/QVStream.h"

const TUnitInfo ISBInterpreterUnitInfo = {"ISBInterpreterUnit", "1.03b", nullptr, nullptr};

namespace {

const char* const LoadTag = "ISBInterpreterUnit, TISBInterpreter.Load";
const char* const RunTag = "ISBInterpreterUnit, TISBInterpreter.Run";

// The 32-bit values a program gives for sub-image pixels (raw values and
// palette entries) hold red in the lowest byte and alpha in the highest;
// the image's own value has red and blue the other way round.
uint32_t SubImagePixel(uint32_t value) {
    // Keeps alpha and green and swaps the lowest and the third byte: 0xAA112233 becomes
    // 0xAA332211.
    return (value & 0xFF00FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu);
}

}  // namespace

// Reads operands from the program bytes. A read past the end yields 0 and
// clears Ok; Has tells whether a block of operand bytes is all there.
class TISBInterpreter::TCursor {
public:
    explicit TCursor(const TByteVector& bytes) : Bytes(bytes) {}

    // Ok stays false once any read has run past the end, so one check after a group of reads
    // catches a short read anywhere in the group.
    bool Ok = true;
    size_t Pos = 0;

    bool AtEnd() const { return Pos >= Bytes.size(); }
    // The min keeps the subtraction from wrapping when Pos is already past the end; counts are
    // 64-bit, so callers can pass w * h * 4 from 16-bit sizes without overflow.
    bool Has(uint64_t count) const { return Bytes.size() - std::min(Pos, Bytes.size()) >= count; }

    uint8_t B() {
        if (Pos >= Bytes.size()) {
            Ok = false;
            return 0;
        }
        return Bytes[Pos++];
    }
    uint16_t W() {
        // Little-endian: the low byte is read in its own statement because the evaluation order of
        // the operands of | is unspecified; bytes 0x34, 0x12 give 0x1234.
        const uint16_t lo = B();
        return static_cast<uint16_t>(lo | (B() << 8));
    }
    uint32_t D() {
        // Two words, low word first, read in a fixed order as in W: bytes 0x78, 0x56, 0x34, 0x12
        // give 0x12345678.
        const uint32_t lo = W();
        return lo | (static_cast<uint32_t>(W()) << 16);
    }

private:
    const TByteVector& Bytes;
};

// Every palette entry starts as 0xFF000000, so an index the program never sets still yields a
// fixed value.
TISBInterpreter::TISBInterpreter() { Palette.fill(0xFF000000u); }

TISBInterpreter::~TISBInterpreter() = default;

void TISBInterpreter::Load(TStream& stream) {
    // Width and Height go to -1 and the program is dropped first, so a failed load leaves nothing
    // for Run to execute and keeps no earlier program.
    Width = -1;
    Height = -1;
    Program.reset();

    char signature[4] = {0, 0, 0, 0};
    const int64_t got = stream.Read(signature, 4);
    if (got != 4 || std::memcmp(signature, "ISB0", 4) != 0) {
        LogWarning("Not an ISB file!", LoadTag);
        return;
    }
    uint16_t w = 0, h = 0;
    if (!stream.ReadU16(w) || !stream.ReadU16(h)) {
        LogWarning("Truncated ISB header!", LoadTag);
        return;
    }
    Width = w;
    Height = h;
    Program = std::make_unique<TMemoryStream>();
    // Everything after the 8-byte header is copied into memory and rewound. Run can then read it
    // as bytes from the start, and a header with no program after it gives an empty program, which
    // Run ends on its first read.
    const int64_t rest = stream.Remaining();
    if (rest > 0) Program->CopyFrom(stream, rest);
    Program->SetPosition(0);
}

void TISBInterpreter::Load(const std::string& fileName) {
    std::unique_ptr<TStream> stream = OpenResource(fileName);
    Load(*stream);
}

std::unique_ptr<TImage> TISBInterpreter::Run() {
    // The picture is created before the program is checked, so even after a failed load Run
    // returns a picture, of the size Load left.
    auto picture = std::make_unique<TImage>(Width, Height);
    if (!Program) return picture;
    // Target is set only for the loop below; Execute and every drawing helper draw through it.
    Target = picture.get();

    // The budget counts per run: Work restarts at zero on each call.
    Work = 0;
    OverBudget = false;
    TCursor cursor(Program->Bytes());
    uint8_t opcode = cursor.B();
    // AtEnd is checked after the opcode is read, so the loop also ends when that opcode was the
    // program's last byte.
    while (cursor.Ok && opcode != ISBOpcode::End && !cursor.AtEnd() && !OverBudget) {
        // The opcode's own offset, for the warning.
        const size_t start = cursor.Pos - 1;
        if (!Execute(opcode, cursor)) {
            Warn("Program ends inside opcode " + IntToStr(opcode) + " at " + IntToStr(static_cast<int64_t>(start)) +
                 "!");
            break;
        }
        opcode = cursor.B();
    }
    // The stream is left just past the last byte read.
    Program->SetPosition(static_cast<int64_t>(cursor.Pos));
    Target = nullptr;
    return picture;
}

void TISBInterpreter::Warn(const std::string& text) { LogWarning(text, RunTag); }

// An invalid slot logs its number; callers skip the drawing on false but still read all the
// operands.
bool TISBInterpreter::ValidSlot(uint32_t slot) {
    if (slot < SlotCount) return true;
    Warn("Slot out of range! (" + IntToStr(static_cast<int64_t>(slot)) + ")");
    return false;
}

// Null for an invalid slot, an empty one or one without pixels, each with its own warning.
TImage* TISBInterpreter::SlotImage(uint32_t slot) {
    if (!ValidSlot(slot)) return nullptr;
    TImage* image = Images[slot].get();
    if (!image || !image->HasPixels()) {
        Warn("Empty slot! (" + IntToStr(static_cast<int64_t>(slot)) + ")");
        return nullptr;
    }
    return image;
}

bool TISBInterpreter::PointAt(uint32_t index, TPoint& p) {
    if (index < Points.size()) {
        p = Points[index];
        return true;
    }
    Warn("Point index out of range! (" + IntToStr(static_cast<int64_t>(index)) + ")");
    return false;
}

// The old image is freed before the new one is made; for an invalid slot this returns null and the
// caller still consumes the pixel data.
TImage* TISBInterpreter::NewSubImage(uint32_t slot, int32_t w, int32_t h) {
    if (!ValidSlot(slot)) return nullptr;
    Images[slot].reset();
    Images[slot] = TImage::CreateAlpha32(w, h);
    return Images[slot].get();
}

// Colours are mapped to the picture's own format, so this works only while Run has set Target.
uint32_t TISBInterpreter::MapTarget(uint8_t r, uint8_t g, uint8_t b) const {
    return Target->MapRGB(r, g, b);
}

// The unit that crosses MaxDrawWork is refused, and from then on every call fails without adding;
// Run's loop and StampLine check OverBudget to stop early.
bool TISBInterpreter::Spend(int64_t units) {
    if (OverBudget) return false;
    Work += units;
    if (Work <= MaxDrawWork) return true;
    OverBudget = true;
    Warn("Drawing budget used up!");
    return false;
}

void TISBInterpreter::PutTargetPixel(int64_t x, int64_t y, uint32_t color) {
    // The pixel is charged before the bounds check, so pixels off the picture still cost one unit
    // each.
    if (!Spend(1)) return;
    if (x < 0 || y < 0 || x >= Target->Width() || y >= Target->Height()) return;
    Target->PutPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), color);
}

// Clips the rectangle to the picture; the cost is 1 plus the clipped area, so a rectangle wholly
// outside costs 1. Example: x = -10 and w = 30 give columns 0 to 19, a width of 20.
void TISBInterpreter::FillTarget(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t color) {
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + w, Target->Width());
    const int64_t y1 = std::min<int64_t>(y + h, Target->Height());
    if (!Spend(1 + (x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0))) return;
    if (x1 <= x0 || y1 <= y0) return;
    Target->FillRectRaw(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                        static_cast<int32_t>(y1 - y0), color);
}

// The same clipping for an image; srcX and srcY skip the part cut off. Drawn at x = -5, the copy
// starts at the source's column 5 on the target's column 0, and a source without pixels costs
// nothing.
void TISBInterpreter::DrawOnTarget(int64_t x, int64_t y, const TImage& source) {
    if (!source.HasPixels()) return;
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + source.Width(), Target->Width());
    const int64_t y1 = std::min<int64_t>(y + source.Height(), Target->Height());
    if (!Spend(1 + (x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0))) return;
    if (x1 <= x0 || y1 <= y0) return;
    const int64_t srcX = x0 - x, srcY = y0 - y;
    Target->DrawPart(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(srcX),
                     static_cast<int32_t>(srcY), static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0),
                     source);
}

// The main axis has the larger absolute difference, Y on a tie. Steps run from 0 to D - 1 when the
// main difference is positive and from 1 to D otherwise, so the line holds p1 but not p2 in the
// first case and p2 but not p1 in the second. A zero-length line gets First 1 and Last 0: no
// steps, so At never divides by a zero D. Example: (0,0) to (4,2) gives D = 4 and steps 0 to 3 at
// (0,0), (1,0), (2,1), (3,1).
TLineSteps::TLineSteps(TPoint p1, TPoint p2) {
    X1 = p1.X;
    Y1 = p1.Y;
    DX = int64_t(p2.X) - X1;
    DY = int64_t(p2.Y) - Y1;
    AlongX = (DX < 0 ? -DX : DX) > (DY < 0 ? -DY : DY);
    const int64_t main = AlongX ? DX : DY;
    Sign = main > 0 ? 1 : -1;
    D = main > 0 ? main : -main;
    First = main > 0 ? 0 : 1;
    Last = main > 0 ? D - 1 : D;
}

// The cross coordinate is i * diff / D, truncated toward zero: (4,2) to (0,0) gives steps 1 to 4
// at (3,2), (2,1), (1,1), (0,0).
TPoint TLineSteps::At(int64_t i) const {
    // The products stay within 128 bits for any 32-bit points.
    const auto across = [&](int64_t diff) { return static_cast<int64_t>((static_cast<__int128>(i) * diff) / D); };
    TPoint p;
    if (AlongX) {
        p.X = static_cast<int32_t>(X1 + Sign * i);
        p.Y = static_cast<int32_t>(Y1 + across(DY));
    } else {
        p.X = static_cast<int32_t>(X1 + across(DX));
        p.Y = static_cast<int32_t>(Y1 + Sign * i);
    }
    return p;
}

void TLineSteps::KeepVisible(int64_t offsetX, int64_t offsetY, int64_t w, int64_t h, int64_t targetW,
                             int64_t targetH) {
    // Steps i whose main-axis corner c(i) = start + Sign * i - offset lies in
    // (-size, limit).
    const int64_t start = AlongX ? X1 : Y1;
    const int64_t offset = AlongX ? offsetX : offsetY;
    const int64_t size = AlongX ? w : h;
    const int64_t limit = AlongX ? targetW : targetH;
    // Only narrows First and Last and only on the main axis; the cross axis is left to the
    // drawing's own clip. Example going forward with start -100, offset 4, size 8 and limit 640:
    // First becomes 97, whose corner at -7 is the first to overlap column 0.
    if (Sign > 0) {
        First = std::max(First, offset - size - start + 1);
        Last = std::min(Last, limit + offset - start - 1);
    } else {
        First = std::max(First, start - offset - limit + 1);
        Last = std::min(Last, start - offset + size - 1);
    }
}

// Draws Stamp centred on every step of the line from P1 towards P2. Only the
// steps whose stamp can reach the picture along the main axis are walked, so
// a line far outside it costs nothing.
void TISBInterpreter::StampLine(TPoint p1, TPoint p2, const TImage& stamp) {
    // Centring halves the stamp's size, rounding down: a 5-pixel stamp starts 2 pixels left of and
    // above the point.
    const int64_t hw = stamp.Width() / 2, hh = stamp.Height() / 2;
    TLineSteps steps(p1, p2);
    steps.KeepVisible(hw, hh, stamp.Width(), stamp.Height(), Target->Width(), Target->Height());
    // Stops at the first step after the budget runs out.
    for (int64_t i = steps.First; i <= steps.Last && !OverBudget; ++i) {
        const TPoint p = steps.At(i);
        DrawOnTarget(int64_t(p.X) - hw, int64_t(p.Y) - hh, stamp);
    }
}

// Executes one opcode; false when the program ends inside its operands.
bool TISBInterpreter::Execute(uint8_t opcode, TCursor& cursor) {
    // Each case reads all its operands and returns false if any are missing before it draws with
    // them, which makes Run stop. An invalid slot, point or palette index only skips the drawing;
    // its operands are still consumed, so the next opcode is read from the right place.
    switch (opcode) {
        case ISBOpcode::PaletteRGB:    // palette entries from RGB, mapped to the picture's format
        case ISBOpcode::PaletteRaw: {  // palette entries, raw 32-bit values
            // The start index and the count are one byte each; the entries are checked present as
            // one block, 3 bytes each for RGB and 4 for raw values.
            const uint32_t start = cursor.B(), n = cursor.B();
            const uint32_t size = opcode == ISBOpcode::PaletteRGB ? 3 : 4;
            if (!cursor.Ok || !cursor.Has(uint64_t(n) * size)) return false;
            bool overflow = false;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t value;
                if (opcode == ISBOpcode::PaletteRGB) {
                    const uint8_t r = cursor.B(), g = cursor.B(), b = cursor.B();
                    value = MapTarget(r, g, b);
                } else {
                    value = cursor.D();
                }
                // Entries past the palette's end are read and dropped, with one warning naming the
                // last index asked for: a start of 250 with a count of 10 names 259.
                if (start + i < Palette.size()) Palette[start + i] = value;
                else overflow = true;
            }
            if (overflow) Warn("Palette index out of range! (" + IntToStr(static_cast<int64_t>(start + n - 1)) + ")");
            return true;
        }
        case ISBOpcode::PixelBlock:       // pixel block, palette colours
        case ISBOpcode::KeyedPixelBlock:  // pixel block, palette colours, key byte leaves the pixel
        case ISBOpcode::PixelBlockRGB: {  // pixel block, RGB
            const uint32_t x = cursor.W(), y = cursor.W(), w = cursor.W(), h = cursor.W();
            // Blocks without a key use -1, which no byte index equals, so every pixel is drawn.
            const int key = opcode == ISBOpcode::KeyedPixelBlock ? cursor.B() : -1;
            const uint32_t size = opcode == ISBOpcode::PixelBlockRGB ? 3 : 1;
            // The whole block is checked before its first pixel, so a block cut short draws
            // nothing.
            if (!cursor.Ok || !cursor.Has(uint64_t(w) * h * size)) return false;
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t c = 0; c < w; ++c) {
                    if (opcode == ISBOpcode::PixelBlockRGB) {
                        const uint8_t red = cursor.B(), green = cursor.B(), blue = cursor.B();
                        PutTargetPixel(int64_t(x) + c, int64_t(y) + r, MapTarget(red, green, blue));
                    } else {
                        const uint8_t index = cursor.B();
                        // Each pixel is clipped and charged one unit in PutTargetPixel.
                        if (index != key) PutTargetPixel(int64_t(x) + c, int64_t(y) + r, Palette[index]);
                    }
                }
            return true;
        }
        case ISBOpcode::SubImage:       // new sub-image, palette colours
        case ISBOpcode::SubImageRGB:    // new sub-image, RGB
        case ISBOpcode::SubImageRaw: {  // new sub-image, raw 32-bit values
            const uint32_t slot = cursor.B(), w = cursor.W(), h = cursor.W();
            // Bytes per pixel: 1 for a palette index, 3 for RGB, 4 for a raw value.
            const uint32_t size = opcode == ISBOpcode::SubImage ? 1 : (opcode == ISBOpcode::SubImageRGB ? 3 : 4);
            if (!cursor.Ok || !cursor.Has(uint64_t(w) * h * size)) return false;
            TImage* image = NewSubImage(slot, static_cast<int32_t>(w), static_cast<int32_t>(h));
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t c = 0; c < w; ++c) {
                    uint32_t value;
                    if (opcode == ISBOpcode::SubImage) {
                        value = SubImagePixel(Palette[cursor.B()]);
                    } else if (opcode == ISBOpcode::SubImageRGB) {
                        const uint8_t red = cursor.B(), green = cursor.B(), blue = cursor.B();
                        // RGB is mapped to the sub-image's own format, while palette entries and
                        // raw values only have red and blue swapped by SubImagePixel.
                        value = image ? image->MapRGB(red, green, blue) : 0;
                    } else {
                        value = SubImagePixel(cursor.D());
                    }
                    if (image) image->PutPixel(static_cast<int32_t>(c), static_cast<int32_t>(r), value);
                }
            return true;
        }
        case ISBOpcode::DrawImage: {  // draw a sub-image
            // Positions are unsigned 16-bit values, so an image drawn this way cannot start left
            // of or above the picture.
            const uint32_t x = cursor.W(), y = cursor.W(), slot = cursor.B();
            if (!cursor.Ok) return false;
            if (TImage* image = SlotImage(slot)) DrawOnTarget(x, y, *image);
            return true;
        }
        case ISBOpcode::FreeImage: {  // free a sub-image
            const uint32_t slot = cursor.B();
            if (!cursor.Ok) return false;
            if (ValidSlot(slot)) Images[slot].reset();
            return true;
        }
        case ISBOpcode::SetPoints: {  // point list
            const uint32_t n = cursor.W();
            if (!cursor.Ok || !cursor.Has(uint64_t(n) * 4)) return false;
            // Replaces the whole list; coordinates run from 0 to 65535.
            Points.assign(n, TPoint{});
            for (TPoint& p : Points) {
                p.X = cursor.W();
                p.Y = cursor.W();
            }
            return true;
        }
        case ISBOpcode::ClearPoints:
            Points.clear();
            return true;
        case ISBOpcode::StampLine: {  // stamp along the line between two points
            const uint32_t a = cursor.W(), b = cursor.W(), slot = cursor.B();
            if (!cursor.Ok) return false;
            TPoint p1, p2;
            // The slot is checked first; with an empty slot the point indexes are not checked or
            // warned about.
            if (TImage* image = SlotImage(slot))
                if (PointAt(a, p1) && PointAt(b, p2)) StampLine(p1, p2, *image);
            return true;
        }
        case ISBOpcode::DrawAtPoints:   // sub-image at every point
        case ISBOpcode::DrawCentred: {  // sub-image centred on every point
            const uint32_t slot = cursor.B();
            if (!cursor.Ok) return false;
            if (TImage* image = SlotImage(slot)) {
                // Centring subtracts half the image's size, rounding down.
                const int64_t ox = opcode == ISBOpcode::DrawCentred ? image->Width() / 2 : 0;
                const int64_t oy = opcode == ISBOpcode::DrawCentred ? image->Height() / 2 : 0;
                for (const TPoint& p : Points) DrawOnTarget(p.X - ox, p.Y - oy, *image);
            }
            return true;
        }
        case ISBOpcode::Fill: {  // fill, palette colour
            const uint8_t index = cursor.B();
            if (!cursor.Ok) return false;
            // Covers the Width x Height from Load, clipped to the picture, at a cost of 1 plus the
            // area.
            FillTarget(0, 0, Width, Height, Palette[index]);
            return true;
        }
        case ISBOpcode::FillRGB: {  // fill, RGB
            const uint8_t r = cursor.B(), g = cursor.B(), b = cursor.B();
            if (!cursor.Ok) return false;
            FillTarget(0, 0, Width, Height, MapTarget(r, g, b));
            return true;
        }
        case ISBOpcode::HLine:       // horizontal line, palette colour
        case ISBOpcode::VLine:       // vertical line, palette colour
        case ISBOpcode::HLineRGB:    // horizontal line, RGB
        case ISBOpcode::VLineRGB: {  // vertical line, RGB
            const uint32_t x = cursor.W(), y = cursor.W(), length = cursor.W();
            uint32_t color;
            if (opcode == ISBOpcode::HLine || opcode == ISBOpcode::VLine) {
                color = Palette[cursor.B()];
            } else {
                const uint8_t r = cursor.B(), g = cursor.B(), b = cursor.B();
                // An RGB colour is mapped only when all its bytes were read; on a short read the
                // case returns false just below.
                color = cursor.Ok ? MapTarget(r, g, b) : 0;
            }
            if (!cursor.Ok) return false;
            if (opcode == ISBOpcode::HLine || opcode == ISBOpcode::HLineRGB)
                FillTarget(x, y, length, 1, color);
            else FillTarget(x, y, 1, length, color);
            return true;
        }
        case ISBOpcode::StampPolyline: {  // polyline of stamps through listed points
            const uint32_t slot = cursor.B(), n = cursor.W();
            // Each listed index is 2 bytes.
            if (!cursor.Ok || !cursor.Has(uint64_t(n) * 2)) return false;
            std::vector<uint32_t> indexes(n);
            for (uint32_t& index : indexes) index = cursor.W();
            TImage* image = SlotImage(slot);
            if (!image) return true;
            // Consecutive pairs are stamped from the later listed point back to the earlier one:
            // indexes 0, 1, 2 stamp 1 to 0, then 2 to 1. Fewer than two indexes draw nothing, and
            // a bad index skips only the pairs it belongs to.
            for (uint32_t k = 1; k < n; ++k) {
                TPoint from, to;
                if (PointAt(indexes[k], from) && PointAt(indexes[k - 1], to)) StampLine(from, to, *image);
            }
            return true;
        }
        case ISBOpcode::Rect:       // filled rectangle, palette colour
        case ISBOpcode::RectRGB: {  // filled rectangle, RGB
            const uint32_t x = cursor.W(), y = cursor.W(), w = cursor.W(), h = cursor.W();
            uint32_t color;
            if (opcode == ISBOpcode::Rect) {
                color = Palette[cursor.B()];
            } else {
                const uint8_t r = cursor.B(), g = cursor.B(), b = cursor.B();
                color = cursor.Ok ? MapTarget(r, g, b) : 0;
            }
            if (!cursor.Ok) return false;
            FillTarget(x, y, w, h, color);
            return true;
        }
        case ISBOpcode::Pixel:       // one pixel, palette colour
        case ISBOpcode::PixelRGB: {  // one pixel, RGB
            const uint32_t x = cursor.W(), y = cursor.W();
            uint32_t color;
            if (opcode == ISBOpcode::Pixel) {
                color = Palette[cursor.B()];
            } else {
                const uint8_t r = cursor.B(), g = cursor.B(), b = cursor.B();
                color = cursor.Ok ? MapTarget(r, g, b) : 0;
            }
            if (!cursor.Ok) return false;
            PutTargetPixel(x, y, color);
            return true;
        }
        case ISBOpcode::Pixels:       // n pixels, palette colour
        case ISBOpcode::PixelsRGB:    // n pixels, RGB
        case ISBOpcode::Rects:        // n rectangles, palette colour
        case ISBOpcode::RectsToo:     // the same as 28
        case ISBOpcode::HLines:       // n horizontal lines, palette colour
        case ISBOpcode::HLinesRGB:    // n horizontal lines, RGB
        case ISBOpcode::VLines:       // n vertical lines, palette colour
        case ISBOpcode::VLinesRGB: {  // n vertical lines, RGB
            // One colour serves all n items; it comes before the item list.
            const uint32_t n = cursor.W();
            const bool rgb =
                opcode == ISBOpcode::PixelsRGB || opcode == ISBOpcode::HLinesRGB || opcode == ISBOpcode::VLinesRGB;
            uint32_t color;
            if (rgb) {
                const uint8_t r = cursor.B(), g = cursor.B(), b = cursor.B();
                color = cursor.Ok ? MapTarget(r, g, b) : 0;
            } else {
                color = Palette[cursor.B()];
            }
            // Item sizes rely on the order of the opcode values: up to PixelsRGB each item is x
            // and y (4 bytes), up to RectsToo it adds w and h (8 bytes), and the remaining line
            // opcodes add a length (6 bytes).
            const uint32_t size = (opcode <= ISBOpcode::PixelsRGB) ? 4 : (opcode <= ISBOpcode::RectsToo ? 8 : 6);
            if (!cursor.Ok || !cursor.Has(uint64_t(n) * size)) return false;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t x = cursor.W(), y = cursor.W();
                if (opcode <= ISBOpcode::PixelsRGB) {
                    PutTargetPixel(x, y, color);
                } else if (opcode <= ISBOpcode::RectsToo) {
                    const uint32_t w = cursor.W(), h = cursor.W();
                    FillTarget(x, y, w, h, color);
                } else {
                    const uint32_t length = cursor.W();
                    // Lines split on the same order: up to HLinesRGB they run horizontally, after
                    // it vertically.
                    if (opcode <= ISBOpcode::HLinesRGB)
                        FillTarget(x, y, length, 1, color);
                    else FillTarget(x, y, 1, length, color);
                }
            }
            return true;
        }
        default:  // 34-254: no operation
            return true;
    }
}
