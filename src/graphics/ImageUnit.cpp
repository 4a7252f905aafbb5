#include "graphics/ImageUnit.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "pictures/RawPictureUnit.h"

int32_t ImageDepth = 24;
TImage* ImageTarget = nullptr;

namespace {

const char* const CreateTag = "ImageUnit, TImage.Create";

void ImageUnitInit() { ImageDepth = 24; }

// A surface of Width x Height; raises ESurfaceError (after the error line)
// when the size is beyond what SDL holds, beyond MaxSurfacePixels, or SDL
// cannot make it.
SDL_Surface* NewSurface(int32_t width, int32_t height, uint32_t flags, int32_t depth, uint32_t rMask, uint32_t gMask,
                        uint32_t bMask, uint32_t aMask) {
    SDL_Surface* surface = nullptr;
    if (width >= 0 && height >= 0 && width <= MaxSurfaceSize && height <= MaxSurfaceSize &&
        int64_t(width) * height <= MaxSurfacePixels)
        surface = SDL_CreateRGBSurface(flags, width, height, depth, rMask, gMask, bMask, aMask);
    if (!surface) {
        std::string text = "Cannot create surface (" + IntToStr(width) + "x" + IntToStr(height) + ")";
        LogError(text, CreateTag);
        throw ESurfaceError(text);
    }
    return surface;
}

SDL_Surface* NewSurface(int32_t width, int32_t height) {
    return NewSurface(width, height, 0, ImageDepth, 0, 0, 0, 0);
}

// SDL rectangles hold 16-bit positions and sizes: a 32-bit rectangle is cut
// to the surface first, so that nothing wraps around. False when nothing of
// it lies on the surface (also for an empty or inverted rectangle).
bool ClipToSurface(int64_t& x, int64_t& y, int64_t& w, int64_t& h, const SDL_Surface* surface) {
    if (w <= 0 || h <= 0) return false;
    const int64_t x1 = std::min<int64_t>(x + w, surface->w), y1 = std::min<int64_t>(y + h, surface->h);
    x = std::max<int64_t>(x, 0);
    y = std::max<int64_t>(y, 0);
    w = x1 - x;
    h = y1 - y;
    return w > 0 && h > 0;
}

SDL_Rect MakeRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w);
    r.h = static_cast<Uint16>(h);
    return r;
}

// Wraps 24-bit pixels (blue, green, red; no row padding) in a temporary
// surface and blits it whole onto Target.
void BlitPixels(const uint8_t* pixels, int32_t width, int32_t height, SDL_Surface* target) {
    if (width <= 0 || height <= 0 || !pixels) return;
    SDL_Surface* temp = SDL_CreateRGBSurfaceFrom(const_cast<uint8_t*>(pixels), width, height, 24, width * 3, 0, 0, 0, 0);
    if (!temp) {
        LogError("Cannot create surface (" + IntToStr(width) + "x" + IntToStr(height) + ")", CreateTag);
        return;
    }
    SDL_UpperBlit(temp, nullptr, target, nullptr);
    SDL_FreeSurface(temp);
}

void SetKey(SDL_Surface* surface, uint32_t color) {
    if (surface) SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, color);
}

}  // namespace

bool MustLock(SDL_Surface* surface) {
    return surface && (surface->offset != 0 || (surface->flags & (SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RLEACCEL)) != 0);
}

std::unique_ptr<TMemoryStream> GreySnapshot(TImage* image) {
    auto out = std::make_unique<TMemoryStream>();
    if (!image || !image->Surface) return out;
    SDL_Surface* s = image->Surface;
    out->WriteU16(static_cast<uint16_t>(s->w));
    out->WriteU16(static_cast<uint16_t>(s->h));
    if (!image->Lock()) return out;
    std::vector<uint8_t> row(static_cast<size_t>(s->w));
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            uint8_t r, g, b;
            SDL_GetRGB(image->GetPixel(x, y), s->format, &r, &g, &b);
            row[static_cast<size_t>(x)] = static_cast<uint8_t>((r * 30 + g * 59 + b * 11) / 100);
        }
        out->WriteBuffer(row.data(), static_cast<int64_t>(row.size()));
    }
    image->Unlock();
    return out;
}

const TUnitInfo ImageUnitInfo = {"ImageUnit", "1.0.6", ImageUnitInit, nullptr};

TImage::TImage() = default;

TImage::TImage(int32_t width, int32_t height) {
    Surface = NewSurface(width, height);
    SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 0, 0, 0));
}

std::unique_ptr<TImage> TImage::CreateAlpha32(int32_t width, int32_t height, uint32_t rMask, uint32_t gMask,
                                              uint32_t bMask, uint32_t aMask) {
    auto image = std::make_unique<TImage>();
    image->Surface = NewSurface(width, height, SDL_SRCALPHA, 32, rMask, gMask, bMask, aMask);
    SDL_FillRect(image->Surface, nullptr, 0);
    return image;
}

TImage::~TImage() {
    if (Surface) SDL_FreeSurface(Surface);
}

int32_t TImage::Width() const { return Surface ? Surface->w : 0; }

int32_t TImage::Height() const { return Surface ? Surface->h : 0; }

uint32_t TImage::MapRGB(uint8_t r, uint8_t g, uint8_t b) const { return SDL_MapRGB(Surface->format, r, g, b); }

void TImage::SetColorKey(uint32_t color) { SetKey(Surface, color); }

void TImage::ClearColorKey() {
    if (Surface) SDL_SetColorKey(Surface, 0, 0);
}

bool TImage::HasColorKey() const { return Surface && (Surface->flags & SDL_SRCCOLORKEY) != 0; }

void TImage::SetAlpha(uint8_t alpha) {
    if (Surface) SDL_SetAlpha(Surface, SDL_SRCALPHA, alpha);
}

bool TImage::Lock() const { return !MustLock(Surface) || SDL_LockSurface(Surface) == 0; }

void TImage::Unlock() const {
    if (MustLock(Surface)) SDL_UnlockSurface(Surface);
}

bool TImage::SaveBMP(const std::string& fileName) const {
    return Surface && SDL_SaveBMP(Surface, fileName.c_str()) == 0;
}

void TImage::Draw(int32_t x, int32_t y, const TImage& source) {
    if (!Surface || !source.Surface) return;
    DrawPart(x, y, 0, 0, source.Surface->w, source.Surface->h, source);
}

void TImage::DrawPart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH,
                      const TImage& source) {
    if (!Surface || !source.Surface) return;
    // Cut the source rectangle to the source, moving the destination along.
    int64_t sx = srcX, sy = srcY, w = srcW, h = srcH;
    if (!ClipToSurface(sx, sy, w, h, source.Surface)) return;
    int64_t dx = int64_t(x) + (sx - srcX), dy = int64_t(y) + (sy - srcY);
    // Then cut the destination rectangle to this surface, moving the source along.
    int64_t cx = dx, cy = dy, cw = w, ch = h;
    if (!ClipToSurface(cx, cy, cw, ch, Surface)) return;
    sx += cx - dx;
    sy += cy - dy;
    SDL_Rect src = MakeRect(static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(cw),
                            static_cast<int32_t>(ch));
    SDL_Rect dst = MakeRect(static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0, 0);
    SDL_UpperBlit(source.Surface, &src, Surface, &dst);
}

void TImage::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
    if (!Surface) return;
    FillRectRaw(x, y, w, h,
                SDL_MapRGB(Surface->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
}

void TImage::FillRectRaw(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t color) {
    if (!Surface) return;
    int64_t x = left, y = top, w = width, h = height;
    if (!ClipToSurface(x, y, w, h, Surface)) return;
    SDL_Rect r = MakeRect(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h));
    SDL_FillRect(Surface, &r, color);
}

void TImage::HLine(int32_t x, int32_t y, int32_t length, int32_t r, int32_t g, int32_t b) {
    FillRect(x, y, length, 1, r, g, b);
}

void TImage::VLine(int32_t x, int32_t y, int32_t length, int32_t r, int32_t g, int32_t b) {
    FillRect(x, y, 1, length, r, g, b);
}

void TImage::HLineRaw(int32_t x, int32_t y, int32_t length, uint32_t color) { FillRectRaw(x, y, length, 1, color); }

void TImage::VLineRaw(int32_t x, int32_t y, int32_t length, uint32_t color) { FillRectRaw(x, y, 1, length, color); }

uint32_t TImage::GetPixel(int32_t x, int32_t y) const {
    const int bpp = Surface->format->BytesPerPixel;
    const uint8_t* p = static_cast<const uint8_t*>(Surface->pixels) + y * Surface->pitch + x * bpp;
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

void TImage::PutPixel(int32_t x, int32_t y, uint32_t color) {
    const int bpp = Surface->format->BytesPerPixel;
    uint8_t* p = static_cast<uint8_t*>(Surface->pixels) + y * Surface->pitch + x * bpp;
    switch (bpp) {
        case 1: p[0] = static_cast<uint8_t>(color); break;
        case 2: {
            uint16_t v = static_cast<uint16_t>(color);
            std::memcpy(p, &v, 2);
            break;
        }
        case 3:
            p[0] = static_cast<uint8_t>(color);
            p[1] = static_cast<uint8_t>(color >> 8);
            p[2] = static_cast<uint8_t>(color >> 16);
            break;
        case 4: std::memcpy(p, &color, 4); break;
        default: break;
    }
}

void TImage::PutPixelRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    PutPixel(x, y, SDL_MapRGB(Surface->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
}

void TImage::SetSurfaceFromPixels(const uint8_t* pixels, int32_t width, int32_t height) {
    SDL_Surface* surface = NewSurface(width, height);
    if (Surface) SDL_FreeSurface(Surface);
    Surface = surface;
    BlitPixels(pixels, width, height, Surface);
}

void TImage::ReadAnimationData(const TRawPicture& picture) {
    if (picture.InfoKind == InfoShortAnimation) {
        Animated = true;
        FrameDelay = 0;
        LoopPause = 0;
    } else if (picture.InfoKind == InfoLongAnimation) {
        Animated = true;
        FrameDelay = picture.GetInfoByte(AnimationInfo::DelayByte);
        LoopPause = picture.GetInfoByte(AnimationInfo::PauseByte);
    } else {
        return;
    }
    const uint8_t flags = picture.GetInfoByte(AnimationInfo::FlagsByte);
    FrameCount = AnimationInfo::FrameCount(picture.GetInfoByte(AnimationInfo::FrameCountByte), flags);
    Manual = (flags & AnimationInfo::Manual) != 0;
    ColorKeyed = (flags & AnimationInfo::ColorKeyed) != 0;
    RandomStartFrame = (flags & AnimationInfo::RandomStart) != 0;
    Looped = (flags & AnimationInfo::Looped) != 0;
    if (ColorKeyed) SetKey(Surface, 0);
    if (FrameCount == 0) Animated = false;
}

std::unique_ptr<TImage> TImage::CreateFromRawPicture(const TRawPicture& picture) {
    auto image = std::make_unique<TImage>(picture.Width, picture.Height);
    LogDebug(IntToStr(picture.Width) + ", " + IntToStr(picture.Height) + ", " + IntToStr(picture.InfoKind),
             "ImageUnit, TImage.CreateFromRawPicture");
    BlitPixels(picture.Pixels.get(), picture.Width, picture.Height, image->Surface);
    image->ReadAnimationData(picture);
    return image;
}

TFrameList TImage::ParseFrameSelection(std::string& name) {
    TFrameList list;
    for (;;) {
        const size_t open = name.find('[');
        const size_t close = name.find(']');
        if (open == std::string::npos || close == std::string::npos || open > close) break;
        const std::string text = name.substr(open + 1, close - open - 1);
        name.erase(open, close - open + 1);
        TFrameCut cut;
        int32_t value;
        const size_t dots = text.find("..");
        if (dots == std::string::npos) {
            cut.First = TryStrToInt(text, value) ? value : -1;
            cut.Last = cut.First;
        } else {
            cut.First = TryStrToInt(text.substr(0, dots), value) ? value : -1;
            cut.Last = TryStrToInt(text.substr(dots + 2), value) ? value : -1;
        }
        if (cut.First == -1) continue;
        if (cut.Last < cut.First) cut.Last = cut.First;
        list.push_back(cut);
    }
    return list;
}

namespace {

// The entries of List that name existing frames, with Last clipped to the
// last frame; ranges starting outside the strip are dropped.
TFrameList ValidFrames(const TFrameList& list, int32_t frameCount, int32_t frameWidth) {
    TFrameList valid;
    if (frameCount <= 0 || frameWidth <= 0) return valid;
    for (TFrameCut cut : list) {
        if (cut.First < 0 || cut.First >= frameCount) continue;
        if (cut.Last >= frameCount) cut.Last = frameCount - 1;
        if (cut.Last < cut.First) cut.Last = cut.First;
        valid.push_back(cut);
    }
    return valid;
}

}  // namespace

void TImage::CutFrames(const TFrameList& list) {
    if (!Surface || FrameCount <= 0) return;
    const int32_t frameWidth = Surface->w / FrameCount;
    const TFrameList valid = ValidFrames(list, FrameCount, frameWidth);
    if (valid.empty()) return;
    int32_t total = 0;
    for (const TFrameCut& cut : valid) total += cut.Last - cut.First + 1;
    SDL_Surface* cutSurface = NewSurface(frameWidth * total, Surface->h);
    // Copy the pixels as they are: the colour key must not act while cutting.
    ClearColorKey();
    int32_t next = 0;
    for (const TFrameCut& cut : valid) {
        const int32_t frames = cut.Last - cut.First + 1;
        SDL_Rect src = MakeRect(cut.First * frameWidth, 0, frames * frameWidth, Surface->h);
        SDL_Rect dst = MakeRect(next * frameWidth, 0, 0, 0);
        SDL_UpperBlit(Surface, &src, cutSurface, &dst);
        next += frames;
    }
    if (ColorKeyed) SetKey(cutSurface, 0);
    SDL_FreeSurface(Surface);
    Surface = cutSurface;
    FrameCount = total;
}

std::unique_ptr<TImage> TImage::LoadImage(const std::string& fileName) {
    auto log = [](const std::string& text) { LogDebug(text, CreateTag); };
    log("LoadImage(" + fileName + ")");
    auto image = std::make_unique<TImage>();
    std::string name = fileName;
    const TFrameList frames = ParseFrameSelection(name);
    std::string transform;
    const size_t colon = name.find(':');
    if (colon != std::string::npos && colon >= 2) {
        transform = name.substr(colon + 1);
        name.erase(colon);
    }
    log("Before loading...");
    auto picture = std::make_unique<TRawPicture>();
    picture->ReadFile(name);
    log("After loading...");
    if (picture->Width == 0) {
        log("Loading failed.");
        return image;
    }
    log("Load ok. (" + IntToStr(picture->Width) + "x" + IntToStr(picture->Height) + ")");
    if (!transform.empty()) {
        picture->MultiTransform(transform);
        log("After transforming rawpicture.");
    }
    image->SetSurfaceFromPixels(picture->Pixels.get(), picture->Width, picture->Height);
    image->ReadAnimationData(*picture);
    picture.reset();
    log("After converting to image...");
    const int32_t frameWidth = image->FrameCount > 0 ? image->Surface->w / image->FrameCount : 0;
    if (image->Animated && !ValidFrames(frames, image->FrameCount, frameWidth).empty()) {
        image->CutFrames(frames);
        log("After clipping...");
    } else {
        log("No clipping.");
    }
    return image;
}

std::unique_ptr<TImage> TImage::CreateTinted(TStream& stream, int32_t r, int32_t g, int32_t b) {
    auto image = std::make_unique<TImage>();
    const int64_t saved = stream.Position();
    stream.SetPosition(0);
    uint16_t width = 0, height = 0;
    stream.ReadU16(width);
    stream.ReadU16(height);
    const int64_t count = int64_t(width) * height;
    if (stream.Remaining() < count) {
        LogWarning("Grey picture is truncated! (" + IntToStr(width) + "x" + IntToStr(height) + ")",
                   "ImageUnit, TImage.CreateTinted");
        stream.SetPosition(saved);
        return image;
    }
    std::vector<uint8_t> grey(static_cast<size_t>(count));
    if (count > 0) stream.ReadBuffer(grey.data(), count);
    std::vector<uint8_t> pixels(static_cast<size_t>(count) * 3);
    for (size_t i = 0; i < grey.size(); ++i) {
        const int32_t v = grey[i];
        pixels[i * 3] = static_cast<uint8_t>(b * v / 255);
        pixels[i * 3 + 1] = static_cast<uint8_t>(g * v / 255);
        pixels[i * 3 + 2] = static_cast<uint8_t>(r * v / 255);
    }
    image->SetSurfaceFromPixels(pixels.data(), width, height);
    stream.SetPosition(saved);
    return image;
}
