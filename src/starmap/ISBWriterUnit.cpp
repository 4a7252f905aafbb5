/*
 * Turns calls into the bytes of an ISB picture program in a caller's stream. Each public method
 * writes one opcode byte and then its operands through the Byte, Word and Color helpers, so the
 * order of writes in a method is the byte layout for that opcode. Every method that takes a list
 * or a block checks it before its first write, so a rejected call leaves the stream as it was.
 * Pixel, rectangle and line lists share one layout: the opcode, a 16-bit count, the colour index
 * or RGB triple, then the items. A program is Header, any number of opcode calls, then End, and
 * the writer does not enforce that order.
 */
#include "starmap/ISBWriterUnit.h"

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

namespace {

// PointList narrows each coordinate to uint16_t, so any value outside 0-65,535 is rejected here
// first; (70000, 3) would otherwise be written as (4464, 3), and -1 as 65535.
void CheckPoints(const std::vector<TPoint>& points) {
    for (const TPoint& p : points)
        if (p.X < 0 || p.X > 0xFFFF || p.Y < 0 || p.Y > 0xFFFF)
            throw EWriteError("ISB point out of range (" + IntToStr(p.X) + ", " + IntToStr(p.Y) + ")");
}

// Guards the 8- and 16-bit counts that are written later, since their casts wrap silently; 256
// palette entries would be written with a count byte of 0 while all 256 colours still followed.
void CheckCount(size_t count, size_t max, const char* what) {
    if (count > max)
        throw EWriteError(std::string("ISB ") + what + " too long (" + IntToStr(static_cast<int64_t>(count)) + ")");
}

}  // namespace

void TISBWriter::Byte(uint8_t value) { Out.WriteU8(value); }
void TISBWriter::Word(uint16_t value) { Out.WriteU16(value); }
// Every RGB operand in the format is this three-byte triple, in R, G, B order.
void TISBWriter::Color(TISBColor value) {
    Byte(value.R);
    Byte(value.G);
    Byte(value.B);
}
// The cast does not check the count; every caller first runs CheckCount against 0xFFFF, so the
// value always fits.
void TISBWriter::Count(size_t count) { Word(static_cast<uint16_t>(count)); }

// Four bytes per point, X word then Y word, with no count of its own; callers write the count and
// run CheckPoints before calling it.
void TISBWriter::PointList(const std::vector<TPoint>& points) {
    for (const TPoint& p : points) {
        Word(static_cast<uint16_t>(p.X));
        Word(static_cast<uint16_t>(p.Y));
    }
}

// The item count must equal w times h exactly. The product of two 16-bit sizes stays below 2^32,
// so it cannot overflow size_t. For example, a 3x2 pixel block given 5 indexes raises "ISB pixel
// block of 3x2 needs 6 pixels, got 5".
void TISBWriter::CheckBlock(size_t have, uint32_t w, uint32_t h, const char* what) {
    if (have != static_cast<size_t>(w) * h)
        throw EWriteError(std::string("ISB ") + what + " of " + IntToStr(static_cast<int64_t>(w)) + "x" +
                          IntToStr(static_cast<int64_t>(h)) + " needs " + IntToStr(static_cast<int64_t>(w) * h) +
                          " pixels, got " + IntToStr(static_cast<int64_t>(have)));
}

// The interpreter reads the signature, width and height before any opcode, so this must be the
// first call on the stream.
void TISBWriter::Header(uint16_t width, uint16_t height) {
    Out.WriteString("ISB0");
    Word(width);
    Word(height);
}

// Start and count are one byte each, which is why a call takes at most 255 colours; three bytes
// per colour follow.
void TISBWriter::PaletteRGB(uint8_t start, const std::vector<TISBColor>& colors) {
    CheckCount(colors.size(), 255, "palette list");
    Byte(ISBOpcode::PaletteRGB);
    Byte(start);
    Byte(static_cast<uint8_t>(colors.size()));
    for (const TISBColor& c : colors) Color(c);
}

// The same layout as PaletteRGB, except that each entry is a four-byte value written with
// WriteU32.
void TISBWriter::PaletteRaw(uint8_t start, const std::vector<uint32_t>& values) {
    CheckCount(values.size(), 255, "palette list");
    Byte(ISBOpcode::PaletteRaw);
    Byte(start);
    Byte(static_cast<uint8_t>(values.size()));
    for (uint32_t v : values) Out.WriteU32(v);
}

// Operands are x, y, w, h, then the w*h index bytes as given. The writer does not compare x+w or
// y+h with the header size.
void TISBWriter::PixelBlock(uint16_t x, uint16_t y, uint16_t w, uint16_t h, const std::vector<uint8_t>& indexes) {
    CheckBlock(indexes.size(), w, h, "pixel block");
    Byte(ISBOpcode::PixelBlock);
    Word(x);
    Word(y);
    Word(w);
    Word(h);
    Out.WriteBuffer(indexes.data(), static_cast<int64_t>(indexes.size()));
}

// Unlike PixelBlock it has no position, only the slot and size, so the block is kept rather than
// drawn here.
void TISBWriter::SubImage(uint8_t slot, uint16_t w, uint16_t h, const std::vector<uint8_t>& indexes) {
    CheckBlock(indexes.size(), w, h, "sub-image");
    Byte(ISBOpcode::SubImage);
    Byte(slot);
    Word(w);
    Word(h);
    Out.WriteBuffer(indexes.data(), static_cast<int64_t>(indexes.size()));
}

// Six bytes in the order opcode, x, y, slot; SubImage, by contrast, puts the slot before its
// sizes.
void TISBWriter::DrawImage(uint16_t x, uint16_t y, uint8_t slot) {
    Byte(ISBOpcode::DrawImage);
    Word(x);
    Word(y);
    Byte(slot);
}

void TISBWriter::FreeImage(uint8_t slot) {
    Byte(ISBOpcode::FreeImage);
    Byte(slot);
}

// The count and the range check both run before the opcode byte, so a list that is too long or out
// of range writes nothing.
void TISBWriter::SetPoints(const std::vector<TPoint>& points) {
    CheckCount(points.size(), 0xFFFF, "point list");
    CheckPoints(points);
    Byte(ISBOpcode::SetPoints);
    Count(points.size());
    PointList(points);
}

void TISBWriter::ClearPoints() { Byte(ISBOpcode::ClearPoints); }

void TISBWriter::StampLine(uint16_t a, uint16_t b, uint8_t slot) {
    Byte(ISBOpcode::StampLine);
    Word(a);
    Word(b);
    Byte(slot);
}

void TISBWriter::DrawAtPoints(uint8_t slot) {
    Byte(ISBOpcode::DrawAtPoints);
    Byte(slot);
}

void TISBWriter::Fill(uint8_t index) {
    Byte(ISBOpcode::Fill);
    Byte(index);
}

void TISBWriter::FillRGB(TISBColor value) {
    Byte(ISBOpcode::FillRGB);
    Color(value);
}

void TISBWriter::HLine(uint16_t x, uint16_t y, uint16_t length, uint8_t index) {
    Byte(ISBOpcode::HLine);
    Word(x);
    Word(y);
    Word(length);
    Byte(index);
}

void TISBWriter::VLine(uint16_t x, uint16_t y, uint16_t length, uint8_t index) {
    Byte(ISBOpcode::VLine);
    Word(x);
    Word(y);
    Word(length);
    Byte(index);
}

// The same as PixelBlock, with one extra key byte between the sizes and the index bytes.
void TISBWriter::KeyedPixelBlock(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t key,
                                 const std::vector<uint8_t>& indexes) {
    CheckBlock(indexes.size(), w, h, "pixel block");
    Byte(ISBOpcode::KeyedPixelBlock);
    Word(x);
    Word(y);
    Word(w);
    Word(h);
    Byte(key);
    Out.WriteBuffer(indexes.data(), static_cast<int64_t>(indexes.size()));
}

// Unlike the other lists, the slot comes before the count. Each item is already a 16-bit word, so
// only the length needs a check.
void TISBWriter::StampPolyline(uint8_t slot, const std::vector<uint16_t>& pointIndexes) {
    CheckCount(pointIndexes.size(), 0xFFFF, "point index list");
    Byte(ISBOpcode::StampPolyline);
    Byte(slot);
    Count(pointIndexes.size());
    for (uint16_t i : pointIndexes) Word(i);
}

void TISBWriter::DrawCentred(uint8_t slot) {
    Byte(ISBOpcode::DrawCentred);
    Byte(slot);
}

void TISBWriter::Rect(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t index) {
    Byte(ISBOpcode::Rect);
    Word(x);
    Word(y);
    Word(w);
    Word(h);
    Byte(index);
}

void TISBWriter::HLineRGB(uint16_t x, uint16_t y, uint16_t length, TISBColor value) {
    Byte(ISBOpcode::HLineRGB);
    Word(x);
    Word(y);
    Word(length);
    Color(value);
}

void TISBWriter::VLineRGB(uint16_t x, uint16_t y, uint16_t length, TISBColor value) {
    Byte(ISBOpcode::VLineRGB);
    Word(x);
    Word(y);
    Word(length);
    Color(value);
}

void TISBWriter::PixelBlockRGB(uint16_t x, uint16_t y, uint16_t w, uint16_t h, const std::vector<TISBColor>& colors) {
    CheckBlock(colors.size(), w, h, "pixel block");
    Byte(ISBOpcode::PixelBlockRGB);
    Word(x);
    Word(y);
    Word(w);
    Word(h);
    for (const TISBColor& c : colors) Color(c);
}

void TISBWriter::SubImageRGB(uint8_t slot, uint16_t w, uint16_t h, const std::vector<TISBColor>& colors) {
    CheckBlock(colors.size(), w, h, "sub-image");
    Byte(ISBOpcode::SubImageRGB);
    Byte(slot);
    Word(w);
    Word(h);
    for (const TISBColor& c : colors) Color(c);
}

void TISBWriter::SubImageRaw(uint8_t slot, uint16_t w, uint16_t h, const std::vector<uint32_t>& values) {
    CheckBlock(values.size(), w, h, "sub-image");
    Byte(ISBOpcode::SubImageRaw);
    Byte(slot);
    Word(w);
    Word(h);
    for (uint32_t v : values) Out.WriteU32(v);
}

void TISBWriter::RectRGB(uint16_t x, uint16_t y, uint16_t w, uint16_t h, TISBColor value) {
    Byte(ISBOpcode::RectRGB);
    Word(x);
    Word(y);
    Word(w);
    Word(h);
    Color(value);
}

void TISBWriter::Pixel(uint16_t x, uint16_t y, uint8_t index) {
    Byte(ISBOpcode::Pixel);
    Word(x);
    Word(y);
    Byte(index);
}

void TISBWriter::PixelRGB(uint16_t x, uint16_t y, TISBColor value) {
    Byte(ISBOpcode::PixelRGB);
    Word(x);
    Word(y);
    Color(value);
}

void TISBWriter::Pixels(uint8_t index, const std::vector<TPoint>& points) {
    CheckCount(points.size(), 0xFFFF, "pixel list");
    CheckPoints(points);
    Byte(ISBOpcode::Pixels);
    Count(points.size());
    Byte(index);
    PointList(points);
}

void TISBWriter::PixelsRGB(TISBColor value, const std::vector<TPoint>& points) {
    CheckCount(points.size(), 0xFFFF, "pixel list");
    CheckPoints(points);
    Byte(ISBOpcode::PixelsRGB);
    Count(points.size());
    Color(value);
    PointList(points);
}

// Opcodes 28 and 29 share this body. Any other code raises after the length check but before any
// byte is written. Each rectangle is eight bytes: X, Y, W and H words.
void TISBWriter::Rects(uint8_t index, const std::vector<TISBRect>& list, uint8_t code) {
    CheckCount(list.size(), 0xFFFF, "rectangle list");
    if (code != 28 && code != 29) throw EWriteError("ISB rectangle list opcode must be 28 or 29");
    Byte(code);
    Count(list.size());
    Byte(index);
    for (const TISBRect& r : list) {
        Word(r.X);
        Word(r.Y);
        Word(r.W);
        Word(r.H);
    }
}

namespace {

// Six bytes per line: X, Y and Length. The same record serves horizontal and vertical lists, and
// only the opcode sets the direction.
void WriteLines(TStream& out, const std::vector<TISBLine>& lines) {
    for (const TISBLine& l : lines) {
        out.WriteU16(l.X);
        out.WriteU16(l.Y);
        out.WriteU16(l.Length);
    }
}

}  // namespace

// Count, index byte, then the records. The RGB variants below differ only in writing a three-byte
// colour where the index goes.
void TISBWriter::HLines(uint8_t index, const std::vector<TISBLine>& lines) {
    CheckCount(lines.size(), 0xFFFF, "line list");
    Byte(ISBOpcode::HLines);
    Count(lines.size());
    Byte(index);
    WriteLines(Out, lines);
}

void TISBWriter::HLinesRGB(TISBColor value, const std::vector<TISBLine>& lines) {
    CheckCount(lines.size(), 0xFFFF, "line list");
    Byte(ISBOpcode::HLinesRGB);
    Count(lines.size());
    Color(value);
    WriteLines(Out, lines);
}

void TISBWriter::VLines(uint8_t index, const std::vector<TISBLine>& lines) {
    CheckCount(lines.size(), 0xFFFF, "line list");
    Byte(ISBOpcode::VLines);
    Count(lines.size());
    Byte(index);
    WriteLines(Out, lines);
}

void TISBWriter::VLinesRGB(TISBColor value, const std::vector<TISBLine>& lines) {
    CheckCount(lines.size(), 0xFFFF, "line list");
    Byte(ISBOpcode::VLinesRGB);
    Count(lines.size());
    Color(value);
    WriteLines(Out, lines);
}

// Writes any byte on its own with no operands, which suits codes without operands such as 7 and
// 34-255.
void TISBWriter::Opcode(uint8_t code) { Byte(code); }

void TISBWriter::End() { Byte(ISBOpcode::End); }
