#include "graphics/ImageUnit.h"

#include <algorithm>
#include <cstring>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "graphics/RawPictureUnit.h"

int32_t ImageDepth = 24;
TImage* ImageTarget = nullptr;

namespace {

const char* const CreateTag = "ImageUnit, TImage.Create";

void ImageUnitInit() { ImageDepth = 24; }

// A surface of Width x Height; raises ESurfaceError (after the error line)
// when the size is beyond what SDL holds, beyond MaxSurfacePixels, or SDL
// cannot make it.
SDL_Surface* NewSurface(int32_t Width, int32_t Height, uint32_t Flags, int32_t Depth, uint32_t RMask, uint32_t GMask,
                        uint32_t BMask, uint32_t AMask) {
    SDL_Surface* surface = nullptr;
    if (Width >= 0 && Height >= 0 && Width <= MaxSurfaceSize && Height <= MaxSurfaceSize &&
        int64_t(Width) * Height <= MaxSurfacePixels)
        surface = SDL_CreateRGBSurface(Flags, Width, Height, Depth, RMask, GMask, BMask, AMask);
    if (!surface) {
        std::string text = "Cannot create surface (" + IntToStr(Width) + "x" + IntToStr(Height) + ")";
        LogError(text, CreateTag);
        throw ESurfaceError(text);
    }
    return surface;
}

SDL_Surface* NewSurface(int32_t Width, int32_t Height) {
    return NewSurface(Width, Height, 0, ImageDepth, 0, 0, 0, 0);
}

// SDL rectangles hold 16-bit positions and sizes: a 32-bit rectangle is cut
// to the surface first, so that nothing wraps around. False when nothing of
// it lies on the surface (also for an empty or inverted rectangle).
bool ClipToSurface(int64_t& X, int64_t& Y, int64_t& W, int64_t& H, const SDL_Surface* Surface) {
    if (W <= 0 || H <= 0) return false;
    const int64_t x1 = std::min<int64_t>(X + W, Surface->w), y1 = std::min<int64_t>(Y + H, Surface->h);
    X = std::max<int64_t>(X, 0);
    Y = std::max<int64_t>(Y, 0);
    W = x1 - X;
    H = y1 - Y;
    return W > 0 && H > 0;
}

SDL_Rect MakeRect(int32_t X, int32_t Y, int32_t W, int32_t H) {
    SDL_Rect r;
    r.x = static_cast<Sint16>(X);
    r.y = static_cast<Sint16>(Y);
    r.w = static_cast<Uint16>(W);
    r.h = static_cast<Uint16>(H);
    return r;
}

// Wraps 24-bit pixels (blue, green, red; no row padding) in a temporary
// surface and blits it whole onto Target.
void BlitPixels(const uint8_t* Pixels, int32_t Width, int32_t Height, SDL_Surface* Target) {
    if (Width <= 0 || Height <= 0 || !Pixels) return;
    SDL_Surface* temp = SDL_CreateRGBSurfaceFrom(const_cast<uint8_t*>(Pixels), Width, Height, 24, Width * 3, 0, 0, 0, 0);
    if (!temp) {
        LogError("Cannot create surface (" + IntToStr(Width) + "x" + IntToStr(Height) + ")", CreateTag);
        return;
    }
    SDL_UpperBlit(temp, nullptr, Target, nullptr);
    SDL_FreeSurface(temp);
}

void SetBlackKey(SDL_Surface* Surface) {
    if (Surface) SDL_SetColorKey(Surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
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
    bool lock = MustLock(s);
    if (lock && SDL_LockSurface(s) != 0) return out;
    std::vector<uint8_t> row(static_cast<size_t>(s->w));
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            uint8_t r, g, b;
            SDL_GetRGB(image->GetPixel(x, y), s->format, &r, &g, &b);
            row[static_cast<size_t>(x)] = static_cast<uint8_t>((r * 30 + g * 59 + b * 11) / 100);
        }
        out->WriteBuffer(row.data(), static_cast<int64_t>(row.size()));
    }
    if (lock) SDL_UnlockSurface(s);
    return out;
}

const TUnitInfo ImageUnitInfo = {"ImageUnit", "1.0.6", ImageUnitInit, nullptr};

TImage::TImage() = default;

TImage::TImage(int32_t Width, int32_t Height) {
    Surface = NewSurface(Width, Height);
    SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 0, 0, 0));
}

std::unique_ptr<TImage> TImage::CreateAlpha32(int32_t Width, int32_t Height, uint32_t RMask, uint32_t GMask,
                                              uint32_t BMask, uint32_t AMask) {
    auto image = std::make_unique<TImage>();
    image->Surface = NewSurface(Width, Height, SDL_SRCALPHA, 32, RMask, GMask, BMask, AMask);
    SDL_FillRect(image->Surface, nullptr, 0);
    return image;
}

TImage::~TImage() {
    if (Surface) SDL_FreeSurface(Surface);
}

void TImage::Draw(int32_t X, int32_t Y, const TImage& Source) {
    if (!Surface || !Source.Surface) return;
    DrawPart(X, Y, 0, 0, Source.Surface->w, Source.Surface->h, Source);
}

void TImage::DrawPart(int32_t X, int32_t Y, int32_t SrcX, int32_t SrcY, int32_t SrcW, int32_t SrcH,
                      const TImage& Source) {
    if (!Surface || !Source.Surface) return;
    // Cut the source rectangle to the source, moving the destination along.
    int64_t sx = SrcX, sy = SrcY, w = SrcW, h = SrcH;
    if (!ClipToSurface(sx, sy, w, h, Source.Surface)) return;
    int64_t dx = int64_t(X) + (sx - SrcX), dy = int64_t(Y) + (sy - SrcY);
    // Then cut the destination rectangle to this surface, moving the source along.
    int64_t cx = dx, cy = dy, cw = w, ch = h;
    if (!ClipToSurface(cx, cy, cw, ch, Surface)) return;
    sx += cx - dx;
    sy += cy - dy;
    SDL_Rect src = MakeRect(static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(cw),
                            static_cast<int32_t>(ch));
    SDL_Rect dst = MakeRect(static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0, 0);
    SDL_UpperBlit(Source.Surface, &src, Surface, &dst);
}

void TImage::FillRect(int32_t X, int32_t Y, int32_t W, int32_t H, int32_t R, int32_t G, int32_t B) {
    if (!Surface) return;
    FillRectRaw(X, Y, W, H,
                SDL_MapRGB(Surface->format, static_cast<Uint8>(R), static_cast<Uint8>(G), static_cast<Uint8>(B)));
}

void TImage::FillRectRaw(int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Color) {
    if (!Surface) return;
    int64_t x = X, y = Y, w = W, h = H;
    if (!ClipToSurface(x, y, w, h, Surface)) return;
    SDL_Rect r = MakeRect(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h));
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

void TImage::SetSurfaceFromPixels(const uint8_t* Pixels, int32_t Width, int32_t Height) {
    SDL_Surface* surface = NewSurface(Width, Height);
    if (Surface) SDL_FreeSurface(Surface);
    Surface = surface;
    BlitPixels(Pixels, Width, Height, Surface);
}

void TImage::ReadAnimationData(const TRawPicture& Picture) {
    if (Picture.InfoKind == InfoShortAnimation) {
        Animated = true;
        FrameDelay = 0;
        LoopPause = 0;
    } else if (Picture.InfoKind == InfoLongAnimation) {
        Animated = true;
        FrameDelay = Picture.GetInfoByte(AnimationInfo::DelayByte);
        LoopPause = Picture.GetInfoByte(AnimationInfo::PauseByte);
    } else {
        return;
    }
    const uint8_t flags = Picture.GetInfoByte(AnimationInfo::FlagsByte);
    FrameCount = AnimationInfo::FrameCount(Picture.GetInfoByte(AnimationInfo::FrameCountByte), flags);
    Manual = (flags & AnimationInfo::Manual) != 0;
    ColorKeyed = (flags & AnimationInfo::ColorKeyed) != 0;
    RandomStartFrame = (flags & AnimationInfo::RandomStart) != 0;
    Looped = (flags & AnimationInfo::Looped) != 0;
    if (ColorKeyed) SetBlackKey(Surface);
    if (FrameCount == 0) Animated = false;
}

std::unique_ptr<TImage> TImage::CreateFromRawPicture(const TRawPicture& Picture) {
    auto image = std::make_unique<TImage>(Picture.Width, Picture.Height);
    LogDebug(IntToStr(Picture.Width) + ", " + IntToStr(Picture.Height) + ", " + IntToStr(Picture.InfoKind),
             "ImageUnit, TImage.CreateFromRawPicture");
    BlitPixels(Picture.Pixels.get(), Picture.Width, Picture.Height, image->Surface);
    image->ReadAnimationData(Picture);
    return image;
}

TFrameList TImage::ParseFrameSelection(std::string& Name) {
    TFrameList list;
    for (;;) {
        const size_t open = Name.find('[');
        const size_t close = Name.find(']');
        if (open == std::string::npos || close == std::string::npos || open > close) break;
        const std::string text = Name.substr(open + 1, close - open - 1);
        Name.erase(open, close - open + 1);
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
TFrameList ValidFrames(const TFrameList& List, int32_t FrameCount, int32_t FrameWidth) {
    TFrameList valid;
    if (FrameCount <= 0 || FrameWidth <= 0) return valid;
    for (TFrameCut cut : List) {
        if (cut.First < 0 || cut.First >= FrameCount) continue;
        if (cut.Last >= FrameCount) cut.Last = FrameCount - 1;
        if (cut.Last < cut.First) cut.Last = cut.First;
        valid.push_back(cut);
    }
    return valid;
}

}  // namespace

void TImage::CutFrames(const TFrameList& List) {
    if (!Surface || FrameCount <= 0) return;
    const int32_t frameWidth = Surface->w / FrameCount;
    const TFrameList valid = ValidFrames(List, FrameCount, frameWidth);
    if (valid.empty()) return;
    int32_t total = 0;
    for (const TFrameCut& cut : valid) total += cut.Last - cut.First + 1;
    SDL_Surface* cutSurface = NewSurface(frameWidth * total, Surface->h);
    // Copy the pixels as they are: the colour key must not act while cutting.
    SDL_SetColorKey(Surface, 0, 0);
    int32_t next = 0;
    for (const TFrameCut& cut : valid) {
        const int32_t frames = cut.Last - cut.First + 1;
        SDL_Rect src = MakeRect(cut.First * frameWidth, 0, frames * frameWidth, Surface->h);
        SDL_Rect dst = MakeRect(next * frameWidth, 0, 0, 0);
        SDL_UpperBlit(Surface, &src, cutSurface, &dst);
        next += frames;
    }
    if (ColorKeyed) SetBlackKey(cutSurface);
    SDL_FreeSurface(Surface);
    Surface = cutSurface;
    FrameCount = total;
}

std::unique_ptr<TImage> TImage::LoadImage(const std::string& FileName) {
    auto log = [](const std::string& text) { LogDebug(text, CreateTag); };
    log("LoadImage(" + FileName + ")");
    auto image = std::make_unique<TImage>();
    std::string name = FileName;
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

std::unique_ptr<TImage> TImage::CreateTinted(TStream& Stream, int32_t R, int32_t G, int32_t B) {
    auto image = std::make_unique<TImage>();
    const int64_t saved = Stream.Position();
    Stream.SetPosition(0);
    uint16_t width = 0, height = 0;
    Stream.ReadU16(width);
    Stream.ReadU16(height);
    const int64_t count = int64_t(width) * height;
    if (Stream.Remaining() < count) {
        LogWarning("Grey picture is truncated! (" + IntToStr(width) + "x" + IntToStr(height) + ")",
                   "ImageUnit, TImage.CreateTinted");
        Stream.SetPosition(saved);
        return image;
    }
    std::vector<uint8_t> grey(static_cast<size_t>(count));
    if (count > 0) Stream.ReadBuffer(grey.data(), count);
    std::vector<uint8_t> pixels(static_cast<size_t>(count) * 3);
    for (size_t i = 0; i < grey.size(); ++i) {
        const int32_t v = grey[i];
        pixels[i * 3] = static_cast<uint8_t>(B * v / 255);
        pixels[i * 3 + 1] = static_cast<uint8_t>(G * v / 255);
        pixels[i * 3 + 2] = static_cast<uint8_t>(R * v / 255);
    }
    image->SetSurfaceFromPixels(pixels.data(), width, height);
    Stream.SetPosition(saved);
    return image;
}
