#include "pictures/TGAReaderUnit.h"

#include <algorithm>
#include <cstring>

#include "core/QVToolbox.h"
#include "core/Streams.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"
#include "pictures/RAWTRANSFORM.h"

namespace {

// A picture without pixel data in its file (a blank one) holds at most this
// many pixels: a few header bytes must not cost more than a few megabytes.
constexpr int64_t MaxBlankPixels = int64_t(1) << 20;

// PictureSizeFits for a picture read from a file (blank ones within
// MaxBlankPixels).
bool SizeFitsFile(int64_t width, int64_t height, int64_t remaining, bool hasData) {
    if (!PictureSizeFits(width, height, remaining, hasData)) return false;
    return hasData || width * height <= MaxBlankPixels;
}

void RebuildVerticalStrip(TRawPicture& picture) {
    const int32_t frames =
        AnimationInfo::FrameCount(picture.Info[AnimationInfo::FrameCountByte], picture.Info[AnimationInfo::FlagsByte]);
    if (frames == 0 || picture.Height / frames == 0) {
        PictureMessage("RTGA: Invalid frame count!");
        return;
    }
    const int32_t oldWidth = picture.Width;
    const int32_t frameHeight = picture.Height / frames;
    const int32_t newWidth = frames * oldWidth;
    auto pixels = NewPixelBlock(newWidth, frameHeight, false);  // every row is copied below
    if (pixels) {
        const size_t rowBytes = static_cast<size_t>(oldWidth) * 3;
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t j = 0; j < frameHeight; ++j)
                std::memcpy(pixels.get() + (static_cast<size_t>(j) * newWidth + static_cast<size_t>(i) * oldWidth) * 3,
                            picture.PixelAt(0, i * frameHeight + j), rowBytes);
    }
    picture.SetPixels(newWidth, frameHeight, std::move(pixels));
}

}  // namespace

void ReadTGA(TRawPicture& picture, TStream& stream, bool setPalette) {
    const uint8_t idLength = GetU8(stream);
    const uint8_t mapType = GetU8(stream);
    const uint8_t imageType = GetU8(stream);
    const uint16_t mapFirst = GetU16(stream);
    const uint16_t mapLength = GetU16(stream);
    const uint8_t mapEntrySize = GetU8(stream);
    const uint16_t xOrigin = GetU16(stream);
    const uint16_t yOrigin = GetU16(stream);
    const uint16_t width = GetU16(stream);
    const uint16_t height = GetU16(stream);
    const uint8_t depth = GetU8(stream);
    const uint8_t descriptor = GetU8(stream);

    picture.Clear();
    switch (idLength) {
    case 0: picture.InfoKind = InfoNone; break;
    case 2: picture.InfoKind = InfoShortAnimation; break;
    case 16: picture.InfoKind = InfoLongAnimation; break;
    case 32: picture.InfoKind = InfoGlyphTable; break;
    default: picture.InfoKind = InfoOther; break;
    }
    picture.Info.resize(idLength);
    if (idLength > 0) stream.Read(picture.Info.data(), idLength);

    const bool hasData = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                         imageType == 10 || imageType == 11;
    if (!SizeFitsFile(width, height, stream.Remaining(), hasData)) {
        PictureMessage("RTGA: Image size exceeds the file!");
        picture.Clear();
        return;
    }
    if ((imageType == 1 || imageType == 9) && mapLength > 256) {
        PictureMessage("RTGA: Colour map too large!");
        picture.Clear();
        return;
    }
    // Pictures whose every row is read in rows are not zero-filled first: a
    // short stream blackens what it leaves.
    const bool rowsRead =
        imageType == 1 || (imageType == 2 && (depth == 24 || depth == 32)) || (imageType == 3 && depth == 8);
    picture.Allocate(width, height, !rowsRead);

    const bool topDown = (descriptor & 0x20) != 0;
    auto rowOf = [&](int32_t i) { return topDown ? i : picture.Height - 1 - i; };
    // Colour-map entries: 15 and 16 bits are 1-5-5-5 values, 32 bits carry
    // alpha; any other size is read as three bytes.
    const TTGAPixel mapLayout = mapEntrySize == 32                        ? TTGAPixel::BGRA32
                                : mapEntrySize == 15 || mapEntrySize == 16 ? TTGAPixel::ARGB1555
                                                                           : TTGAPixel::BGR24;
    const int64_t mapBytes = static_cast<int64_t>(mapLength) * TGAPixelBytes(mapLayout);
    uint8_t table[768] = {};
    // Entry k of the map is index mapFirst + k; entries past index 255
    // cannot be reached by one-byte values and are dropped.
    auto readColourMap = [&]() {
        uint8_t raw[256 * 4] = {};
        stream.Read(raw, mapBytes);
        const size_t first = std::min<size_t>(mapFirst, 256);
        const size_t n = std::min<size_t>(mapLength, 256 - first);
        ExpandTGAPixels(raw, n, mapLayout, table + first * 3);
        if (setPalette) std::memcpy(CurrentPalette.data() + first * 3, table + first * 3, n * 3);
    };
    // A colour map in a true-colour or greyscale file is passed over.
    if (mapType == 1 && imageType != 1 && imageType != 9)
        stream.Seek(std::min(mapBytes, stream.Remaining()), TSeekOrigin::Current);
    // The 16-bit layout from the attribute bits; false (after the message)
    // for a layout the reader does not know.
    const int attributes = descriptor & 0x0F;
    auto layout16 = [&](TTGAPixel& layout) {
        if (attributes > 1) {
            PictureMessage("RTGA: Illegal Image Descriptor Byte!");
            return false;
        }
        layout = attributes == 0 ? TTGAPixel::RGB565 : TTGAPixel::ARGB1555;
        return true;
    };
    auto expand = [](TTGAPixel layout) {
        return [layout](const uint8_t* src, size_t n, uint8_t* dst) { ExpandTGAPixels(src, n, layout, dst); };
    };

    switch (imageType) {
    case 0:
        PictureMessage("RTGA: No image data included in file!");
        break;
    case 1:
        readColourMap();
        ReadRows(stream, picture, 1, rowOf, [&](const uint8_t* src, size_t n, uint8_t* dst) {
            ExpandIndexed(src, n, table, dst);
        });
        break;
    case 2:
        if (xOrigin != 0 || yOrigin != 0) PictureMessage("RTGA: Ignoring Origin settings!");
        switch (depth) {
        case 16: {
            TTGAPixel layout;
            if (!layout16(layout)) return;
            ReadRows(stream, picture, 2, rowOf, expand(layout));
            break;
        }
        case 24: {
            if (picture.Width <= 0 || picture.Height <= 0) break;
            TFastReader in(stream);
            const size_t rowBytes = static_cast<size_t>(picture.Width) * 3;
            for (int32_t i = 0; i < picture.Height; ++i) {
                uint8_t* row = picture.PixelAt(0, rowOf(i));
                const size_t got = in.Read(row, rowBytes);
                if (got != rowBytes) {
                    BlackenStoredRowsFrom(picture, rowOf, i, got / 3 * 3);  // a partial pixel stays black
                    break;
                }
            }
            break;
        }
        case 32:
            ReadRows(stream, picture, 4, rowOf, expand(TTGAPixel::BGRA32));
            break;
        default:
            PictureMessage("RTGA: Illegal Image Pixel Size!");
            return;
        }
        break;
    case 3:
        if (depth != 8) {
            PictureMessage("Illegal Image Pixel Size!");
            return;
        }
        ReadRows(stream, picture, 1, rowOf, [](const uint8_t* src, size_t n, uint8_t* dst) { ExpandGrey(src, n, dst); });
        break;
    case 9:
        readColourMap();
        ReadRLE8Indexed(stream, picture.Width, picture.Height, picture.Pixels.get(), topDown, table);
        break;
    case 11:
        MakeGreyTable(table);
        ReadRLE8Indexed(stream, picture.Width, picture.Height, picture.Pixels.get(), topDown, table);
        break;
    case 10: {
        // Pixels of 16 and 32 bits as in type 2; any other depth is read as
        // three-byte pixels.
        TTGAPixel layout = depth == 32 ? TTGAPixel::BGRA32 : TTGAPixel::BGR24;
        if (depth == 16 && !layout16(layout)) return;
        ReadRLETrueColour(stream, picture.Width, picture.Height, picture.Pixels.get(), topDown, layout);
        break;
    }
    case 32:
    case 33:
        PictureMessage("RTGA: Compressed images are not supported!");
        break;
    default:
        PictureMessage("RTGA: Unkown image type!");
        break;
    }
    // Descriptor bit 4: the pixels of each row are stored right to left.
    if ((descriptor & 0x10) != 0 && picture.Pixels) MirrorPicture(picture);

    // Glyph table: 8 bytes per character of the mask follow the pixels.
    if (picture.Info.size() == GlyphTable::MaskSize) {
        int32_t n = 0;
        for (size_t i = 0; i < GlyphTable::MaskSize; ++i) n += CountBits(picture.Info[i]);
        picture.Info.resize(GlyphTable::MaskSize + GlyphTable::RecordSize * static_cast<size_t>(n));
        if (n > 0) stream.Read(picture.Info.data() + GlyphTable::MaskSize, GlyphTable::RecordSize * static_cast<int64_t>(n));
    }
    if (picture.Info.size() == AnimationInfo::LongSize &&
        (picture.Info[AnimationInfo::LayoutByte] & AnimationInfo::VerticalStrip) != 0)
        RebuildVerticalStrip(picture);
}
