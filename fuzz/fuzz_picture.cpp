// Picture files: the first byte picks the file type (and how the picture is
// used), the rest is the file. Types the loader knows are loaded by name
// through the stream opener as the image collection loads them, with a
// transformation and a frame selection; the others are read from a stream.
// The image is then drawn into a small picture at a few offsets.
#include "FuzzSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/Exceptions.h"
#include "graphics/ImageUnit.h"
#include "pictures/BMFReaderUnit.h"
#include "pictures/PictureFormatsUnit.h"
#include "pictures/RawPictureUnit.h"
#include "pictures/TGAReaderUnit.h"
#include "pictures/TXFReaderUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
                    "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream",
                    "FastPaletteUnit", "RawPictureReaderFASTUnit", "RawPictureUnit", "ImageUnit"});
    return 0;
}

namespace {
const char* const Extensions[] = {"bmp", "cel", "mi", "tga", "kep", "k16", "gsd", "bmf", "txf", "tga.zl"};
const char* const Transforms[] = {"", ":H", ":V", ":R", ":r", ":I", ":HVRrI", ":D", ":RD"};
const char* const Frames[] = {"", "[0]", "[1..2]", "[2][0]"};

void DrawInto(const TImage& image) {
    if (!image.HasPixels()) return;
    TImage target(64, 48);
    const int32_t w = image.Width(), h = image.Height();
    for (const auto& [x, y] : {std::pair{0, 0}, {-w / 2, -h / 2}, {60, 40}, {-w, 0}, {32 - w / 2, 24 - h / 2}})
        target.Draw(x, y, image);
    target.DrawPart(1, 1, w / 3, h / 3, w, h, image);
}
}  // namespace

namespace {
std::unique_ptr<TImage> Load(const uint8_t* data, size_t size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<TImage> image;
    try {
        image = Load(data, size);
    } catch (const ESurfaceError&) {
        return 0;  // a picture larger than a surface can be (SDL: 16383 x 65535)
    }
    if (image) DrawInto(*image);
    return 0;
}

namespace {
std::unique_ptr<TImage> Load(const uint8_t* data, size_t size) {
    if (size < 1) return nullptr;
    const uint8_t selector = data[0];
    const std::string ext = Extensions[selector % 10];
    ++data;
    --size;

    std::unique_ptr<TImage> image;
    if (ext == "bmf" || ext == "txf" || (selector & 0x80)) {
        auto stream = FuzzStream(data, size);
        TRawPicture picture;
        const bool setPalette = selector & 0x40;
        if (ext == "bmf") ReadBMF(picture, *stream);
        else if (ext == "txf") ReadTXF(picture, *stream);
        else if (const TPictureFormat* format = FindPictureFormat(ext)) format->Read(picture, *stream, setPalette);
        else ReadTGA(picture, *stream, setPalette);  // "tga.zl"
        if (picture.Width < 0 || picture.Height < 0 || (picture.PixelBytes() > 0 && !picture.Pixels)) std::abort();
        if (picture.Width == 0 || picture.Height == 0) return nullptr;
        const std::string transform = Transforms[(selector >> 4) % 9];
        if (!transform.empty()) picture.MultiTransform(transform.substr(1));
        image = TImage::CreateFromRawPicture(picture);
    } else {
        const std::string name = "fuzz." + ext;
        CacheResource(name, data, size);
        image = TImage::LoadImage(name + Transforms[(selector >> 4) % 9] + Frames[(selector >> 2) % 4]);
    }
    return image;
}
}  // namespace
