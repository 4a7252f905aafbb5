/*
 * Reads several picture formats into a TRawPicture, a Width x Height grid of three-byte pixels
 * (blue, green, red for the TGA and 24-bit BMP paths, which store that order unchanged). ReadFile
 * picks a reader from the file extension, each file-name overload opens a stream, and each stream
 * overload parses its header, clears the picture, checks the size with SizeFits, allocates, then
 * decodes rows through ReadStoredRows or ReadRows, which pull bytes through a TFastReader. Readers
 * given setPalette copy their colour table into the shared CurrentPalette, which ReadKEP reads, so
 * InitRawPictureUnit must have filled it first. TGA files also fill the Info block, which may hold
 * a glyph table or animation data that reshapes the pixels.
 */
#include "graphics/RawPictureUnit.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "graphics/FastPaletteUnit.h"
#include "graphics/RAWTRANSFORM.h"
#include "graphics/RawPictureReaderFASTUnit.h"
#include "storage/QVStream.h"

namespace {

constexpr TPalette MakeDefaultPalette() {
    TPalette p{};
    // The first four entries are fixed colours taken from this 12-byte list.
    const uint8_t first[12] = {0x00, 0x00, 0x00, 0xFC, 0xFC, 0xFC, 0x20, 0x50, 0xD8, 0xF0, 0x28, 0x14};
    for (int i = 0; i < 12; ++i) p[i] = first[i];
    // Entries 4 .. 255: a 6 x 7 x 6 colour cube.
    int e = 4;
    // 6 * 7 * 6 = 252 entries fill indices 4 to 255 exactly. Red and blue step by 51 (0 to 255),
    // green by 42 (0 to 252); for example r=5, g=6, b=5 is entry 255 with values 255, 252, 255.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b, ++e) {
                p[e * 3] = static_cast<uint8_t>(r * 51);
                p[e * 3 + 1] = static_cast<uint8_t>(g * 42);
                p[e * 3 + 2] = static_cast<uint8_t>(b * 51);
            }
    return p;
}

// Until this runs, CurrentPalette stays all zero.
void InitRawPictureUnit() { CurrentPalette = DefaultPalette; }

// Largest picture any reader allocates (pixels).
constexpr int64_t MaxPixels = int64_t(1) << 26;
// A picture without pixel data in its file (a blank one) holds at most this
// many pixels: a few header bytes must not cost more than a few megabytes.
constexpr int64_t MaxBlankPixels = int64_t(1) << 20;
// A picture may hold at most this many pixels per byte left in its file;
// the densest packed form of any reader stays far below it.
constexpr int64_t MaxPixelsPerByte = 256;

// Whether a width x height picture is plausible: sizes not negative, not
// over MaxPixels, and (for pictures whose pixels come from the file) not far
// beyond the bytes left in the stream.
bool SizeFits(int64_t width, int64_t height, int64_t remaining, bool needsData) {
    // Negative sizes fail; a zero width or height is accepted as an empty picture with no further
    // checks.
    if (width < 0 || height < 0) return false;
    if (width == 0 || height == 0) return true;
    // Dividing before multiplying keeps width * height from overflowing: width 2^20 with height
    // 2^7 gives 2^27, and 2^7 > 2^26 / 2^20 = 64, so it fails. MaxPixels is 2^26, 67,108,864
    // pixels.
    if (width > MaxPixels || height > MaxPixels / width) return false;
    int64_t pixels = width * height;
    // For example, 1000 x 1000 pixels with 100 bytes left fails because 1,000,000 > 256 * 101 =
    // 25,856. The +1 and the clamp at 0 keep a tiny or negative remaining count from rejecting
    // every picture.
    if (needsData && pixels > MaxPixelsPerByte * (std::max<int64_t>(remaining, 0) + 1)) return false;
    return true;
}

// The same for a picture read from a file (blank ones within MaxBlankPixels).
bool SizeFitsFile(int64_t width, int64_t height, int64_t remaining, bool hasData) {
    if (!SizeFits(width, height, remaining, hasData)) return false;
    // A blank picture may cover at most 2^20 pixels, about 3 MB of pixel storage.
    return hasData || width * height <= MaxBlankPixels;
}

// TGA and TXF readers report problems on standard output rather than through the logger.
void TGAMessage(const char* text) { std::cout << text << std::endl; }

const char* const TagReadFile = "RawPictureUnit, TRawPicture.ReadFile";
const char* const TagReadBMP = "RawPictureUnit, TRawPicture.ReadBMP";
const char* const TagReadCEL = "RawPictureUnit, TRawPicture.ReadCEL";
const char* const TagReadMI = "RawPictureUnit, TRawPicture.ReadMI";
const char* const TagReadMI100 = "RawPictureUnit, ReadMI100";
const char* const TagReadKEP = "RawPictureUnit, TRawPicture.ReadKEP";
const char* const TagReadK16 = "RawPictureUnit, TRawPicture.ReadK16";
const char* const TagReadGSD = "RawPictureUnit, TRawPicture.ReadGSD";
const char* const TooLarge = "Picture too large for its file!";

// v starts at 0, so the result is 0 whenever ReadU16 leaves it untouched. U32 and U8 follow the
// same pattern.
uint16_t U16(TStream& s) {
    uint16_t v = 0;
    s.ReadU16(v);
    return v;
}
uint32_t U32(TStream& s) {
    uint32_t v = 0;
    s.ReadU32(v);
    return v;
}
uint8_t U8(TStream& s) {
    uint8_t v = 0;
    s.ReadU8(v);
    return v;
}

// Blackens what a short stream left of a picture read row by row: the
// i-th stored row from byte `from` on and every stored row after it.
template <class RowOf>
void BlackenStoredRowsFrom(TRawPicture& pic, RowOf rowOf, int32_t i, size_t from) {
    // Only the i-th stored row starts at byte `from`; the loop resets `from` to 0, so every later
    // stored row is blackened whole. A `from` at or past the row length leaves that row as it is.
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
    // An empty picture has no rows, and Width 0 would make every row zero bytes long.
    if (pic.Width <= 0 || pic.Height <= 0) return;
    TFastReader in(stream);
    // rowBytes may exceed Width * 3 pixels' worth of stored bytes, as with BMP row padding; the
    // extra bytes are read into this buffer and ignored.
    std::vector<uint8_t> row(rowBytes);
    for (int32_t i = 0; i < pic.Height; ++i) {
        size_t got = in.Read(row.data(), rowBytes);
        // A short final row still converts the whole pixels it holds. For example, 1-bit rows
        // report got * 8 pixels, which can exceed Width, so the count is capped.
        size_t pixels = std::min(pixelsIn(got), static_cast<size_t>(pic.Width));
        if (pixels > 0) convert(row.data(), pixels, pic.PixelAt(0, rowOf(i)));
        if (got != rowBytes) {
            // The blackening starts right after the converted pixels, so a pixel whose bytes were
            // cut short is blackened too.
            BlackenStoredRowsFrom(pic, rowOf, i, pixels * 3);
            break;
        }
    }
}

// Rows of Width values of bytesPerPixel bytes each.
template <class RowOf, class Convert>
void ReadRows(TStream& stream, TRawPicture& pic, int32_t bytesPerPixel, RowOf rowOf, Convert convert) {
    // Each stored row is exactly Width * bytesPerPixel bytes, with no padding, and a short row
    // yields got / bytesPerPixel whole pixels.
    ReadStoredRows(stream, pic, static_cast<size_t>(pic.Width) * bytesPerPixel,
                   [&](size_t got) { return got / bytesPerPixel; }, rowOf, convert);
}

// Black pixels, or (zeroFill false) pixels the caller overwrites entirely.
std::unique_ptr<uint8_t[]> NewPixels(int32_t width, int32_t height, bool zeroFill = true) {
    // Callers pass sizes already checked by SizeFits, so the product stays within MaxPixels * 3.
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    // A zero-sized picture gets a null pixel pointer rather than an empty allocation.
    if (n == 0) return nullptr;
    return zeroFill ? std::unique_ptr<uint8_t[]>(new uint8_t[n]()) : std::unique_ptr<uint8_t[]>(new uint8_t[n]);
}

}  // namespace

// The palette shared by all readers: setPalette writes into it, and ReadKEP reads from it.
TPalette CurrentPalette{};
const TPalette DefaultPalette = MakeDefaultPalette();

const TUnitInfo RawPictureUnitInfo = {"RawPictureUnit", "1.26b", InitRawPictureUnit, nullptr};

TRawPicture::TRawPicture(int32_t width, int32_t height) { Allocate(width, height); }

TRawPicture::~TRawPicture() = default;

uint8_t TRawPicture::GetInfoByte(int32_t position) const {
    // Positions outside the info block read as 0 rather than failing.
    if (position < 0 || static_cast<size_t>(position) >= Info.size()) return 0;
    return Info[static_cast<size_t>(position)];
}

size_t TRawPicture::PixelBytes() const {
    if (Width <= 0 || Height <= 0) return 0;
    return static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3;
}

void TRawPicture::Clear() {
    Info.clear();
    InfoKind = InfoNone;
    Pixels.reset();
    Width = 0;
    Height = 0;
}

// The picture is emptied first, so a size that fails the check leaves Width, Height and Pixels at
// zero and null. With remaining 0 and needsData false, only the sign and MaxPixels limits apply.
bool TRawPicture::Allocate(int32_t width, int32_t height, bool zeroFill) {
    Pixels.reset();
    Width = 0;
    Height = 0;
    if (!SizeFits(width, height, 0, false)) return false;
    Width = width;
    Height = height;
    Pixels = NewPixels(width, height, zeroFill);
    return true;
}

// Takes ownership of the buffer as given. The caller must pass one of width * height * 3 bytes, or
// null for an empty picture.
void TRawPicture::SetPixels(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> pixels) {
    Width = width;
    Height = height;
    Pixels = std::move(pixels);
}

// ---------------------------------------------------------------------------
// Dispatch

void TRawPicture::ReadFile(const std::string& fileName) {
    std::string s = fileName;
    // A trailing ".ZL" is ignored when choosing the format; for example, "a.tga.zl" is read as
    // TGA. The reader still gets the full original name.
    if (s.size() > 3 && UpperCase(s.substr(s.size() - 3)) == ".ZL") s.erase(s.size() - 3);
    std::string ext;
    size_t dot = s.rfind('.');
    if (dot != std::string::npos) ext = UpperCase(s.substr(dot + 1));
    // Translate looks the extension up in the name,code pair list. Only the first character of the
    // result chooses the reader, and an empty result counts as unknown.
    std::string code = Translate(ext, "BMP,0,CEL,1,MI,2,TGA,3,KEP,4,K16,5,MATOR,6,GSD,7,X");
    switch (code.empty() ? 'X' : code[0]) {
    case '0': ReadBMP(fileName, false); break;
    case '1': ReadCEL(fileName, false); break;
    case '2': ReadMI(fileName); break;
    case '3': ReadTGA(fileName, false); break;
    case '4': ReadKEP(fileName); break;
    case '5': ReadK16(fileName); break;
    case '7': ReadGSD(fileName); break;
    case '8': ReadBMF(fileName); break;
    case '9': ReadTXF(fileName); break;
    default:
        LogError("Unknown file extension! (" + ext + ")", TagReadFile);
        break;
    }
}

namespace {
std::unique_ptr<TStream> OpenPictureStream(const std::string& fileName, const char* extension) {
    // The stream is dereferenced by every caller without a null check.
    const std::string name = AddDefaultExtension(fileName, extension);
    return OpenResource(name);
}
}  // namespace

void TRawPicture::ReadTGA(const std::string& fileName, bool setPalette) {
    auto s = OpenPictureStream(fileName, ".tga");
    ReadTGA(*s, setPalette);
}
void TRawPicture::ReadBMP(const std::string& fileName, bool setPalette) {
    auto s = OpenPictureStream(fileName, ".bmp");
    ReadBMP(*s, setPalette);
}
void TRawPicture::ReadCEL(const std::string& fileName, bool setPalette) {
    auto s = OpenPictureStream(fileName, ".cel");
    ReadCEL(*s, setPalette);
}
void TRawPicture::ReadMI(const std::string& fileName) {
    auto s = OpenPictureStream(fileName, ".mi");
    ReadMI(*s);
}
void TRawPicture::ReadKEP(const std::string& fileName) {
    auto s = OpenPictureStream(fileName, ".kep");
    ReadKEP(*s);
}
void TRawPicture::ReadK16(const std::string& fileName) {
    auto s = OpenPictureStream(fileName, ".k16");
    ReadK16(*s);
}
void TRawPicture::ReadGSD(const std::string& fileName) {
    auto s = OpenPictureStream(fileName, ".gsd");
    ReadGSD(*s);
}
void TRawPicture::ReadBMF(const std::string& fileName) {
    auto s = OpenPictureStream(fileName, ".bmf");
    ReadBMF(*s);
}
void TRawPicture::ReadTXF(const std::string& fileName) {
    auto s = OpenPictureStream(fileName, ".txf");
    ReadTXF(*s);
}

// ---------------------------------------------------------------------------
// TGA

void TRawPicture::ReadTGA(TStream& stream, bool setPalette) {
    // The TGA header fields are read in stored order, 18 bytes in all, before anything is cleared.
    const uint8_t idLength = U8(stream);
    const uint8_t mapType = U8(stream);
    const uint8_t imageType = U8(stream);
    const uint16_t mapFirst = U16(stream);
    const uint16_t mapLength = U16(stream);
    const uint8_t mapEntrySize = U8(stream);
    const uint16_t xOrigin = U16(stream);
    const uint16_t yOrigin = U16(stream);
    const uint16_t width = U16(stream);
    const uint16_t height = U16(stream);
    const uint8_t depth = U8(stream);
    const uint8_t descriptor = U8(stream);

    Clear();
    // The ID field length alone decides how the info block is classed: 2, 16 and 32 bytes have
    // fixed meanings.
    switch (idLength) {
    case 0: InfoKind = InfoNone; break;
    case 2: InfoKind = InfoShortAnimation; break;
    case 16: InfoKind = InfoLongAnimation; break;
    case 32: InfoKind = InfoGlyphTable; break;
    default: InfoKind = InfoOther; break;
    }
    Info.resize(idLength);
    if (idLength > 0) stream.Read(Info.data(), idLength);

    // Types 0, 32, 33 and unknown types carry no pixels here, so SizeFitsFile limits them to
    // MaxBlankPixels.
    const bool hasData = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                         imageType == 10 || imageType == 11;
    if (!SizeFitsFile(width, height, stream.Remaining(), hasData)) {
        TGAMessage("RTGA: Image size exceeds the file!");
        Clear();
        return;
    }
    // Indexed pictures use a 256-entry table, so a longer map is refused before anything is
    // allocated.
    if ((imageType == 1 || imageType == 9) && mapLength > 256) {
        TGAMessage("RTGA: Colour map too large!");
        Clear();
        return;
    }
    // Pictures whose every row is read in rows are not zero-filled first: a
    // short stream blackens what it leaves.
    const bool rowsRead =
        imageType == 1 || (imageType == 2 && (depth == 24 || depth == 32)) || (imageType == 3 && depth == 8);
    // Rows that are read whole blacken whatever a short stream leaves, so only the run-length and
    // 16-bit paths need zero-filled pixels.
    Allocate(width, height, !rowsRead);

    const bool topDown = (descriptor & 0x20) != 0;
    // For bottom-up files, stored row 0 is the picture's last row: with Height 4, stored rows 0 to
    // 3 land in rows 3, 2, 1, 0.
    auto rowOf = [&](int32_t i) { return topDown ? i : Height - 1 - i; };
    // Colour-map entries: 15 and 16 bits are 1-5-5-5 values, 32 bits carry
    // alpha; any other size is read as three bytes.
    const TTGAPixel mapLayout = mapEntrySize == 32                        ? TTGAPixel::BGRA32
                                : mapEntrySize == 15 || mapEntrySize == 16 ? TTGAPixel::ARGB1555
                                                                           : TTGAPixel::BGR24;
    // For example, 256 entries of 32 bits are 1024 bytes, which fits the raw buffer of 256 * 4
    // below.
    const int64_t mapBytes = static_cast<int64_t>(mapLength) * TGAPixelBytes(mapLayout);
    uint8_t table[768] = {};
    // Entry k of the map is index mapFirst + k; entries past index 255
    // cannot be reached by one-byte values and are dropped.
    auto readColourMap = [&]() {
        // Up to 256 entries of up to 4 bytes, which the mapLength check above guarantees for types
        // 1 and 9.
        uint8_t raw[256 * 4] = {};
        stream.Read(raw, mapBytes);
        // With mapFirst 250 and mapLength 20, first is 250 and n is 6: entries for indices 250 to
        // 255 are kept and the other 14 are dropped. A mapFirst of 256 or more keeps none.
        const size_t first = std::min<size_t>(mapFirst, 256);
        const size_t n = std::min<size_t>(mapLength, 256 - first);
        ExpandTGAPixels(raw, n, mapLayout, table + first * 3);
        // Only the palette slots the map covers are overwritten; the others keep their earlier
        // colours.
        if (setPalette) std::memcpy(CurrentPalette.data() + first * 3, table + first * 3, n * 3);
    };
    // A colour map in a true-colour or greyscale file is passed over.
    if (mapType == 1 && imageType != 1 && imageType != 9)
        stream.Seek(std::min(mapBytes, stream.Remaining()), TSeekOrigin::Current);
    // The 16-bit layout from the attribute bits; false (after the message)
    // for a layout the reader does not know.
    const int attributes = descriptor & 0x0F;
    // Attribute bits 0 mean a 5-6-5 layout, 1 means 1-5-5-5, and anything larger is refused.
    auto layout16 = [&](TTGAPixel& layout) {
        if (attributes > 1) {
            TGAMessage("RTGA: Illegal Image Descriptor Byte!");
            return false;
        }
        layout = attributes == 0 ? TTGAPixel::RGB565 : TTGAPixel::ARGB1555;
        return true;
    };
    // Wraps ExpandTGAPixels as a row converter for ReadRows, fixed to one layout.
    auto expand = [](TTGAPixel layout) {
        return [layout](const uint8_t* src, size_t n, uint8_t* dst) { ExpandTGAPixels(src, n, layout, dst); };
    };

    switch (imageType) {
    case 0:
        TGAMessage("RTGA: No image data included in file!");
        break;
    case 1:
        readColourMap();
        ReadRows(stream, *this, 1, rowOf, [&](const uint8_t* src, size_t n, uint8_t* dst) {
            ExpandIndexed(src, n, table, dst);
        });
        break;
    case 2:
        if (xOrigin != 0 || yOrigin != 0) TGAMessage("RTGA: Ignoring Origin settings!");
        switch (depth) {
        case 16: {
            TTGAPixel layout;
            // Returning here skips mirroring and the glyph and animation handling; the picture
            // stays zero-filled at its full size.
            if (!layout16(layout)) return;
            ReadRows(stream, *this, 2, rowOf, expand(layout));
            break;
        }
        case 24: {
            // Three-byte pixels are stored as the picture keeps them, so rows are read straight
            // into the pixel memory with no converting buffer.
            if (Width <= 0 || Height <= 0) break;
            TFastReader in(stream);
            const size_t rowBytes = static_cast<size_t>(Width) * 3;
            for (int32_t i = 0; i < Height; ++i) {
                uint8_t* row = PixelAt(0, rowOf(i));
                const size_t got = in.Read(row, rowBytes);
                if (got != rowBytes) {
                    // For example, 7 bytes got keeps 2 whole pixels, and blackening starts at byte
                    // 6.
                    BlackenStoredRowsFrom(*this, rowOf, i, got / 3 * 3);  // a partial pixel stays black
                    break;
                }
            }
            break;
        }
        case 32:
            ReadRows(stream, *this, 4, rowOf, expand(TTGAPixel::BGRA32));
            break;
        default:
            TGAMessage("RTGA: Illegal Image Pixel Size!");
            // The rows stay as allocated, and the mirroring and info handling below are skipped.
            return;
        }
        break;
    case 3:
        if (depth != 8) {
            TGAMessage("Illegal Image Pixel Size!");
            return;
        }
        ReadRows(stream, *this, 1, rowOf, [](const uint8_t* src, size_t n, uint8_t* dst) { ExpandGrey(src, n, dst); });
        break;
    case 9:
        readColourMap();
        // Pixels.get() may be null for an empty picture; width or height is then 0.
        ReadRLE8Indexed(stream, Width, Height, Pixels.get(), topDown, table);
        break;
    case 11:
        // Type 11 ignores any colour map and looks its one-byte values up in a grey table.
        MakeGreyTable(table);
        ReadRLE8Indexed(stream, Width, Height, Pixels.get(), topDown, table);
        break;
    case 10: {
        // Pixels of 16 and 32 bits as in type 2; any other depth is read as
        // three-byte pixels.
        TTGAPixel layout = depth == 32 ? TTGAPixel::BGRA32 : TTGAPixel::BGR24;
        if (depth == 16 && !layout16(layout)) return;
        // The run-length reader handles row order and short streams itself, writing into the
        // zero-filled pixels.
        ReadRLETrueColour(stream, Width, Height, Pixels.get(), topDown, layout);
        break;
    }
    case 32:
    case 33:
        TGAMessage("RTGA: Compressed images are not supported!");
        break;
    default:
        TGAMessage("RTGA: Unkown image type!");
        break;
    }
    // Descriptor bit 4: the pixels of each row are stored right to left.
    if ((descriptor & 0x10) != 0 && Pixels) MirrorPicture(*this);

    // Glyph table: 8 bytes per character of the mask follow the pixels.
    if (Info.size() == GlyphTable::MaskSize) {
        // n counts the set bits of the mask, one per character with a record. For example, a mask
        // with 3 bits set reads 3 * RecordSize more bytes.
        int32_t n = 0;
        for (size_t i = 0; i < GlyphTable::MaskSize; ++i) n += CountBits(Info[i]);
        Info.resize(GlyphTable::MaskSize + GlyphTable::RecordSize * static_cast<size_t>(n));
        if (n > 0) stream.Read(Info.data() + GlyphTable::MaskSize, GlyphTable::RecordSize * static_cast<int64_t>(n));
    }
    // A long animation block whose layout byte has the vertical-strip flag set stores its frames
    // stacked down the picture; they are laid side by side here.
    if (Info.size() == AnimationInfo::LongSize && (Info[AnimationInfo::LayoutByte] & AnimationInfo::VerticalStrip) != 0)
        RebuildVerticalStrip();
}

void TRawPicture::RebuildVerticalStrip() {
    const int32_t frames =
        AnimationInfo::FrameCount(Info[AnimationInfo::FrameCountByte], Info[AnimationInfo::FlagsByte]);
    // This also catches a picture shorter than its frame count. With Height 3 and 4 frames, Height
    // / frames is 0.
    if (frames == 0 || Height / frames == 0) {
        TGAMessage("RTGA: Invalid frame count!");
        return;
    }
    const int32_t oldWidth = Width;
    // Rows past frames * frameHeight are dropped: Height 65 with 4 frames gives frameHeight 16,
    // and row 64 is lost.
    const int32_t frameHeight = Height / frames;
    const int32_t newWidth = frames * oldWidth;
    // For example, 16 x 64 pixels with 4 frames become 64 x 16, with frame i placed at x = i * 16.
    auto pixels = NewPixels(newWidth, frameHeight, false);  // every row is copied below
    if (pixels) {
        const size_t rowBytes = static_cast<size_t>(oldWidth) * 3;
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t j = 0; j < frameHeight; ++j)
                std::memcpy(pixels.get() + (static_cast<size_t>(j) * newWidth + static_cast<size_t>(i) * oldWidth) * 3,
                            PixelAt(0, i * frameHeight + j), rowBytes);
    }
    // When Width is 0, NewPixels returns null, and the picture becomes empty with the new sizes.
    SetPixels(newWidth, frameHeight, std::move(pixels));
}

// ---------------------------------------------------------------------------
// BMP

void TRawPicture::ReadBMP(TStream& stream, bool setPalette) {
    // Offsets in the header count from here, so a BMP may sit inside a larger stream.
    const int64_t start = stream.Position();
    if (U16(stream) != 0x4D42) {
        LogWarning("Not a .BMP file!", TagReadBMP);
        return;
    }
    U32(stream);  // file size
    U32(stream);  // reserved
    const uint32_t pixelOffset = U32(stream);
    // Only a 40-byte info header is accepted, which puts the palette at start + 54.
    if (U32(stream) != 40) {
        LogWarning("Only Windows V3 BMP header supported!", TagReadBMP);
        return;
    }
    const int32_t width = static_cast<int32_t>(U32(stream));
    // The height is read as signed: a negative value marks rows stored top first.
    const int64_t signedHeight = static_cast<int32_t>(U32(stream));
    const int64_t height = std::abs(signedHeight);
    const bool topDown = signedHeight < 0;  // rows stored top row first
    U16(stream);  // planes
    const uint16_t bits = U16(stream);
    const uint32_t compression = U32(stream);
    U32(stream);  // image size
    U32(stream);  // X resolution
    U32(stream);  // Y resolution
    const uint32_t coloursUsed = U32(stream);
    U32(stream);  // colours important

    Clear();
    // Rows are padded to whole 4-byte words. For example, width 10 at 24 bits is 240 bits, and
    // (240 + 31) / 32 * 4 gives 32 bytes.
    const int64_t rowBytes = ((static_cast<int64_t>(std::max(width, 0)) * bits + 31) / 32) * 4;
    uint32_t paletteSize = 0;
    // A coloursUsed of 0 means a full table for the depth: 2, 16 or 256 entries.
    if (bits == 1 || bits == 4 || bits == 8) paletteSize = coloursUsed == 0 ? 1u << bits : coloursUsed;
    if (rowBytes > 16384 || paletteSize > 256 || !SizeFits(width, height, stream.Size() - start - 54, true)) {
        LogWarning(TooLarge, TagReadBMP);
        return;
    }
    // height fits in int32_t here because SizeFits bounded it by MaxPixels.
    Allocate(width, static_cast<int32_t>(height));

    uint8_t table[768] = {};
    if (paletteSize > 0) {
        stream.SetPosition(start + 54);
        std::vector<uint8_t> entries(paletteSize * 4);
        stream.Read(entries.data(), static_cast<int64_t>(entries.size()));
        // Palette entries take 4 bytes each; only the first three are copied, and the fourth is
        // dropped.
        for (uint32_t i = 0; i < paletteSize; ++i) std::memcpy(table + i * 3, entries.data() + i * 4, 3);
        if (setPalette) std::memcpy(CurrentPalette.data(), table, paletteSize * 3);
        // The rows start at the pixel offset when it lies past the palette
        // and inside the file; otherwise they follow the palette.
        if (pixelOffset >= 54 + entries.size() && start + pixelOffset < stream.Size())
            stream.SetPosition(start + pixelOffset);
    } else if (bits == 24) {
        stream.SetPosition(start + pixelOffset);
    }
    // After an empty picture's palette has been read, there are no rows to decode.
    if (Width <= 0 || Height <= 0) return;

    auto rowOf = [&](int32_t i) { return topDown ? i : Height - 1 - i; };
    if (bits == 8 && compression == 1) {
        TFastReader in(stream);
        // Line ends and deltas move on to later stored rows: up the picture
        // in bottom-up files, down it in top-down ones.
        const int64_t down = topDown ? 1 : -1;
        // x and y are int64_t so that deltas may move them out of range. put then just skips
        // pixels that fall outside the picture.
        int64_t x = 0, y = topDown ? 0 : Height - 1;
        auto put = [&](uint8_t index) {
            if (x >= 0 && x < Width && y >= 0 && y < Height) std::memcpy(PixelAt(int32_t(x), int32_t(y)), table + index * 3, 3);
            ++x;
        };
        uint8_t count, value;
        // Each packet is a count byte and a value byte. A count above 0 repeats the value's colour
        // count times; a count of 0 makes the value an escape.
        while (y >= 0 && y < Height && in.Get(count) && in.Get(value)) {
            if (count > 0) {
                for (int k = 0; k < count; ++k) put(value);
                continue;
            }
            // Escape 0 ends the line and moves on to the next stored row.
            if (value == 0) {
                x = 0;
                y += down;
            } else if (value == 1) {
                // Escape 1 ends the picture.
                break;
            } else if (value == 2) {
                // Escape 2 is a delta: two more bytes move x right and y on by that many stored
                // rows.
                uint8_t dx, dy;
                if (!in.Get(dx) || !in.Get(dy)) break;
                x += dx;
                y += down * dy;
            } else {
                uint8_t literal[256];
                // Escapes of 3 and above are literal runs of that many indices, padded to an even
                // byte count: for example, 3 indices take 4 bytes.
                size_t padded = value + (value & 1);
                size_t got = in.Read(literal, padded);
                for (size_t k = 0; k < std::min<size_t>(got, value); ++k) put(literal[k]);
                // A literal run cut short still draws the indices it got, then stops decoding.
                if (got != padded) break;
            }
        }
        return;
    }
    const size_t stored = static_cast<size_t>(rowBytes);
    switch (bits) {
    case 1:
        // Eight pixels per byte, taken from the most significant bit down: pixel x uses bit 7 - (x
        // & 7) of byte x >> 3.
        ReadStoredRows(stream, *this, stored, [](size_t got) { return got * 8; }, rowOf,
                       [&](const uint8_t* src, size_t n, uint8_t* dst) {
                           for (size_t x = 0; x < n; ++x, dst += 3)
                               std::memcpy(dst, table + ((src[x >> 3] >> (7 - (x & 7))) & 1) * 3, 3);
                       });
        break;
    case 4:
        // Two pixels per byte, with the high nibble first: for example, byte 0x3A gives indices 3
        // then 10.
        ReadStoredRows(stream, *this, stored, [](size_t got) { return got * 2; }, rowOf,
                       [&](const uint8_t* src, size_t n, uint8_t* dst) {
                           for (size_t x = 0; x < n; ++x, dst += 3) {
                               const uint8_t b = src[x >> 1];
                               std::memcpy(dst, table + ((x & 1) ? (b & 0x0F) : (b >> 4)) * 3, 3);
                           }
                       });
        break;
    case 8:
        ReadStoredRows(stream, *this, stored, [](size_t got) { return got; }, rowOf,
                       [&](const uint8_t* src, size_t n, uint8_t* dst) { ExpandIndexed(src, n, table, dst); });
        break;
    case 24:
        ReadStoredRows(stream, *this, stored, [](size_t got) { return got / 3; }, rowOf,
                       [](const uint8_t* src, size_t n, uint8_t* dst) { std::memcpy(dst, src, n * 3); });
        break;
    // Other depths read no pixels and leave the zero-filled picture black.
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// CEL, MI, KEP, K16, GSD

void TRawPicture::ReadCEL(TStream& stream, bool setPalette) {
    const int64_t start = stream.Position();
    if (U16(stream) != 0x9119) {
        LogWarning("Not a .CEL file!", TagReadCEL);
        return;
    }
    const uint16_t width = U16(stream);
    const uint16_t height = U16(stream);
    Clear();
    // The palette ends 800 bytes after the start (32 header bytes plus 768), and the rows follow
    // it.
    if (!SizeFits(width, height, stream.Size() - start - 800, true)) {
        LogWarning(TooLarge, TagReadCEL);
        return;
    }
    Allocate(width, height);
    stream.SetPosition(start + 32);
    uint8_t raw[768] = {};
    stream.Read(raw, 768);
    uint8_t table[768];
    for (int i = 0; i < 256; ++i) {
        // Each stored colour is reversed in order and multiplied by 4: 63 becomes 252, and values
        // above 63 wrap within a byte.
        table[i * 3] = static_cast<uint8_t>(raw[i * 3 + 2] * 4);
        table[i * 3 + 1] = static_cast<uint8_t>(raw[i * 3 + 1] * 4);
        table[i * 3 + 2] = static_cast<uint8_t>(raw[i * 3] * 4);
    }
    if (setPalette) std::memcpy(CurrentPalette.data(), table, 768);
    // CEL rows are stored top first, one index byte per pixel.
    ReadRows(stream, *this, 1, [](int32_t i) { return i; },
             [&](const uint8_t* src, size_t n, uint8_t* dst) { ExpandIndexed(src, n, table, dst); });
}

void TRawPicture::ReadMI(TStream& stream) {
    if (U16(stream) != 0x494D) {
        LogWarning("Not an .MI file!", TagReadMI);
        return;
    }
    if (U16(stream) != 0x0100) {
        LogWarning("Unknown .MI file version!", TagReadMI);
        return;
    }
    ReadMI100(stream);
}

// The two-character code in the first word chooses the depth; the second word is read and ignored.
void TRawPicture::ReadMI100(TStream& stream) {
    const uint16_t code = U16(stream);
    U16(stream);
    const uint16_t width = U16(stream);
    const uint16_t height = U16(stream);
    int32_t bytesPerPixel;
    if (code == ('G' | ('S' << 8))) bytesPerPixel = 1;
    else if (code == ('2' | ('4' << 8))) bytesPerPixel = 3;
    else if (code == ('1' | ('6' << 8))) bytesPerPixel = 2;
    else {
        LogWarning("Invalid color depth! (" + IntToHex(code, 4) + ")", TagReadMI100);
        return;
    }
    Clear();
    if (!SizeFits(width, height, stream.Remaining(), true)) {
        LogWarning(TooLarge, TagReadMI);
        return;
    }
    Allocate(width, height);
    auto rowOf = [](int32_t i) { return i; };
    if (bytesPerPixel == 1) {
        ReadRows(stream, *this, 1, rowOf, [](const uint8_t* src, size_t n, uint8_t* dst) { ExpandGrey(src, n, dst); });
    } else if (bytesPerPixel == 3) {
        // Three-byte pixels are stored in the reverse channel order from the picture's, so bytes 0
        // and 2 swap.
        ReadRows(stream, *this, 3, rowOf, [](const uint8_t* src, size_t n, uint8_t* dst) {
            for (size_t i = 0; i < n; ++i, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        });
    } else {
        ReadRows(stream, *this, 2, rowOf, [](const uint8_t* src, size_t n, uint8_t* dst) {
            for (size_t i = 0; i < n; ++i, src += 2, dst += 3) {
                // A little-endian 5-6-5 value whose low 5 bits go to byte 0 of the pixel and whose
                // top 5 bits go to byte 2. For example, 0xFFFF gives 248, 252, 248.
                const uint32_t v = src[0] | (src[1] << 8);
                dst[0] = static_cast<uint8_t>((v & 0x1F) << 3);
                dst[1] = static_cast<uint8_t>(((v >> 5) & 0x3F) << 2);
                dst[2] = static_cast<uint8_t>((v >> 11) << 3);
            }
        });
    }
}

void TRawPicture::ReadKEP(TStream& stream) {
    int32_t width = U16(stream);
    int32_t height = U16(stream);
    // Some files store each size one less than the real one; a file size that matches the larger
    // sizes plus the 4 header bytes picks them. For example, 319 x 199 in a file of 320 * 200 + 4
    // = 64004 bytes reads as 320 x 200.
    if (stream.Size() == static_cast<int64_t>(width + 1) * (height + 1) + 4) {
        ++width;
        ++height;
    }
    Clear();
    if (!SizeFits(width, height, stream.Remaining(), true)) {
        LogWarning(TooLarge, TagReadKEP);
        return;
    }
    Allocate(width, height);
    ReadRows(stream, *this, 1, [](int32_t i) { return i; }, [](const uint8_t* src, size_t n, uint8_t* dst) {
        // Indices are looked up in CurrentPalette as it stands when the rows are read.
        ExpandIndexedReversed(src, n, CurrentPalette.data(), dst);
    });
}

void TRawPicture::ReadK16(TStream& stream) {
    // K16 sizes are always stored one less than the real ones, so 0 means 1 pixel.
    const int32_t width = U16(stream) + 1;
    const int32_t height = U16(stream) + 1;
    Clear();
    if (!SizeFits(width, height, stream.Remaining(), true)) {
        LogWarning(TooLarge, TagReadK16);
        return;
    }
    Allocate(width, height);
    ReadRows(stream, *this, 2, [](int32_t i) { return i; }, [](const uint8_t* src, size_t n, uint8_t* dst) {
        for (size_t i = 0; i < n; ++i, src += 2, dst += 3) {
            const uint32_t v = src[0] | (src[1] << 8);
            dst[0] = static_cast<uint8_t>((v & 0x1F) << 3);
            // (v & 0x7E0) >> 3 keeps the 6 green bits shifted up by 2, the same result as the MI
            // reader.
            dst[1] = static_cast<uint8_t>((v & 0x7E0) >> 3);
            dst[2] = static_cast<uint8_t>((v >> 11) << 3);
        }
    });
}

void TRawPicture::ReadGSD(TStream& stream) {
    const uint16_t width = U16(stream);
    const uint16_t height = U16(stream);
    Clear();
    if (!SizeFits(width, height, stream.Remaining(), true)) {
        LogWarning(TooLarge, TagReadGSD);
        return;
    }
    Allocate(width, height);
    ReadRows(stream, *this, 1, [](int32_t i) { return i; },
             [](const uint8_t* src, size_t n, uint8_t* dst) { ExpandGrey(src, n, dst); });
}

// ---------------------------------------------------------------------------
// Glyph tables: BMF and TXF

namespace {
// Packs the boxes of the present codes into a glyph-table info block.
void PackGlyphTable(std::vector<uint8_t>& info, const bool* present, const uint16_t (*boxes)[4], size_t minSize) {
    // Records are written in ascending code order, with one mask bit per present code in byte c /
    // 8.
    size_t count = 0;
    for (int c = 0; c < 256; ++c) count += present[c] ? 1 : 0;
    // The block is zero-filled and never shorter than minSize, so trailing unused records read as
    // zero.
    info.assign(std::max(minSize, GlyphTable::MaskSize + GlyphTable::RecordSize * count), 0);
    size_t p = GlyphTable::MaskSize;
    for (int c = 0; c < 256; ++c) {
        if (!present[c]) continue;
        info[c / 8] |= GlyphTable::MaskBit(c);
        for (int k = 0; k < 4; ++k) {
            // Each box is four 16-bit values, each stored low byte first.
            info[p++] = static_cast<uint8_t>(boxes[c][k] & 0xFF);
            info[p++] = static_cast<uint8_t>(boxes[c][k] >> 8);
        }
    }
}
}  // namespace

void TRawPicture::ReadBMF(TStream& stream) {
    // Only the info block is replaced; the pixels stay as they are.
    Info.clear();
    InfoKind = InfoGlyphTable;
    bool present[256] = {};
    uint16_t boxes[256][4] = {};
    // Each record is a code byte followed by four 16-bit values. A later record for the same code
    // replaces the earlier box.
    while (stream.Remaining() >= 8) {
        const uint8_t code = U8(stream);
        for (int k = 0; k < 4; ++k) boxes[code][k] = U16(stream);
        present[code] = true;
    }
    PackGlyphTable(Info, present, boxes,
                   GlyphTable::MaskSize + GlyphTable::RecordSize * static_cast<size_t>(stream.Size() / 9));
}

void TRawPicture::ReadTXF(TStream& stream) {
    uint8_t magic[4] = {};
    stream.Read(magic, 4);
    if (!(magic[0] == 0xFF && magic[1] == 0x74 && magic[2] == 0x78 && magic[3] == 0x66)) {
        TGAMessage("RTXF: Not a TXF font file.");
        return;
    }
    uint8_t endian[4] = {};
    stream.Read(endian, 4);
    bool swap;
    if (endian[0] == 0x78 && endian[1] == 0x56 && endian[2] == 0x34 && endian[3] == 0x12) swap = false;
    else if (endian[0] == 0x12 && endian[1] == 0x34 && endian[2] == 0x56 && endian[3] == 0x78) swap = true;
    else {
        TGAMessage("RTXF: Not a TXF font file.");
        return;
    }
    auto u32 = [&]() {
        uint32_t v = U32(stream);
        return swap ? __builtin_bswap32(v) : v;
    };
    // Every 32-bit header field goes through the byte-order decision made above.
    const uint32_t format = u32();
    const int32_t texWidth = static_cast<int32_t>(u32());
    const int32_t texHeight = static_cast<int32_t>(u32());
    u32();  // maximum ascent
    u32();  // maximum descent
    const uint32_t glyphCount = u32();
    if (format != 0) {
        TGAMessage("RTXF: Only format 0 (TXF_FORMAT_BYTE) supported.");
        return;
    }
    Clear();
    const int64_t glyphBytes = static_cast<int64_t>(glyphCount) * 12;
    // Glyph records are checked against the bytes left before the texture size, so the texture
    // check only counts the bytes that follow the records.
    if (glyphBytes > stream.Remaining() || !SizeFits(texWidth, texHeight, stream.Remaining() - glyphBytes, true)) {
        TGAMessage("RTXF: Font size exceeds the file.");
        return;
    }
    InfoKind = InfoGlyphTable;
    // The info block starts as 32 zero bytes; PackGlyphTable replaces it below.
    Info.assign(32, 0);
    Allocate(texWidth, texHeight);

    std::vector<TGlyphData> glyphs(glyphCount);
    {
        TFastReader in(stream);
        for (auto& g : glyphs) {
            uint8_t r[12] = {};
            // A record cut short by the end of the stream leaves zero bytes in r.
            in.Read(r, 12);
            auto u16 = [&](int at) {
                uint16_t v = static_cast<uint16_t>(r[at] | (r[at + 1] << 8));
                return swap ? __builtin_bswap16(v) : v;
            };
            // Only the low byte of the character code is kept, so codes of 256 and above fold onto
            // 0 to 255.
            g.Character = u16(0) & 0xFF;
            g.Width = r[2];
            g.Height = r[3];
            g.XOffset = static_cast<int8_t>(r[4]);
            g.YOffset = static_cast<int8_t>(r[5]);
            g.Advance = static_cast<int8_t>(r[6]);
            g.Filler = r[7];
            g.X = static_cast<int16_t>(u16(8));
            g.Y = static_cast<int16_t>(u16(10));
        }
    }
    // The sort is stable, so among glyphs with the same character, file order is kept, and the
    // last one inside the texture sets the box.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const TGlyphData& a, const TGlyphData& b) { return a.Character < b.Character; });
    bool present[256] = {};
    uint16_t boxes[256][4] = {};
    bool outside = false;
    for (const auto& g : glyphs) {
        // Glyph positions are taken relative to the texture centre: with texWidth 256, X -10 and
        // width 8, the box spans x 118 to 125.
        const int64_t x1 = texWidth / 2 + g.X;
        const int64_t y1 = texHeight / 2 + g.Y;
        // A box that does not fit the texture is skipped, and that character stays absent from the
        // mask.
        if (x1 < 0 || y1 < 0 || x1 + g.Width > texWidth || y1 + g.Height > texHeight) {
            outside = true;
            continue;
        }
        present[g.Character] = true;
        boxes[g.Character][0] = static_cast<uint16_t>(x1);
        boxes[g.Character][1] = static_cast<uint16_t>(y1);
        boxes[g.Character][2] = static_cast<uint16_t>(x1 + g.Width - 1);
        boxes[g.Character][3] = static_cast<uint16_t>(y1 + g.Height - 1);
    }
    if (outside) TGAMessage("RTXF: Glyph box outside the texture ignored.");
    PackGlyphTable(Info, present, boxes, 32);
    // TXF texture rows are stored bottom row first, one grey byte per pixel.
    ReadRows(stream, *this, 1, [&](int32_t i) { return Height - 1 - i; },
             [](const uint8_t* src, size_t n, uint8_t* dst) { ExpandGrey(src, n, dst); });
}
