/*
 * Paints the three logos onto canvases from text masks that the TTextRaster supplies. GlowText
 * lays a violet glow and then a gold-to-ember gradient over a mask, and Sprinkle scatters dim
 * stars into the empty sky. Each painter sets the raster's pixel size before asking for text,
 * because masks are drawn at whatever size was set last.
 */
#include "Logos.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "TextRaster.h"

namespace {

// Draws a text mask with a vertical gold-to-ember gradient and a violet
// glow around it, its top-left corner at (x, y).
void GlowText(TCanvas& c, const TGreyMask& m, int x, int y, int glow) {
    // The loop covers the mask grown by glow on every side. Each pixel takes the strongest mask
    // value within a disc of radius glow, so a glow of 3 reaches three pixels past the letters.
    for (int j = -glow; j < m.Height + glow; ++j)
        for (int i = -glow; i < m.Width + glow; ++i) {
            int best = 0;
            for (int dy = -glow; dy <= glow; ++dy)
                for (int dx = -glow; dx <= glow; ++dx) {
                    if (dx * dx + dy * dy > glow * glow) continue;
                    best = std::max(best, static_cast<int>(m.At(i + dx, j + dy)));
                }
            if (best > 0) c.Blend(x + i, y + j, {70, 44, 140}, best / 255.0 * 0.9);
        }
    for (int j = 0; j < m.Height; ++j) {
        // t runs from 0 on the top row to 1 on the bottom row. max(1, …) stops a one-row mask from
        // dividing by zero.
        double t = static_cast<double>(j) / std::max(1, m.Height - 1);
        TRGB shade = t < 0.5 ? Mix({255, 244, 190}, {250, 190, 70}, t * 2) : Mix({250, 190, 70}, {214, 92, 34}, (t - 0.5) * 2);
        for (int i = 0; i < m.Width; ++i) {
            uint8_t a = m.At(i, j);
            if (a > 0) c.Blend(x + i, y + j, shade, a / 255.0);
        }
    }
}

void Sprinkle(TCanvas& c, int count, int seed) {
    uint32_t s = static_cast<uint32_t>(seed);
    // Bits 8 to 23 of the linear congruential state give 0 to 65535. The fixed seeds give the same
    // stars on every build.
    auto next = [&]() { s = s * 1103515245u + 12345u; return (s >> 8) & 0xFFFF; };
    for (int i = 0; i < count; ++i) {
        int x = static_cast<int>(next() % c.Width()), y = static_cast<int>(next() % c.Height());
        int v = 70 + static_cast<int>(next() % 120);
        // Only transparent pixels are set, so a repeated position keeps its first star. v is 70 to
        // 189, and blue is v + 40, capped at 255.
        if (c.Get(x, y) == Transparent) c.Put(x, y, {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(std::min(255, v + 40))});
    }
}

}  // namespace

TCanvas PaintLogoBig(TTextRaster& display) {
    TCanvas c(640, 100);
    Sprinkle(c, 90, 7);
    display.SetPixelSize(104);
    TGreyMask m = display.Text("QUILLMOOR", 6);
    GlowText(c, m, (640 - m.Width) / 2, (100 - m.Height) / 2, 3);
    // A quill stroke under the name.
    int y = (100 + m.Height) / 2 + 5;
    for (int x = (640 - m.Width) / 2; x < (640 + m.Width) / 2; ++x) {
        double t = static_cast<double>(x - (640 - m.Width) / 2) / m.Width;
        // 1 - |t - 0.5| * 2 is 1 in the middle and 0 at the ends, so the stroke is gold at its
        // centre and violet at its tips.
        if (y < 100) c.Put(x, y, Mix({120, 90, 200}, {250, 190, 70}, 1 - std::fabs(t - 0.5) * 2));
    }
    return c;
}

TCanvas PaintLogoSmall(TTextRaster& display) {
    TCanvas c(160, 108);
    Sprinkle(c, 30, 11);
    display.SetPixelSize(50);
    TGreyMask quill = display.Text("QUILL", 3), moor = display.Text("MOOR", 3);
    GlowText(c, quill, (160 - quill.Width) / 2, 10, 2);
    GlowText(c, moor, (160 - moor.Width) / 2, 58, 2);
    return c;
}

TCanvas PaintMakerLogo(TTextRaster& text) {
    TCanvas c(320, 48);
    // A ring with the maker's initials, then the name.
    c.FillShape([](double x, double y) { double r = std::hypot(x - 24, y - 24); return r > 15 && r < 19; },
                [](double, double y) { return Mix({90, 120, 200}, {40, 60, 120}, (y - 5) / 38); });
    text.SetPixelSize(16);
    TGreyMask qv = text.Text("QV", 0);
    for (int j = 0; j < qv.Height; ++j)
        for (int i = 0; i < qv.Width; ++i)
            if (qv.At(i, j)) c.Blend(24 - qv.Width / 2 + i, 24 - qv.Height / 2 + j, {200, 210, 240}, qv.At(i, j) / 255.0);
    text.SetPixelSize(20);
    TGreyMask name = text.Text("QV SOFTWORKS", 2);
    for (int j = 0; j < name.Height; ++j)
        for (int i = 0; i < name.Width; ++i)
            if (name.At(i, j)) c.Blend(52 + i, 24 - name.Height / 2 + j, {150, 162, 196}, name.At(i, j) / 255.0);
    return c;
}
