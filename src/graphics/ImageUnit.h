#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Units.h"

class TStream;
class TMemoryStream;
class TRawPicture;

// The image that graphics draws on when a caller names none (fonts, sprites):
// the platform layer points it at its drawing target while the window is
// open and clears it when the window closes. Not owned.
class TImage;
extern TImage* ImageTarget;

// The widest (and highest) image: larger ones raise ESurfaceError.
constexpr int32_t MaxSurfaceSize = 16383;
// The most pixels an image holds (4096 x 4096, 64 MB): far above any
// screen, page or picture of the game, so that a few bytes of a picture
// program or font cannot ask for gigabytes. Larger ones raise ESurfaceError.
constexpr int64_t MaxSurfacePixels = int64_t(1) << 24;

// One frame range of a frame selection, both ends inclusive.
struct TFrameCut {
    int32_t First = -1;
    int32_t Last = -1;
};
using TFrameList = std::vector<TFrameCut>;

// Pixel values of every image: 0xAARRGGBB, one 32-bit value a pixel, rows
// from the top with no padding. An opaque image keeps its alpha byte 0 (what
// is written there is dropped); an image with per-pixel alpha keeps it,
// 0 clear to 255 opaque.
constexpr uint32_t PixelAlphaMask = 0xFF000000u;
constexpr uint32_t PixelRGBMask = 0x00FFFFFFu;
constexpr uint32_t PixelRGB(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
constexpr uint8_t PixelRed(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 16); }
constexpr uint8_t PixelGreen(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); }
constexpr uint8_t PixelBlue(uint32_t pixel) { return static_cast<uint8_t>(pixel); }

// An image that owns its pixels, with the animation data of the picture it
// came from. Frames are equal-width columns of the image, frame 0 on the
// left. All drawing is the engine's own code on these pixels; the platform
// only uploads the screen image when a frame is shown.
//
// Drawing one image on another (Draw, DrawPart), by the source's kind:
//   opaque, no key, no alpha (or alpha 255)   every pixel copied;
//   colour key                                every pixel but the key's copied;
//   surface alpha a (SetAlpha, below 255)     each channel d + ((s - d) * a >> 8),
//                                             keyed: d + (((s - d) * a + 255) >> 8);
//   per-pixel alpha a (CreateAlpha32)         pixels of alpha 0 left out, the
//                                             others d + (((s - d) * a + 255) >> 8);
//                                             key and surface alpha play no part.
// (">>" rounds down, as an arithmetic shift.) An image with per-pixel alpha
// keeps its own alpha where it is drawn on; opaque pixels drawn on it become
// opaque (255).
class TImage : public TObject {
public:
    bool Animated = false;
    bool RandomStartFrame = false;
    bool Looped = false;
    bool Manual = false;
    bool ColorKeyed = false;
    int32_t FrameCount = 0;
    int32_t FrameDelay = 0;
    int32_t LoopPause = 0;
    int32_t StartFrame = 0;

    // An empty image without pixels.
    TImage();
    // A black opaque image of width x height (either may be 0). Raises
    // ESurfaceError (after an error line) beyond MaxSurfaceSize or
    // MaxSurfacePixels, or when the memory cannot be had.
    TImage(int32_t width, int32_t height);
    ~TImage() override;

    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    // A width x height image with per-pixel alpha, all pixels 0 (clear
    // black). Raises ESurfaceError like the sized constructor.
    static std::unique_ptr<TImage> CreateAlpha32(int32_t width, int32_t height);
    // The picture as an opaque image, with its animation data.
    static std::unique_ptr<TImage> CreateFromRawPicture(const TRawPicture& picture);
    // Loads "name[:transformations][frames]..."; an unreadable picture gives
    // an image without pixels.
    static std::unique_ptr<TImage> LoadImage(const std::string& fileName);
    // A coloured image from a grey page stream (width, height as 16 bits,
    // then one grey byte per pixel); the stream position is kept.
    static std::unique_ptr<TImage> CreateTinted(TStream& stream, int32_t r, int32_t g, int32_t b);

    // Whether the image has pixels (a loaded or made image, even 0 x 0).
    bool HasPixels() const { return Made; }
    // Whether the image keeps per-pixel alpha.
    bool HasAlpha() const { return PerPixelAlpha; }
    // The size; 0 x 0 without pixels.
    int32_t Width() const { return W; }
    int32_t Height() const { return H; }

    // The pixel value of the colour (r, g, b): opaque (alpha 255) on an
    // image with per-pixel alpha.
    uint32_t MapRGB(uint8_t r, uint8_t g, uint8_t b) const;
    // Drawing leaves out the pixels of value color; ClearColorKey copies
    // every pixel again. HasColorKey: a key is set.
    void SetColorKey(uint32_t color);
    void ClearColorKey();
    bool HasColorKey() const { return Keyed; }
    uint32_t ColorKey() const { return Key; }
    // Drawing blends the whole image with this alpha (255 opaque).
    void SetAlpha(uint8_t alpha);
    uint8_t SurfaceAlpha() const { return Alpha; }
    // Writes the image as a 24-bit BMP file, each pixel as scale x scale
    // pixels (scale 1 or 2); false without pixels or when the file cannot
    // be written.
    bool SaveBMP(const std::string& fileName, int32_t scale = 1) const;

    // Cuts every bracket group out of name and returns the frame ranges;
    // groups that are not numbers are dropped.
    static TFrameList ParseFrameSelection(std::string& name);

    void Draw(int32_t x, int32_t y, const TImage& source);
    // Draws the source rectangle at (x, y), cut to both images.
    void DrawPart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH,
                  const TImage& source);
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b);
    void FillRectRaw(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t color);
    void HLine(int32_t x, int32_t y, int32_t length, int32_t r, int32_t g, int32_t b);
    void VLine(int32_t x, int32_t y, int32_t length, int32_t r, int32_t g, int32_t b);
    void HLineRaw(int32_t x, int32_t y, int32_t length, uint32_t color);
    void VLineRaw(int32_t x, int32_t y, int32_t length, uint32_t color);

    // Direct pixel access; no bounds check (callers stay inside the image).
    uint32_t GetPixel(int32_t x, int32_t y) const { return Pixels[Index(x, y)]; }
    void PutPixel(int32_t x, int32_t y, uint32_t color) { Pixels[Index(x, y)] = color & StoredMask(); }
    void PutPixelRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
    // Row y of the pixels (Width() values); no bounds check.
    const uint32_t* Row(int32_t y) const { return Pixels.data() + Index(0, y); }
    uint32_t* Row(int32_t y) { return Pixels.data() + Index(0, y); }

    // Keeps only the frames of list, in list order (the image must be animated).
    void CutFrames(const TFrameList& list);

private:
    std::vector<uint32_t> Pixels;
    int32_t W = 0;
    int32_t H = 0;
    bool Made = false;
    bool PerPixelAlpha = false;
    bool Keyed = false;
    uint32_t Key = 0;
    uint8_t Alpha = 255;

    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x); }
    uint32_t StoredMask() const { return PerPixelAlpha ? 0xFFFFFFFFu : PixelRGBMask; }
    void Allocate(int32_t width, int32_t height);
    void ReadAnimationData(const TRawPicture& picture);
    void SetPixelsFromBGR(const uint8_t* pixels, int32_t width, int32_t height);
};

// Width and height (16-bit each), then one grey byte per pixel, rows from
// the top: (red*30 + green*59 + blue*11) div 100. Left at its end.
std::unique_ptr<TMemoryStream> GreySnapshot(TImage* image);

extern const TUnitInfo ImageUnitInfo;
