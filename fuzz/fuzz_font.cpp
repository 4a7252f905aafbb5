// Fonts: the first byte picks the form, the rest is the font. A TGA glyph
// page and a one-bit "QVAR" block are read from a stream; a grey page
// ("name.gsd") and its glyph boxes ("name.bmf", the last bytes, their length
// in the second byte) are read by name through the stream opener. The font
// is then coloured, scaled and keyed and draws text as a screen would.
#include "FuzzSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
                    "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream",
                    "FastPaletteUnit", "RawPictureReaderFASTUnit", "RawPictureUnit", "ImageUnit",
                    "QVINIFile", "QVFonts"});
    return 0;
}

namespace {
void UseFont(TFont& font, uint8_t selector) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    TImage target(96, 64);
    const int32_t sizes[] = {1, 2, 3, 1};
    for (int round = 0; round < 2; ++round) {
        font.SetColor(200, 100 + round, 50);
        font.SetSize(sizes[(selector >> (2 + 2 * round)) & 3]);
        if (selector & 0x80) font.SetColorKey(0, 0, 0);
        font.TextWidth(all);
        font.TextWidth("");
        for (int32_t align = 0; align < 3; ++align) {
            font.DrawTextTo(target, all, 48, 8, align);
            font.DrawTextTo(target, "Quillmoor 0123", -5, 40, align);
        }
        font.FixedWidth = round == 0 ? 0 : 9;
    }
    font.SetSize(17);           // refused
    font.SetColor(-1, 0, 300);  // refused
}

// A "QVAR" block names its cell size and glyph count; a short file still
// gives the whole page (missing rows read as empty). Pages above 1M pixels
// take long under the sanitizers without reaching new code.
bool IsLargeQVR(const uint8_t* data, size_t size) {
    if (size < 7) return false;
    int64_t count = 256;
    if (data[4] & 2) {  // a mask of present glyphs; bytes a short file lacks are 0
        count = 0;
        for (size_t i = 7; i < 39 && i < size; ++i) count += __builtin_popcount(data[i]);
    }
    return count * data[5] * (data[6] + 1) > (1 << 20);
}

std::unique_ptr<TFont> ReadFont(const uint8_t* data, size_t size) {
    const uint8_t selector = data[0];
    switch (selector % 3) {
        case 0: {
            auto stream = FuzzStream(data + 1, size - 1);
            return std::make_unique<TTGAFont>(*stream);
        }
        case 1: {
            if (IsLargeQVR(data + 1, size - 1)) return nullptr;
            auto stream = FuzzStream(data + 1, size - 1);
            return std::make_unique<TQVRFont>(*stream);
        }
        default: {
            const size_t boxes = std::min<size_t>(data[1], size - 2);
            CacheResource("fuzzfont.gsd", data + 2, size - 2 - boxes);
            CacheResource("fuzzfont.bmf", data + size - boxes, boxes);
            return std::make_unique<TGSDFont>("fuzzfont", 255, 255, 255);
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::unique_ptr<TFont> font;
    try {
        font = ReadFont(data, size);
    } catch (const ESurfaceError&) {
        return 0;  // a page larger than a surface can be (SDL: 16383 x 65535)
    }
    if (!font) return 0;
    UseFont(*font, data[0]);
    return 0;
}
