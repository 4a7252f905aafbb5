/*
 * Implements TImage, a surface of packed 32-bit pixels kept row by row in one vector of W x H
 * entries, together with loading, blitting and greyscale snapshot helpers. Loading runs in this
 * order: LoadImage strips frame picks and a ':' transform from the name, reads a TRawPicture,
 * converts its BGR bytes with SetPixelsFromBGR, takes frame data in ReadAnimationData, and keeps
 * the picked frames in CutFrames. DrawPart clips against the source and then the destination, and
 * picks a per-row loop by the source's mode. Made records that pixels exist; drawing, filling and
 * saving do nothing without it.
 */
#include "graphics/ImageUnit.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "pictures/BMPWriterUnit.h"
#include "pictures/RawPictureUnit.h"

TImage* ImageTarget = nullptr;

namespace {

const char* const CreateTag = "ImageUnit, TImage.Create";

// Cuts the rectangle to an image of width x height. False when nothing of
// it lies on the image (also for an empty or inverted rectangle).
bool ClipToImage(int64_t& x, int64_t& y, int64_t& w, int64_t& h, int32_t width, int32_t height) {
    if (w <= 0 || h <= 0) return false;
    // The far edges are taken before the near edges are clamped, so a negative start shortens the
    // rectangle. For example, x=-5, w=20 and width 100 give x1=15, x=0 and w=15.
    const int64_t x1 = std::min<int64_t>(x + w, width), y1 = std::min<int64_t>(y + h, height);
    x = std::max<int64_t>(x, 0);
    y = std::max<int64_t>(y, 0);
    w = x1 - x;
    h = y1 - y;
    return w > 0 && h > 0;
}

// One channel of source s over destination d at alpha a, rounded down
// (surface alpha) or with 255 added before the shift (per-pixel alpha and
// keyed surface alpha).
inline uint32_t BlendDown(uint32_t s, uint32_t d, uint32_t a) {
    // The arithmetic shift rounds negative differences down. For example, s=0, d=255 and a=128
    // give 255 + (-32640 >> 8) = 127.
    return static_cast<uint32_t>(int32_t(d) + ((int32_t(s) - int32_t(d)) * int32_t(a) >> 8));
}
inline uint32_t BlendUp(uint32_t s, uint32_t d, uint32_t a) {
    // Adding 255 lets full alpha reach the source exactly: s=255, d=0, a=255 gives 255, where
    // BlendDown would give 254.
    return static_cast<uint32_t>(int32_t(d) + (((int32_t(s) - int32_t(d)) * int32_t(a) + 255) >> 8));
}

// The three colour channels of s over d at alpha a; d's alpha byte is kept.
template <uint32_t (*Blend)(uint32_t, uint32_t, uint32_t)>
inline uint32_t BlendRGB(uint32_t s, uint32_t d, uint32_t a) {
    return (d & PixelAlphaMask) | (Blend((s >> 16) & 0xFF, (d >> 16) & 0xFF, a) << 16) |
           (Blend((s >> 8) & 0xFF, (d >> 8) & 0xFF, a) << 8) | Blend(s & 0xFF, d & 0xFF, a);
}

// Runs op(source row, destination row) over the h rows of a blit.
template <typename Op>
void ForRows(const uint32_t* src, size_t srcStride, uint32_t* dst, size_t dstStride, int64_t h, Op op) {
    // Both strides count pixels, not bytes, because the row pointers are uint32_t.
    for (int64_t row = 0; row < h; ++row, src += srcStride, dst += dstStride) op(src, dst);
}

void ImageUnitInit() {}

}  // namespace

// Writes the layout that CreateTinted reads: width and height as 16-bit values, then one grey byte
// per pixel, row by row. An image without pixels gives an empty stream.
std::unique_ptr<TMemoryStream> GreySnapshot(TImage* image) {
    auto out = std::make_unique<TMemoryStream>();
    if (!image || !image->HasPixels()) return out;
    out->WriteU16(static_cast<uint16_t>(image->Width()));
    out->WriteU16(static_cast<uint16_t>(image->Height()));
    std::vector<uint8_t> row(static_cast<size_t>(image->Width()));
    for (int32_t y = 0; y < image->Height(); ++y) {
        const uint32_t* pixels = image->Row(y);
        for (size_t x = 0; x < row.size(); ++x) {
            const uint32_t p = pixels[x];
            // Weights of 30, 59 and 11 percent. For example, white gives 25500 / 100 = 255.
            row[x] = static_cast<uint8_t>((PixelRed(p) * 30 + PixelGreen(p) * 59 + PixelBlue(p) * 11) / 100);
        }
        out->WriteBuffer(row.data(), static_cast<int64_t>(row.size()));
    }
    return out;
}

const TUnitInfo ImageUnitInfo = {"ImageUnit", "1.1.0", ImageUnitInit, nullptr};

TImage::TImage() = default;

TImage::TImage(int32_t width, int32_t height) { Allocate(width, height); }

TImage::~TImage() = default;

void TImage::Allocate(int32_t width, int32_t height) {
    // The size limits are checked first, and the product is taken in 64 bits so it cannot
    // overflow. A failed limit and a failed allocation are both logged and thrown as
    // ESurfaceError.
    bool ok = width >= 0 && height >= 0 && width <= MaxSurfaceSize && height <= MaxSurfaceSize &&
              int64_t(width) * height <= MaxSurfacePixels;
    if (ok) {
        try {
            Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        std::string text = "Cannot create surface (" + IntToStr(width) + "x" + IntToStr(height) + ")";
        LogError(text, CreateTag);
        throw ESurfaceError(text);
    }
    // Size and Made are set only after the buffer exists, so a throw leaves them as they were.
    W = width;
    H = height;
    Made = true;
}

std::unique_ptr<TImage> TImage::CreateAlpha32(int32_t width, int32_t height) {
    auto image = std::make_unique<TImage>(width, height);
    // The new pixels are all 0, which has alpha byte 0. DrawPart skips such pixels, so a fresh
    // alpha image draws as nothing.
    image->PerPixelAlpha = true;
    return image;
}

uint32_t TImage::MapRGB(uint8_t r, uint8_t g, uint8_t b) const {
    // On an alpha image, MapRGB sets the alpha byte, so fills and plotted pixels are opaque.
    return PixelRGB(r, g, b) | (PerPixelAlpha ? PixelAlphaMask : 0);
}

void TImage::SetColorKey(uint32_t color) {
    Keyed = true;
    Key = color;
}

void TImage::ClearColorKey() {
    Keyed = false;
    Key = 0;
}

void TImage::SetAlpha(uint8_t alpha) { Alpha = alpha; }

bool TImage::SaveBMP(const std::string& fileName, int32_t scale) const {
    // Only scale 1 or 2 is accepted. An empty image or one without pixels writes nothing.
    if (!Made || W == 0 || H == 0 || scale < 1 || scale > 2) return false;
    TRawPicture picture;
    if (!picture.Allocate(W * scale, H * scale)) return false;
    for (int32_t y = 0; y < picture.Height; ++y) {
        // Dividing by scale repeats each source row and pixel. At scale 2, output row 5 reads
        // source row 2.
        const uint32_t* pixels = Row(y / scale);
        uint8_t* out = picture.PixelAt(0, y);
        for (int32_t x = 0; x < picture.Width; ++x, out += 3) {
            const uint32_t p = pixels[x / scale];
            // The output bytes go in blue, green, red order.
            out[0] = PixelBlue(p);
            out[1] = PixelGreen(p);
            out[2] = PixelRed(p);
        }
    }
    return WriteBMPFile(fileName, picture);
}

void TImage::Draw(int32_t x, int32_t y, const TImage& source) {
    DrawPart(x, y, 0, 0, source.W, source.H, source);
}

void TImage::DrawPart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH,
                      const TImage& source) {
    // Either image without pixels means there is nothing to copy.
    if (!Made || !source.Made) return;
    // Cut the source rectangle to the source, moving the destination along.
    int64_t sx = srcX, sy = srcY, w = srcW, h = srcH;
    if (!ClipToImage(sx, sy, w, h, source.W, source.H)) return;
    // The destination moves by as much as the source start was clipped. For example, srcX=-4 and
    // x=10 give sx 0 and dx 14.
    int64_t dx = int64_t(x) + (sx - srcX), dy = int64_t(y) + (sy - srcY);
    // Then cut the destination rectangle to this image, moving the source along.
    int64_t cx = dx, cy = dy, cw = w, ch = h;
    if (!ClipToImage(cx, cy, cw, ch, W, H)) return;
    // The source then moves by as much as the destination start was clipped, so both rectangles
    // stay the same size.
    sx += cx - dx;
    sy += cy - dy;
    const uint32_t* src = source.Row(static_cast<int32_t>(sy)) + sx;
    uint32_t* dst = Row(static_cast<int32_t>(cy)) + cx;
    const size_t srcStride = static_cast<size_t>(source.W), dstStride = static_cast<size_t>(W);
    const size_t n = static_cast<size_t>(cw);
    // A per-pixel alpha source ignores the surface Alpha and the key. Each pixel's top byte is its
    // alpha, a zero byte is skipped, and the destination keeps its own alpha byte.
    if (source.PerPixelAlpha) {
        ForRows(src, srcStride, dst, dstStride, ch, [n](const uint32_t* s, uint32_t* d) {
            for (size_t i = 0; i < n; ++i)
                if (const uint32_t a = s[i] >> 24) d[i] = BlendRGB<BlendUp>(s[i], d[i], a);
        });
        return;
    }
    // Opaque pixels drawn on an image with per-pixel alpha become opaque.
    const uint32_t opaque = PerPixelAlpha ? PixelAlphaMask : 0;
    const uint32_t alpha = source.Alpha;
    if (source.Keyed) {
        const uint32_t key = source.Key;
        // Pixels are compared with the key as whole 32-bit values, alpha byte included.
        if (alpha == 255) {
            ForRows(src, srcStride, dst, dstStride, ch, [n, key, opaque](const uint32_t* s, uint32_t* d) {
                for (size_t i = 0; i < n; ++i)
                    if (s[i] != key) d[i] = s[i] | opaque;
            });
        } else {
            // Keyed drawing with surface alpha rounds up and keeps the destination's alpha byte
            // instead of forcing it opaque.
            ForRows(src, srcStride, dst, dstStride, ch, [n, key, alpha](const uint32_t* s, uint32_t* d) {
                for (size_t i = 0; i < n; ++i)
                    if (s[i] != key) d[i] = BlendRGB<BlendUp>(s[i], d[i], alpha);
            });
        }
    } else if (alpha == 255) {
        // A straight copy. On an alpha destination each pixel gets its alpha byte set.
        ForRows(src, srcStride, dst, dstStride, ch, [n, opaque](const uint32_t* s, uint32_t* d) {
            if (opaque == 0) std::memmove(d, s, n * sizeof(uint32_t));  // the same image may be drawn on itself
            else
                for (size_t i = 0; i < n; ++i) d[i] = s[i] | opaque;
        });
    } else {
        // Surface alpha without a key rounds down, and the destination's alpha byte is kept.
        ForRows(src, srcStride, dst, dstStride, ch, [n, alpha](const uint32_t* s, uint32_t* d) {
            for (size_t i = 0; i < n; ++i) d[i] = BlendRGB<BlendDown>(s[i], d[i], alpha);
        });
    }
}

void TImage::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
    // The casts keep only the low 8 bits, so 256 becomes 0.
    FillRectRaw(x, y, w, h, MapRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)));
}

void TImage::FillRectRaw(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t color) {
    if (!Made) return;
    int64_t x = left, y = top, w = width, h = height;
    if (!ClipToImage(x, y, w, h, W, H)) return;
    color &= StoredMask();
    for (int64_t row = y; row < y + h; ++row) {
        uint32_t* d = Row(static_cast<int32_t>(row)) + x;
        std::fill(d, d + w, color);
    }
}

void TImage::HLine(int32_t x, int32_t y, int32_t length, int32_t r, int32_t g, int32_t b) {
    FillRect(x, y, length, 1, r, g, b);
}

void TImage::VLine(int32_t x, int32_t y, int32_t length, int32_t r, int32_t g, int32_t b) {
    FillRect(x, y, 1, length, r, g, b);
}

void TImage::HLineRaw(int32_t x, int32_t y, int32_t length, uint32_t color) { FillRectRaw(x, y, length, 1, color); }

void TImage::VLineRaw(int32_t x, int32_t y, int32_t length, uint32_t color) { FillRectRaw(x, y, 1, length, color); }

void TImage::PutPixelRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    PutPixel(x, y, MapRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)));
}

void TImage::SetPixelsFromBGR(const uint8_t* pixels, int32_t width, int32_t height) {
    // The buffer is built through a temporary image, so Allocate's limits and exception apply. If
    // it throws, this image is left unchanged.
    TImage made(width, height);
    Pixels.swap(made.Pixels);
    W = width;
    H = height;
    Made = true;
    PerPixelAlpha = false;
    // Without source bytes, the image keeps its zero-filled pixels.
    if (!pixels) return;
    for (uint32_t& p : Pixels) {
        // The source is tightly packed, 3 bytes per pixel with no row padding, in B, G, R order.
        p = PixelRGB(pixels[2], pixels[1], pixels[0]);
        pixels += 3;
    }
}

void TImage::ReadAnimationData(const TRawPicture& picture) {
    // A short animation has no delay or pause, while a long one reads both from the info bytes.
    // Any other kind leaves every animation field unchanged.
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
    // The key is set only when pixels exist.
    if (ColorKeyed && Made) SetColorKey(0);
    // A frame count of 0 turns animation off, and SetPicture and CutFrames then treat the image as
    // a single frame.
    if (FrameCount == 0) Animated = false;
}

std::unique_ptr<TImage> TImage::CreateFromRawPicture(const TRawPicture& picture) {
    auto image = std::make_unique<TImage>();
    LogDebug(IntToStr(picture.Width) + ", " + IntToStr(picture.Height) + ", " + IntToStr(picture.InfoKind),
             "ImageUnit, TImage.CreateFromRawPicture");
    image->SetPixelsFromBGR(picture.Pixels.get(), picture.Width, picture.Height);
    image->ReadAnimationData(picture);
    return image;
}

// Removes every bracket pair from name and returns the picks in order. For example,
// "walk.bmp[2..4][7]" leaves "walk.bmp" and gives {2,4} and {7,7}. "[3..]" gives {3,3}, while
// "[..5]" and "[x]" are removed but dropped.
TFrameList TImage::ParseFrameSelection(std::string& name) {
    TFrameList list;
    for (;;) {
        const size_t open = name.find('[');
        const size_t close = name.find(']');
        // The search always uses the first '[' and the first ']', so a ']' before any '[' ends
        // parsing and leaves the rest of the name unchanged.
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
        // -1 marks a failed number, so "[-1]" is dropped as well.
        if (cut.First == -1) continue;
        // A reversed range such as "[5..2]" becomes the single frame 5.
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
    // With no frames, or frames of zero width, no pick can be valid.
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
    if (!Made || FrameCount <= 0) return;
    // The remainder columns are dropped. For example, W=100 with 3 frames gives width 33, and the
    // last column is lost.
    const int32_t frameWidth = W / FrameCount;
    const TFrameList valid = ValidFrames(list, FrameCount, frameWidth);
    if (valid.empty()) return;
    int32_t total = 0;
    // Picks are counted as given, so "[1][1]" copies frame 1 twice and the new strip has two
    // frames.
    for (const TFrameCut& cut : valid) total += cut.Last - cut.First + 1;
    TImage cut(frameWidth * total, H);
    const size_t frameValues = static_cast<size_t>(frameWidth);
    for (int32_t y = 0; y < H; ++y) {
        uint32_t* out = cut.Row(y);
        for (const TFrameCut& range : valid) {
            // Frames lie side by side within each row, so frame f starts at column f times
            // frameWidth.
            const uint32_t* in = Row(y) + static_cast<size_t>(range.First) * frameValues;
            out = std::copy(in, in + static_cast<size_t>(range.Last - range.First + 1) * frameValues, out);
        }
    }
    // The new buffer is swapped in, the height stays the same, and W becomes frameWidth times
    // total.
    Pixels.swap(cut.Pixels);
    W = cut.W;
    FrameCount = total;
    // The cut image is keyed only as its picture says, and opaque again.
    if (ColorKeyed) SetColorKey(0);
    else ClearColorKey();
    Alpha = 255;
}

std::unique_ptr<TImage> TImage::LoadImage(const std::string& fileName) {
    auto log = [](const std::string& text) { LogDebug(text, CreateTag); };
    log("LoadImage(" + fileName + ")");
    auto image = std::make_unique<TImage>();
    std::string name = fileName;
    const TFrameList frames = ParseFrameSelection(name);
    std::string transform;
    const size_t colon = name.find(':');
    // Only the first colon is checked. At index 0 or 1 it stays in the name, and no transform is
    // taken even when a later colon follows.
    if (colon != std::string::npos && colon >= 2) {
        transform = name.substr(colon + 1);
        name.erase(colon);
    }
    log("Before loading...");
    auto picture = std::make_unique<TRawPicture>();
    picture->ReadFile(name);
    log("After loading...");
    // Width 0 marks a failed read. The returned image has no pixels, so drawing and saving skip
    // it.
    if (picture->Width == 0) {
        log("Loading failed.");
        return image;
    }
    log("Load ok. (" + IntToStr(picture->Width) + "x" + IntToStr(picture->Height) + ")");
    if (!transform.empty()) {
        picture->MultiTransform(transform);
        log("After transforming rawpicture.");
    }
    image->SetPixelsFromBGR(picture->Pixels.get(), picture->Width, picture->Height);
    image->ReadAnimationData(*picture);
    // The raw picture is freed before any frame cutting, so only one copy of the pixels is held.
    picture.reset();
    log("After converting to image...");
    // A frame count of 0 would divide by zero.
    const int32_t frameWidth = image->FrameCount > 0 ? image->W / image->FrameCount : 0;
    // Frames are cut only when at least one pick names an existing frame. Picks on a still image
    // are ignored.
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
    // Reads from the stream's start whatever its position, and restores the position on both
    // return paths.
    const int64_t saved = stream.Position();
    stream.SetPosition(0);
    uint16_t width = 0, height = 0;
    stream.ReadU16(width);
    stream.ReadU16(height);
    const int64_t count = int64_t(width) * height;
    // One byte per pixel must remain. A truncated stream gives an image without pixels.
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
        // Each channel scales the grey value by its tint. For example, v=128 with r=255 gives red
        // 128, and a tint of 0 gives 0.
        pixels[i * 3] = static_cast<uint8_t>(b * v / 255);
        pixels[i * 3 + 1] = static_cast<uint8_t>(g * v / 255);
        pixels[i * 3 + 2] = static_cast<uint8_t>(r * v / 255);
    }
    // A width or height of 0 still makes an image with pixels, of zero size.
    image->SetPixelsFromBGR(pixels.data(), width, height);
    stream.SetPosition(saved);
    return image;
}
