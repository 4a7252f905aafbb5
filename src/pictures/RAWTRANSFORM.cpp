/*
 * Implements the whole-picture transformations and the command-string drivers on top of them.
 * TransformRawImage maps one character to one transformation. MultiTransformEx applies a string of
 * such characters in order and logs each step. MultiTransform removes every D first. It then
 * either hands the rest to MultiTransformEx or, for an animated strip, cuts the strip into frames,
 * transforms each frame on its own and puts them back together. After that it doubles the result
 * once per D.
 */
#include "pictures/RAWTRANSFORM.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"

namespace {

const char* const TagMultiTransform = "RawPictureUnit, TRawPicture.MultiTransform";
const char* const TagMultiTransformEx = "RawPictureUnit, TRawPicture.MultiTransformEx";
const char* const TagTransform = "RAWTRANSFORM, TransformRawImage";

// Pictures with a zero size or no pixel block are treated as empty, and the transforms leave them
// alone.
bool HasPixels(const TRawPicture& p) { return p.Width > 0 && p.Height > 0 && p.Pixels; }

}  // namespace

void MirrorPicture(TRawPicture& p) {
    if (!HasPixels(p)) return;
    auto out = NewPixelBlock(p.Width, p.Height);
    for (int32_t y = 0; y < p.Height; ++y) {
        const uint8_t* src = p.PixelAt(0, y);
        // dst starts at the last pixel of the output row and walks left while src walks right;
        // with width 4, old x = 0 lands at x = 3.
        uint8_t* dst = out.get() + (static_cast<size_t>(y) * p.Width + p.Width - 1) * 3;
        for (int32_t x = 0; x < p.Width; ++x, src += 3, dst -= 3) std::memcpy(dst, src, 3);
    }
    p.SetPixels(p.Width, p.Height, std::move(out));
}

void FlipPicture(TRawPicture& p) {
    if (!HasPixels(p)) return;
    auto out = NewPixelBlock(p.Width, p.Height);
    const size_t rowBytes = static_cast<size_t>(p.Width) * 3;
    for (int32_t y = 0; y < p.Height; ++y)
        std::memcpy(out.get() + static_cast<size_t>(p.Height - 1 - y) * rowBytes, p.PixelAt(0, y), rowBytes);
    p.SetPixels(p.Width, p.Height, std::move(out));
}

void RotatePictureCW(TRawPicture& p) {
    // An empty picture still gets its two sizes swapped, so a 0 x 5 picture becomes 5 x 0 with no
    // pixels.
    if (!HasPixels(p)) {
        p.SetPixels(p.Height, p.Width, nullptr);
        return;
    }
    const int32_t w = p.Height, h = p.Width;  // new sizes
    auto out = NewPixelBlock(w, h);
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            std::memcpy(out.get() + (static_cast<size_t>(i) * w + j) * 3, p.PixelAt(i, p.Height - 1 - j), 3);
    p.SetPixels(w, h, std::move(out));
}

void RotatePictureCCW(TRawPicture& p) {
    if (!HasPixels(p)) {
        p.SetPixels(p.Height, p.Width, nullptr);
        return;
    }
    const int32_t w = p.Height, h = p.Width;
    auto out = NewPixelBlock(w, h);
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            std::memcpy(out.get() + (static_cast<size_t>(i) * w + j) * 3, p.PixelAt(p.Width - 1 - i, j), 3);
    p.SetPixels(w, h, std::move(out));
}

void InvertPicture(TRawPicture& p) {
    if (!HasPixels(p)) return;
    uint8_t* b = p.Pixels.get();
    // Each byte is inverted on its own, so blue, green and red are all inverted and no new block
    // is needed.
    for (size_t i = 0, n = p.PixelBytes(); i < n; ++i) b[i] = static_cast<uint8_t>(255 - b[i]);
}

bool DoublePicture(TRawPicture& p) {
    if (!HasPixels(p)) return true;
    // The doubled sizes are computed in 64 bits before the check; a 5000 x 5000 picture gives
    // 10000 x 10000 = 100,000,000 pixels, over 2^26, so it returns false and stays unchanged.
    const int64_t w = int64_t(p.Width) * 2, h = int64_t(p.Height) * 2;
    if (w * h > MaxPicturePixels) return false;
    auto out = NewPixelBlock(static_cast<int32_t>(w), static_cast<int32_t>(h));
    for (int32_t y = 0; y < p.Height; ++y) {
        // Source row y fills output row 2y, with each pixel written twice side by side.
        uint8_t* row = out.get() + static_cast<size_t>(y) * 2 * w * 3;
        const uint8_t* src = p.PixelAt(0, y);
        uint8_t* dst = row;
        for (int32_t x = 0; x < p.Width; ++x, src += 3, dst += 6) {
            std::memcpy(dst, src, 3);
            std::memcpy(dst + 3, src, 3);
        }
        // Output row 2y + 1 is a copy of the finished row 2y.
        std::memcpy(row + w * 3, row, static_cast<size_t>(w) * 3);
    }
    p.SetPixels(static_cast<int32_t>(w), static_cast<int32_t>(h), std::move(out));
    return true;
}

bool TransformRawImage(TRawPicture& p, char command) {
    switch (command) {
    case 'H': MirrorPicture(p); return true;
    case 'V': FlipPicture(p); return true;
    case 'R': RotatePictureCW(p); return true;
    case 'r': RotatePictureCCW(p); return true;
    case 'I': InvertPicture(p); return true;
    default:
        LogWarning(std::string("Unknown transformation command (") + command + ')', TagTransform);
        return false;
    }
}

void TRawPicture::MultiTransformEx(const std::string& commands) {
    // The command count is formatted once; each step logs as "[i/n] c" before it runs.
    const std::string length = IntToStr(static_cast<int64_t>(commands.size()));
    for (size_t i = 0; i < commands.size(); ++i) {
        std::string line = "[";
        line += IntToStr(static_cast<int64_t>(i + 1));
        line += '/';
        line += length;
        line += "] ";
        line += commands[i];
        LogDebug(line, TagMultiTransformEx);
        // The result is ignored: an unknown character, 'D' included, only logs its warning, and
        // the later commands still run.
        TransformRawImage(*this, commands[i]);
    }
    LogDebug("Finished.", TagMultiTransformEx);
}

void TRawPicture::MultiTransform(const std::string& commands) {
    // A string that TrimBlanks reduces to nothing changes nothing, and the D count is not taken.
    if (TrimBlanks(commands).empty()) {
        LogDebug("No transformation needed.", TagMultiTransform);
        return;
    }
    LogDebug("Starting...", TagMultiTransform);
    LogDebug("Transformation string: " + commands, TagMultiTransform);
    std::string rest;
    int32_t doubles = 0;
    // Every D is counted wherever it stands and applied after all other commands, so "DH" mirrors
    // first and then doubles; all other characters keep their order in rest.
    for (char c : commands) {
        if (c == 'D') ++doubles;
        else rest += c;
    }
    LogDebug("Size: " + IntToStr(Width) + "x" + IntToStr(Height), TagMultiTransform);

    // Frame count is byte 0 plus the low nibble of byte 1 times 256; bytes 44 and 0x91 give 1 *
    // 256 + 44 = 300 frames. Only animation info kinds have frames.
    const int32_t frames = (InfoKind == InfoShortAnimation || InfoKind == InfoLongAnimation)
                               ? GetInfoByte(0) + (GetInfoByte(1) & 0x0F) * 256
                               : 0;
    // Without frames (or frames narrower than a pixel) the strip is treated
    // as one picture.
    if (frames > 0 && Width / frames > 0) {
        LogDebug("Animated.", TagMultiTransform);
        LogDebug("Framecount: " + IntToStr(frames), TagMultiTransform);
        // Integer division: a 100-pixel strip of 3 frames gives 33-pixel frames, and column 99 is
        // never copied.
        const int32_t frameWidth = Width / frames;
        LogDebug("Framewidth: " + IntToStr(frameWidth), TagMultiTransform);
        // Frames come back as one size; a rotation of frames that are not
        // square gives a strip of the rotated size.
        std::vector<TRawPicture> done;
        done.reserve(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i) {
            LogDebug("Processing frame " + IntToStr(i + 1) + ".", TagMultiTransform);
            LogDebug("->Single", TagMultiTransform);
            // Each frame is copied out column range by row into its own picture.
            TRawPicture work(frameWidth, Height);
            if (work.Pixels)
                for (int32_t y = 0; y < Height; ++y)
                    std::memcpy(work.PixelAt(0, y), PixelAt(i * frameWidth, y), static_cast<size_t>(frameWidth) * 3);
            LogDebug("Transforming", TagMultiTransform);
            // The frame picture has InfoKind InfoNone and rest holds no D, so this call takes the
            // not-animated branch and never doubles.
            work.MultiTransform(rest);
            LogDebug("Single->", TagMultiTransform);
            done.push_back(std::move(work));
        }
        // Every frame started at the same size and got the same commands, so the first frame's
        // size stands for all of them.
        const int32_t fw = done.front().Width, fh = done.front().Height;
        // Frames of unchanged size go back in place, leaving any leftover columns as they were.
        // Otherwise a new strip is built; three 32 x 16 frames rotated become 16 x 32 each, giving
        // a 48 x 32 strip.
        if (fw == frameWidth && fh == Height) {
            for (int32_t i = 0; i < frames; ++i)
                if (done[i].Pixels)
                    for (int32_t y = 0; y < Height; ++y)
                        std::memcpy(PixelAt(i * frameWidth, y), done[i].PixelAt(0, y), static_cast<size_t>(frameWidth) * 3);
        } else {
            const int32_t newWidth = fw * frames;
            auto out = NewPixelBlock(newWidth, fh);
            // out is null when the new size has no pixels; SetPixels then installs the empty block
            // with those sizes.
            if (out)
                for (int32_t i = 0; i < frames; ++i)
                    for (int32_t y = 0; y < fh; ++y)
                        std::memcpy(out.get() + (static_cast<size_t>(y) * newWidth + static_cast<size_t>(i) * fw) * 3,
                                    done[i].PixelAt(0, y), static_cast<size_t>(fw) * 3);
            SetPixels(newWidth, fh, std::move(out));
        }
    } else {
        LogDebug("Not animated.", TagMultiTransform);
        MultiTransformEx(rest);
    }
    // Doubling stops at the first refusal, so "DDD" on a large picture may double only once or
    // twice.
    for (int32_t i = 0; i < doubles; ++i)
        if (!DoublePicture(*this)) {
            LogWarning("Picture too large to double.", TagMultiTransform);
            break;
        }
}
