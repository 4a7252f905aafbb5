#include "starmap/ISBWriterUnit.h"

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

namespace {

void CheckPoints(const std::vector<TPoint>& Points) {
    for (const TPoint& p : Points)
        if (p.X < 0 || p.X > 0xFFFF || p.Y < 0 || p.Y > 0xFFFF)
            throw EWriteError("ISB point out of range (" + IntToStr(p.X) + ", " + IntToStr(p.Y) + ")");
}

void CheckCount(size_t Count, size_t Max, const char* What) {
    if (Count > Max)
        throw EWriteError(std::string("ISB ") + What + " too long (" + IntToStr(static_cast<int64_t>(Count)) + ")");
}

}  // namespace

void TISBWriter::Byte(uint8_t Value) { Out.WriteU8(Value); }
void TISBWriter::Word(uint16_t Value) { Out.WriteU16(Value); }
void TISBWriter::Color(TISBColor Value) {
    Byte(Value.R);
    Byte(Value.G);
    Byte(Value.B);
}
void TISBWriter::Count(size_t Count) { Word(static_cast<uint16_t>(Count)); }

void TISBWriter::PointList(const std::vector<TPoint>& Points) {
    for (const TPoint& p : Points) {
        Word(static_cast<uint16_t>(p.X));
        Word(static_cast<uint16_t>(p.Y));
    }
}

void TISBWriter::CheckBlock(size_t Have, uint32_t W, uint32_t H, const char* What) {
    if (Have != static_cast<size_t>(W) * H)
        throw EWriteError(std::string("ISB ") + What + " of " + IntToStr(static_cast<int64_t>(W)) + "x" +
                          IntToStr(static_cast<int64_t>(H)) + " needs " + IntToStr(static_cast<int64_t>(W) * H) +
                          " pixels, got " + IntToStr(static_cast<int64_t>(Have)));
}

void TISBWriter::Header(uint16_t Width, uint16_t Height) {
    Out.WriteString("ISB0");
    Word(Width);
    Word(Height);
}

void TISBWriter::PaletteRGB(uint8_t Start, const std::vector<TISBColor>& Colors) {
    CheckCount(Colors.size(), 255, "palette list");
    Byte(ISBOpcode::PaletteRGB);
    Byte(Start);
    Byte(static_cast<uint8_t>(Colors.size()));
    for (const TISBColor& c : Colors) Color(c);
}

void TISBWriter::PaletteRaw(uint8_t Start, const std::vector<uint32_t>& Values) {
    CheckCount(Values.size(), 255, "palette list");
    Byte(ISBOpcode::PaletteRaw);
    Byte(Start);
    Byte(static_cast<uint8_t>(Values.size()));
    for (uint32_t v : Values) Out.WriteU32(v);
}

void TISBWriter::PixelBlock(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, const std::vector<uint8_t>& Indexes) {
    CheckBlock(Indexes.size(), W, H, "pixel block");
    Byte(ISBOpcode::PixelBlock);
    Word(X);
    Word(Y);
    Word(W);
    Word(H);
    Out.WriteBuffer(Indexes.data(), static_cast<int64_t>(Indexes.size()));
}

void TISBWriter::SubImage(uint8_t Slot, uint16_t W, uint16_t H, const std::vector<uint8_t>& Indexes) {
    CheckBlock(Indexes.size(), W, H, "sub-image");
    Byte(ISBOpcode::SubImage);
    Byte(Slot);
    Word(W);
    Word(H);
    Out.WriteBuffer(Indexes.data(), static_cast<int64_t>(Indexes.size()));
}

void TISBWriter::DrawImage(uint16_t X, uint16_t Y, uint8_t Slot) {
    Byte(ISBOpcode::DrawImage);
    Word(X);
    Word(Y);
    Byte(Slot);
}

void TISBWriter::FreeImage(uint8_t Slot) {
    Byte(ISBOpcode::FreeImage);
    Byte(Slot);
}

void TISBWriter::SetPoints(const std::vector<TPoint>& Points) {
    CheckCount(Points.size(), 0xFFFF, "point list");
    CheckPoints(Points);
    Byte(ISBOpcode::SetPoints);
    Count(Points.size());
    PointList(Points);
}

void TISBWriter::ClearPoints() { Byte(ISBOpcode::ClearPoints); }

void TISBWriter::StampLine(uint16_t A, uint16_t B, uint8_t Slot) {
    Byte(ISBOpcode::StampLine);
    Word(A);
    Word(B);
    Byte(Slot);
}

void TISBWriter::DrawAtPoints(uint8_t Slot) {
    Byte(ISBOpcode::DrawAtPoints);
    Byte(Slot);
}

void TISBWriter::Fill(uint8_t Index) {
    Byte(ISBOpcode::Fill);
    Byte(Index);
}

void TISBWriter::FillRGB(TISBColor Value) {
    Byte(ISBOpcode::FillRGB);
    Color(Value);
}

void TISBWriter::HLine(uint16_t X, uint16_t Y, uint16_t Length, uint8_t Index) {
    Byte(ISBOpcode::HLine);
    Word(X);
    Word(Y);
    Word(Length);
    Byte(Index);
}

void TISBWriter::VLine(uint16_t X, uint16_t Y, uint16_t Length, uint8_t Index) {
    Byte(ISBOpcode::VLine);
    Word(X);
    Word(Y);
    Word(Length);
    Byte(Index);
}

void TISBWriter::KeyedPixelBlock(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, uint8_t Key,
                                 const std::vector<uint8_t>& Indexes) {
    CheckBlock(Indexes.size(), W, H, "pixel block");
    Byte(ISBOpcode::KeyedPixelBlock);
    Word(X);
    Word(Y);
    Word(W);
    Word(H);
    Byte(Key);
    Out.WriteBuffer(Indexes.data(), static_cast<int64_t>(Indexes.size()));
}

void TISBWriter::StampPolyline(uint8_t Slot, const std::vector<uint16_t>& PointIndexes) {
    CheckCount(PointIndexes.size(), 0xFFFF, "point index list");
    Byte(ISBOpcode::StampPolyline);
    Byte(Slot);
    Count(PointIndexes.size());
    for (uint16_t i : PointIndexes) Word(i);
}

void TISBWriter::DrawCentred(uint8_t Slot) {
    Byte(ISBOpcode::DrawCentred);
    Byte(Slot);
}

void TISBWriter::Rect(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, uint8_t Index) {
    Byte(ISBOpcode::Rect);
    Word(X);
    Word(Y);
    Word(W);
    Word(H);
    Byte(Index);
}

void TISBWriter::HLineRGB(uint16_t X, uint16_t Y, uint16_t Length, TISBColor Value) {
    Byte(ISBOpcode::HLineRGB);
    Word(X);
    Word(Y);
    Word(Length);
    Color(Value);
}

void TISBWriter::VLineRGB(uint16_t X, uint16_t Y, uint16_t Length, TISBColor Value) {
    Byte(ISBOpcode::VLineRGB);
    Word(X);
    Word(Y);
    Word(Length);
    Color(Value);
}

void TISBWriter::PixelBlockRGB(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, const std::vector<TISBColor>& Colors) {
    CheckBlock(Colors.size(), W, H, "pixel block");
    Byte(ISBOpcode::PixelBlockRGB);
    Word(X);
    Word(Y);
    Word(W);
    Word(H);
    for (const TISBColor& c : Colors) Color(c);
}

void TISBWriter::SubImageRGB(uint8_t Slot, uint16_t W, uint16_t H, const std::vector<TISBColor>& Colors) {
    CheckBlock(Colors.size(), W, H, "sub-image");
    Byte(ISBOpcode::SubImageRGB);
    Byte(Slot);
    Word(W);
    Word(H);
    for (const TISBColor& c : Colors) Color(c);
}

void TISBWriter::SubImageRaw(uint8_t Slot, uint16_t W, uint16_t H, const std::vector<uint32_t>& Values) {
    CheckBlock(Values.size(), W, H, "sub-image");
    Byte(ISBOpcode::SubImageRaw);
    Byte(Slot);
    Word(W);
    Word(H);
    for (uint32_t v : Values) Out.WriteU32(v);
}

void TISBWriter::RectRGB(uint16_t X, uint16_t Y, uint16_t W, uint16_t H, TISBColor Value) {
    Byte(ISBOpcode::RectRGB);
    Word(X);
    Word(Y);
    Word(W);
    Word(H);
    Color(Value);
}

void TISBWriter::Pixel(uint16_t X, uint16_t Y, uint8_t Index) {
    Byte(ISBOpcode::Pixel);
    Word(X);
    Word(Y);
    Byte(Index);
}

void TISBWriter::PixelRGB(uint16_t X, uint16_t Y, TISBColor Value) {
    Byte(ISBOpcode::PixelRGB);
    Word(X);
    Word(Y);
    Color(Value);
}

void TISBWriter::Pixels(uint8_t Index, const std::vector<TPoint>& Points) {
    CheckCount(Points.size(), 0xFFFF, "pixel list");
    CheckPoints(Points);
    Byte(ISBOpcode::Pixels);
    Count(Points.size());
    Byte(Index);
    PointList(Points);
}

void TISBWriter::PixelsRGB(TISBColor Value, const std::vector<TPoint>& Points) {
    CheckCount(Points.size(), 0xFFFF, "pixel list");
    CheckPoints(Points);
    Byte(ISBOpcode::PixelsRGB);
    Count(Points.size());
    Color(Value);
    PointList(Points);
}

void TISBWriter::Rects(uint8_t Index, const std::vector<TISBRect>& List, uint8_t Code) {
    CheckCount(List.size(), 0xFFFF, "rectangle list");
    if (Code != 28 && Code != 29) throw EWriteError("ISB rectangle list opcode must be 28 or 29");
    Byte(Code);
    Count(List.size());
    Byte(Index);
    for (const TISBRect& r : List) {
        Word(r.X);
        Word(r.Y);
        Word(r.W);
        Word(r.H);
    }
}

namespace {

void WriteLines(TStream& Out, const std::vector<TISBLine>& Lines) {
    for (const TISBLine& l : Lines) {
        Out.WriteU16(l.X);
        Out.WriteU16(l.Y);
        Out.WriteU16(l.Length);
    }
}

}  // namespace

void TISBWriter::HLines(uint8_t Index, const std::vector<TISBLine>& Lines) {
    CheckCount(Lines.size(), 0xFFFF, "line list");
    Byte(ISBOpcode::HLines);
    Count(Lines.size());
    Byte(Index);
    WriteLines(Out, Lines);
}

void TISBWriter::HLinesRGB(TISBColor Value, const std::vector<TISBLine>& Lines) {
    CheckCount(Lines.size(), 0xFFFF, "line list");
    Byte(ISBOpcode::HLinesRGB);
    Count(Lines.size());
    Color(Value);
    WriteLines(Out, Lines);
}

void TISBWriter::VLines(uint8_t Index, const std::vector<TISBLine>& Lines) {
    CheckCount(Lines.size(), 0xFFFF, "line list");
    Byte(ISBOpcode::VLines);
    Count(Lines.size());
    Byte(Index);
    WriteLines(Out, Lines);
}

void TISBWriter::VLinesRGB(TISBColor Value, const std::vector<TISBLine>& Lines) {
    CheckCount(Lines.size(), 0xFFFF, "line list");
    Byte(ISBOpcode::VLinesRGB);
    Count(Lines.size());
    Color(Value);
    WriteLines(Out, Lines);
}

void TISBWriter::Opcode(uint8_t Code) { Byte(Code); }

void TISBWriter::End() { Byte(ISBOpcode::End); }
