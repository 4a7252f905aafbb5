/*
 * Holds the picture class, the palettes and the size checks and allocation helpers that the
 * readers share. A reader calls AllocateFromFile, which clears the picture, checks the size
 * against the bytes left through PictureSizeFits, and then allocates black pixels. ReadFile picks
 * a reader from the format table by extension and passes it the opened stream. The unit's start-up
 * copies DefaultPalette into CurrentPalette.
 */
#include "pictures/RawPictureUnit.h"

#include <algorithm>
#include <iostream>

#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "pictures/PictureFormatsUnit.h"
#include "storage/QVStream.h"

namespace {

constexpr TPalette MakeDefaultPalette() {
    TPalette p{};
    // The first four entries are given as 12 literal bytes.
    const uint8_t first[12] = {0x00, 0x00, 0x00, 0xFC, 0xFC, 0xFC, 0x20, 0x50, 0xD8, 0xF0, 0x28, 0x14};
    for (int i = 0; i < 12; ++i) p[i] = first[i];
    // Entries 4 .. 255: a 6 x 7 x 6 colour cube.
    int e = 4;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b, ++e) {
                p[e * 3] = static_cast<uint8_t>(r * 51);
                p[e * 3 + 1] = static_cast<uint8_t>(g * 42);
                p[e * 3 + 2] = static_cast<uint8_t>(b * 51);
            }
    return p;
}

void InitRawPictureUnit() { CurrentPalette = DefaultPalette; }

// A picture may hold at most this many pixels per byte left in its file;
// the densest packed form of any reader stays far below it.
constexpr int64_t MaxPixelsPerByte = 256;

const char* const TagReadFile = "RawPictureUnit, TRawPicture.ReadFile";

}  // namespace

bool AllocateFromFile(TRawPicture& picture, int32_t width, int32_t height, int64_t remaining, const char* tag) {
    picture.Clear();
    // On refusal the picture stays cleared: no pixels, no info, sizes 0.
    if (!PictureSizeFits(width, height, remaining, true)) {
        LogWarning(PictureTooLarge, tag);
        return false;
    }
    picture.Allocate(width, height);
    return true;
}

bool PictureSizeFits(int64_t width, int64_t height, int64_t remaining, bool needsData) {
    if (width < 0 || height < 0) return false;
    if (width == 0 || height == 0) return true;
    // Comparing height with MaxPicturePixels / width checks the product without overflow; width
    // 10000 allows height up to 6710.
    if (width > MaxPicturePixels || height > MaxPicturePixels / width) return false;
    int64_t pixels = width * height;
    // With 100 bytes left, at most 256 * 101 = 25856 pixels pass; a negative remainder counts as
    // 0, allowing 256.
    if (needsData && pixels > MaxPixelsPerByte * (std::max<int64_t>(remaining, 0) + 1)) return false;
    return true;
}

std::unique_ptr<uint8_t[]> NewPixelBlock(int32_t width, int32_t height, bool zeroFill) {
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (n == 0) return nullptr;
    // The () value-initialises the array, so the pixels start black.
    return zeroFill ? std::unique_ptr<uint8_t[]>(new uint8_t[n]()) : std::unique_ptr<uint8_t[]>(new uint8_t[n]);
}

void PictureMessage(const char* text) { std::cout << text << std::endl; }

void PackGlyphTable(std::vector<uint8_t>& info, const bool* present, const uint16_t (*boxes)[4], size_t minSize) {
    size_t count = 0;
    // The block size is 32 mask bytes plus 8 per present code, so 3 codes give 56 bytes, raised to
    // minSize if that is larger.
    for (int c = 0; c < 256; ++c) count += present[c] ? 1 : 0;
    info.assign(std::max(minSize, GlyphTable::MaskSize + GlyphTable::RecordSize * count), 0);
    size_t p = GlyphTable::MaskSize;
    for (int c = 0; c < 256; ++c) {
        if (!present[c]) continue;
        // Code c sets a bit in byte c / 8; code 9 sets 0x40 in byte 1.
        info[c / 8] |= GlyphTable::MaskBit(c);
        for (int k = 0; k < 4; ++k) {
            // Each box value is stored low byte first.
            info[p++] = static_cast<uint8_t>(boxes[c][k] & 0xFF);
            info[p++] = static_cast<uint8_t>(boxes[c][k] >> 8);
        }
    }
}

TPalette CurrentPalette{};
const TPalette DefaultPalette = MakeDefaultPalette();

const TUnitInfo RawPictureUnitInfo = {"RawPictureUnit", "1.26b", InitRawPictureUnit, nullptr};

TRawPicture::TRawPicture(int32_t width, int32_t height) { Allocate(width, height); }

TRawPicture::~TRawPicture() = default;

uint8_t TRawPicture::GetInfoByte(int32_t position) const {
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

bool TRawPicture::Allocate(int32_t width, int32_t height, bool zeroFill) {
    // The old pixels are freed before the size check, so a refused size leaves the picture empty.
    Pixels.reset();
    Width = 0;
    Height = 0;
    if (!PictureSizeFits(width, height, 0, false)) return false;
    Width = width;
    Height = height;
    Pixels = NewPixelBlock(width, height, zeroFill);
    return true;
}

void TRawPicture::SetPixels(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> pixels) {
    Width = width;
    Height = height;
    Pixels = std::move(pixels);
}

void TRawPicture::ReadFile(const std::string& fileName) {
    std::string s = fileName;
    // A final ".ZL" is dropped only to choose the reader: "logo.tga.zl" picks TGA, while the name
    // opened keeps ".zl".
    if (s.size() > 3 && UpperCase(s.substr(s.size() - 3)) == ".ZL") s.erase(s.size() - 3);
    std::string ext;
    size_t dot = s.rfind('.');
    // A name with no dot yields an empty extension, which no entry matches, so it logs the error.
    if (dot != std::string::npos) ext = UpperCase(s.substr(dot + 1));
    const TPictureFormat* format = FindPictureFormat(ext);
    if (!format) {
        LogError("Unknown file extension! (" + ext + ")", TagReadFile);
        return;
    }
    auto stream = OpenResource(AddDefaultExtension(fileName, format->Extension));
    // ReadFile always passes false, so loading by name never changes CurrentPalette.
    format->Read(*this, *stream, false);
}
