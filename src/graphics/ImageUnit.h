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
// SDL's surface; only ImageUnit.cpp (and the platform) look inside.
struct SDL_Surface;

// Bits per pixel of every surface TImage creates. 24 at unit start; the
// video start-up sets it to the depth of the screen it opens.
extern int32_t ImageDepth;

// The image that graphics draws on when a caller names none (fonts, sprites):
// the platform layer points it at its drawing target while the window is
// open and clears it when the window closes. Not owned.
class TImage;
extern TImage* ImageTarget;

// The widest (and highest) surface SDL makes: its row length in bytes is a
// 16-bit value. Creating a larger one raises ESurfaceError.
constexpr int32_t MaxSurfaceSize = 16383;
// The most pixels a surface holds (4096 x 4096, 64 MB at 32 bits): far above
// any screen, page or picture of the game, so that a few bytes of a picture
// program or font cannot ask for gigabytes. Larger ones raise ESurfaceError.
constexpr int64_t MaxSurfacePixels = int64_t(1) << 24;

// One frame range of a frame selection, both ends inclusive.
struct TFrameCut {
    int32_t First = -1;
    int32_t Last = -1;
};
using TFrameList = std::vector<TFrameCut>;

// One SDL surface with the animation data of the picture it came from.
// Frames are equal-width columns of the surface, frame 0 on the left.
class TImage : public TObject {
public:
    SDL_Surface* Surface = nullptr;  // owned, freed by the destructor
    bool Animated = false;
    bool RandomStartFrame = false;
    bool Looped = false;
    bool Manual = false;
    bool ColorKeyed = false;
    int32_t FrameCount = 0;
    int32_t FrameDelay = 0;
    int32_t LoopPause = 0;
    int32_t StartFrame = 0;

    // An empty image without a surface.
    TImage();
    // A black software surface of width x height at ImageDepth bits.
    // Raises ESurfaceError when SDL cannot create it.
    TImage(int32_t width, int32_t height);
    ~TImage() override;

    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    // A width x height image on a 32-bit surface with per-pixel alpha
    // (SDL_SRCALPHA) and the given channel masks, all pixels 0 (clear
    // black). Raises ESurfaceError like the sized constructor.
    static std::unique_ptr<TImage> CreateAlpha32(int32_t width, int32_t height, uint32_t rMask, uint32_t gMask,
                                                 uint32_t bMask, uint32_t aMask);
    // The picture as a surface at ImageDepth, with its animation data.
    static std::unique_ptr<TImage> CreateFromRawPicture(const TRawPicture& picture);
    // Loads "name[:transformations][frames]..."; an unreadable picture gives
    // an image without a surface.
    static std::unique_ptr<TImage> LoadImage(const std::string& fileName);
    // A coloured image from a grey page stream (width, height as 16 bits,
    // then one grey byte per pixel); the stream position is kept.
    static std::unique_ptr<TImage> CreateTinted(TStream& stream, int32_t r, int32_t g, int32_t b);

    // The surface's size; 0 x 0 without a surface.
    int32_t Width() const;
    int32_t Height() const;

    // The pixel value of the colour (r, g, b) in the surface's format.
    uint32_t MapRGB(uint8_t r, uint8_t g, uint8_t b) const;
    // Blits leave out the pixels of value color (run-length accelerated);
    // ClearColorKey copies every pixel again. HasColorKey: a key is set.
    void SetColorKey(uint32_t color);
    void ClearColorKey();
    bool HasColorKey() const;
    // Blits blend the whole surface with this alpha (255 opaque).
    void SetAlpha(uint8_t alpha);
    // Locks the surface where SDL wants it locked before its pixels are
    // read or written (MustLock); false when that lock fails. Unlock undoes
    // what Lock did. Both do nothing without a surface.
    bool Lock() const;
    void Unlock() const;
    // Writes the surface as a BMP file; false without a surface or when SDL
    // cannot write it.
    bool SaveBMP(const std::string& fileName) const;

    // Cuts every bracket group out of name and returns the frame ranges;
    // groups that are not numbers are dropped.
    static TFrameList ParseFrameSelection(std::string& name);

    void Draw(int32_t x, int32_t y, const TImage& source);
    void DrawPart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH,
                  const TImage& source);
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b);
    void FillRectRaw(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t color);
    void HLine(int32_t x, int32_t y, int32_t length, int32_t r, int32_t g, int32_t b);
    void VLine(int32_t x, int32_t y, int32_t length, int32_t r, int32_t g, int32_t b);
    void HLineRaw(int32_t x, int32_t y, int32_t length, uint32_t color);
    void VLineRaw(int32_t x, int32_t y, int32_t length, uint32_t color);

    // Direct surface access at y * pitch + x * bytes-per-pixel; no locking
    // and no bounds check (callers stay inside the surface).
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void PutPixel(int32_t x, int32_t y, uint32_t color);
    void PutPixelRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);

    // Keeps only the frames of list, in list order (the image must be animated).
    void CutFrames(const TFrameList& list);

private:
    void ReadAnimationData(const TRawPicture& picture);
    void SetSurfaceFromPixels(const uint8_t* pixels, int32_t width, int32_t height);
};

// True when SDL wants the surface locked before its pixels are touched.
bool MustLock(SDL_Surface* surface);
// Width and height (16-bit each), then one grey byte per pixel, rows from
// the top: (red*30 + green*59 + blue*11) div 100. Left at its end.
std::unique_ptr<TMemoryStream> GreySnapshot(TImage* image);

extern const TUnitInfo ImageUnitInfo;
