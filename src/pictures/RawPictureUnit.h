#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Units.h"

// "RawPictureUnit, version 1.26b". Start-up copies DefaultPalette into
// CurrentPalette.
extern const TUnitInfo RawPictureUnitInfo;

// 256 entries of three bytes.
using TPalette = std::array<uint8_t, 768>;

// The palette KEP pictures are looked up in; readers given SetPalette = true
// copy the palette of the file they read into it.
extern TPalette CurrentPalette;
// Built-in palette copied into CurrentPalette at unit start.
extern const TPalette DefaultPalette;

// Info block kinds.
constexpr int32_t InfoNone = 0;
constexpr int32_t InfoShortAnimation = 1;  // 2 bytes
constexpr int32_t InfoLongAnimation = 2;   // 16 bytes
constexpr int32_t InfoGlyphTable = 3;      // 32-byte mask + 8 bytes per glyph
constexpr int32_t InfoOther = 255;

// The animation info block: a short one (2 bytes) or a long one (16 bytes).
namespace AnimationInfo {
constexpr size_t ShortSize = 2;
constexpr size_t LongSize = 16;
constexpr int32_t FrameCountByte = 0;  // frame count, bits 0-7
constexpr int32_t FlagsByte = 1;       // the flags below; frame count bits 8-11 in the low nibble
constexpr int32_t DelayByte = 2;       // long block only: frame delay
constexpr int32_t PauseByte = 3;       // long block only: pause after the last frame
constexpr int32_t LayoutByte = 6;      // long block only
constexpr uint8_t FrameCountHigh = 0x0F;
constexpr uint8_t Manual = 0x80;
constexpr uint8_t ColorKeyed = 0x40;
constexpr uint8_t RandomStart = 0x20;
constexpr uint8_t Looped = 0x10;
constexpr uint8_t VerticalStrip = 0x80;  // in LayoutByte: the frames stand one below the other
constexpr int32_t FrameCount(uint8_t countByte, uint8_t flagsByte) {
    return countByte + (flagsByte & FrameCountHigh) * 256;
}
}  // namespace AnimationInfo

// The glyph-table info block: a 256-bit mask of the codes present (code 0
// in the top bit of the first byte), then one record per present code, in
// code order: X1, Y1, X2, Y2 as 16-bit numbers.
namespace GlyphTable {
constexpr size_t MaskSize = 32;
constexpr size_t RecordSize = 8;
constexpr uint8_t MaskBit(int32_t code) { return static_cast<uint8_t>(0x80 >> (code % 8)); }
}  // namespace GlyphTable

// Packs the boxes (X1, Y1, X2, Y2) of the codes marked present into a
// glyph-table info block of at least minSize bytes.
void PackGlyphTable(std::vector<uint8_t>& info, const bool* present, const uint16_t (*boxes)[4], size_t minSize);

// The 12-byte glyph record of a TXF texture font.
struct TGlyphData {
    uint16_t Character = 0;
    uint8_t Width = 0;
    uint8_t Height = 0;
    int8_t XOffset = 0;
    int8_t YOffset = 0;
    int8_t Advance = 0;
    uint8_t Filler = 0;
    int16_t X = 0;
    int16_t Y = 0;
};

// Largest picture any reader allocates (pixels).
constexpr int64_t MaxPicturePixels = int64_t(1) << 26;

// Whether a width x height picture is plausible: sizes not negative, not
// over MaxPicturePixels, and (for pictures whose pixels come from the file,
// needsData) not far beyond the `remaining` bytes left in the stream.
bool PictureSizeFits(int64_t width, int64_t height, int64_t remaining, bool needsData);

// A block of width x height pixels of three bytes: black, or (zeroFill
// false) undefined, for a caller that writes every pixel. Empty (nullptr)
// for a size without pixels.
std::unique_ptr<uint8_t[]> NewPixelBlock(int32_t width, int32_t height, bool zeroFill = true);

// The warning of a reader that refuses a picture's size.
constexpr const char* PictureTooLarge = "Picture too large for its file!";
class TRawPicture;
// A reader's start of the pixels: the picture cleared, then allocated at
// width x height when that size fits the remaining bytes of the file; false
// (with the PictureTooLarge warning under the reader's tag) when it does not.
bool AllocateFromFile(TRawPicture& picture, int32_t width, int32_t height, int64_t remaining, const char* tag);
// Writes one line of a reader's report ("RTGA: ...", "RTXF: ...") to
// standard output, where the TGA and TXF readers report.
void PictureMessage(const char* text);

// A picture in memory: Width x Height pixels of three bytes (blue, green,
// red), rows top to bottom, no row padding, plus the info block the file
// carried beyond the pixels.
//
// Pixels are always zero-filled when allocated, so pixels a short or broken
// file does not deliver come out black. A reader refuses sizes that are
// negative, overflow, or far exceed the bytes present in the stream; the
// picture is then left empty (Width = Height = 0, no pixels).
class TRawPicture : public TObject {
public:
    int32_t Width = 0;
    int32_t Height = 0;
    std::unique_ptr<uint8_t[]> Pixels;  // Width * Height * 3 bytes, owned
    int32_t InfoKind = InfoNone;
    std::vector<uint8_t> Info;

    TRawPicture() = default;
    // Allocates Width x Height black pixels. Sizes that are negative or too
    // large leave the picture empty.
    TRawPicture(int32_t width, int32_t height);
    ~TRawPicture() override;
    TRawPicture(TRawPicture&&) noexcept = default;
    TRawPicture& operator=(TRawPicture&&) noexcept = default;

    // Info[position] inside the block, otherwise 0.
    uint8_t GetInfoByte(int32_t position) const;

    // Number of pixel bytes (Width * Height * 3).
    size_t PixelBytes() const;
    // Address of pixel (x, y); no bounds check.
    uint8_t* PixelAt(int32_t x, int32_t y) { return Pixels.get() + (static_cast<size_t>(y) * Width + x) * 3; }
    const uint8_t* PixelAt(int32_t x, int32_t y) const {
        return Pixels.get() + (static_cast<size_t>(y) * Width + x) * 3;
    }

    // Empties Info and releases the pixels (sizes become 0).
    void Clear();
    // Releases the old pixels and allocates width x height black pixels
    // (with zeroFill false: undefined pixels, for a reader that writes them
    // all). Returns false (picture empty) for negative or too large sizes.
    bool Allocate(int32_t width, int32_t height, bool zeroFill = true);
    // Installs a pixel block of width x height (takes ownership).
    void SetPixels(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> pixels);

    // Reads the file through the reader that PictureFormats names for its
    // extension (a final ".ZL" is passed over in choosing it; the stream
    // opener unpacks such files): BMP, CEL, MI, TGA, KEP, K16, GSD. The name
    // is opened as given, with the format's extension added when it has none.
    // Unknown extensions log an error and leave the picture as it was.
    void ReadFile(const std::string& fileName);

    // Transformation by a command string: H mirror, V flip, R rotate
    // clockwise, r rotate counter-clockwise, I invert, D double. Animated
    // strips are transformed frame by frame.
    void MultiTransform(const std::string& commands);
    // Applies H, V, R, r, I in string order to the whole picture.
    void MultiTransformEx(const std::string& commands);
};
