#include "graphics/ImageUnit.h"

#include <cstring>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

int32_t ImageDepth = 24;

namespace {

const char* const CreateTag = "ImageUnit, TImage.Create";

void ImageUnitInit() { ImageDepth = 24; }

SDL_Surface* NewSurface(int32_t Width, int32_t Height) {
    SDL_Surface* surface = nullptr;
    // Sizes travel through SDL as 16-bit values; anything outside cannot be
    // a valid surface.
    if (Width >= 0 && Height >= 0 && Width <= 0xFFFF && Height <= 0xFFFF)
        surface = SDL_CreateRGBSurface(0, Width, Height, ImageDepth, 0, 0, 0, 0);
    if (!surface) {
        std::string text = "Cannot create surface (" + IntToStr(Width) + "x" + IntToStr(Height) + ")";
        if (Logger) Logger->Error(text, CreateTag);
        throw ESurfaceError(text);
    }
    return surface;
}

SDL_Rect MakeRect(int32_t X, int32_t Y, int32_t W, int32_t H) {
    SDL_Rect r;
    r.x = static_cast<Sint16>(X);
    r.y = static_cast<Sint16>(Y);
    r.w = static_cast<Uint16>(W);
    r.h = static_cast<Uint16>(H);
    return r;
}

}  // namespace

const TUnitInfo ImageUnitInfo = {"ImageUnit", "1.0.6", ImageUnitInit, nullptr};

TImage::TImage() = default;

TImage::TImage(int32_t Width, int32_t Height) {
    Surface = NewSurface(Width, Height);
    SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 0, 0, 0));
}

TImage::~TImage() {
    if (Surface) SDL_FreeSurface(Surface);
}

void TImage::Draw(int32_t X, int32_t Y, const TImage& Source) {
    if (!Surface || !Source.Surface) return;
    SDL_Rect dst = MakeRect(X, Y, 0, 0);
    SDL_UpperBlit(Source.Surface, nullptr, Surface, &dst);
}

void TImage::DrawPart(int32_t X, int32_t Y, int32_t SrcX, int32_t SrcY, int32_t SrcW, int32_t SrcH,
                      const TImage& Source) {
    if (!Surface || !Source.Surface) return;
    SDL_Rect src = MakeRect(SrcX, SrcY, SrcW, SrcH);
    SDL_Rect dst = MakeRect(X, Y, 0, 0);
    SDL_UpperBlit(Source.Surface, &src, Surface, &dst);
}

void TImage::FillRect(int32_t X, int32_t Y, int32_t W, int32_t H, int32_t R, int32_t G, int32_t B) {
    if (!Surface) return;
    FillRectRaw(X, Y, W, H,
                SDL_MapRGB(Surface->format, static_cast<Uint8>(R), static_cast<Uint8>(G), static_cast<Uint8>(B)));
}

void TImage::FillRectRaw(int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Color) {
    if (!Surface) return;
    SDL_Rect r = MakeRect(X, Y, W, H);
    SDL_FillRect(Surface, &r, Color);
}

void TImage::HLine(int32_t X, int32_t Y, int32_t Length, int32_t R, int32_t G, int32_t B) {
    FillRect(X, Y, Length, 1, R, G, B);
}

void TImage::VLine(int32_t X, int32_t Y, int32_t Length, int32_t R, int32_t G, int32_t B) {
    FillRect(X, Y, 1, Length, R, G, B);
}

void TImage::HLineRaw(int32_t X, int32_t Y, int32_t Length, uint32_t Color) { FillRectRaw(X, Y, Length, 1, Color); }

void TImage::VLineRaw(int32_t X, int32_t Y, int32_t Length, uint32_t Color) { FillRectRaw(X, Y, 1, Length, Color); }

uint32_t TImage::GetPixel(int32_t X, int32_t Y) const {
    const int bpp = Surface->format->BytesPerPixel;
    const uint8_t* p = static_cast<const uint8_t*>(Surface->pixels) + Y * Surface->pitch + X * bpp;
    switch (bpp) {
        case 1: return p[0];
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3: return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        case 4: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return 0;
    }
}

void TImage::PutPixel(int32_t X, int32_t Y, uint32_t Color) {
    const int bpp = Surface->format->BytesPerPixel;
    uint8_t* p = static_cast<uint8_t*>(Surface->pixels) + Y * Surface->pitch + X * bpp;
    switch (bpp) {
        case 1: p[0] = static_cast<uint8_t>(Color); break;
        case 2: {
            uint16_t v = static_cast<uint16_t>(Color);
            std::memcpy(p, &v, 2);
            break;
        }
        case 3:
            p[0] = static_cast<uint8_t>(Color);
            p[1] = static_cast<uint8_t>(Color >> 8);
            p[2] = static_cast<uint8_t>(Color >> 16);
            break;
        case 4: std::memcpy(p, &Color, 4); break;
        default: break;
    }
}

void TImage::PutPixelRGB(int32_t X, int32_t Y, int32_t R, int32_t G, int32_t B) {
    PutPixel(X, Y, SDL_MapRGB(Surface->format, static_cast<Uint8>(R), static_cast<Uint8>(G), static_cast<Uint8>(B)));
}
