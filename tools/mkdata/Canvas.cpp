/*
 * A small RGB drawing surface for sprite art. Pixels are stored row by row in Pixels, and every
 * write goes through Put, which silently drops coordinates outside the canvas. Shapes are
 * rasterised by FillShape testing each pixel centre; FillCircle, Ball and FillPolygon only supply
 * its two callbacks. Mix, Scale and Lit build colours clamped to 0..255, and Scale never yields
 * pure black, since black marks transparency. Whole-canvas transforms return new canvases, and
 * CopyTo and JoinFrames write the result into a TRawPicture as blue, green, red bytes.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "pictures/RawPictureUnit.h"

namespace {
// Rounds to the nearest integer after clamping, so 255.6 gives 255 and -3 gives 0.
uint8_t Clamp(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }
}  // namespace

TRGB Mix(TRGB a, TRGB b, double t) {
    // A t outside 0..1 extrapolates past a or b, and the clamp keeps the result in range.
    return {Clamp(a.R + (b.R - a.R) * t), Clamp(a.G + (b.G - a.G) * t), Clamp(a.B + (b.B - a.B) * t)};
}

TRGB Scale(TRGB c, double f) {
    TRGB r{Clamp(c.R * f), Clamp(c.G * f), Clamp(c.B * f)};
    // Darkening a very dark colour can reach (0, 0, 0), for example {2, 2, 2} scaled by 0.1; that
    // would read as transparent, so it becomes Outline instead.
    if (r == Transparent) r = Outline;
    return r;
}

// Positive light blends towards white, at most 80% at light 1. Negative light scales brightness
// down to 25% at -1; light -0.4 gives factor 0.7.
TRGB Lit(TRGB c, double light) {
    if (light >= 0) return Mix(c, TRGB{255, 255, 255}, std::min(light, 1.0) * 0.8);
    return Scale(c, 1.0 + std::max(light, -1.0) * 0.75);
}

TCanvas::TCanvas(int width, int height, TRGB fill) : W(width), H(height), Pixels(width * height, fill) {}

TRGB TCanvas::Get(int x, int y) const {
    // Outside reads count as transparent, so AddOutline treats the border as empty space.
    if (x < 0 || y < 0 || x >= W || y >= H) return Transparent;
    return Pixels[y * W + x];
}

void TCanvas::Put(int x, int y, TRGB c) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    Pixels[y * W + x] = c;
}

void TCanvas::Blend(int x, int y, TRGB c, double alpha) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    TRGB m = Mix(Pixels[y * W + x], c, std::clamp(alpha, 0.0, 1.0));
    Pixels[y * W + x] = m;
}

// Clipping comes from Put; a zero or negative w or h draws nothing.
void TCanvas::FillRect(int x, int y, int w, int h, TRGB c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Put(i, j, c);
}

void TCanvas::FillShape(const std::function<bool(double, double)>& inside,
                        const std::function<TRGB(double, double)>& shade) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Sampling at the pixel centre makes a circle of radius r centred on a pixel corner
            // cover whole pixels symmetrically.
            double px = x + 0.5, py = y + 0.5;
            if (inside(px, py)) Put(x, y, shade(px, py));
        }
}

void TCanvas::FillCircle(double cx, double cy, double r, TRGB c) {
    FillShape([&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
              [&](double, double) { return c; });
}

void TCanvas::Ball(double cx, double cy, double r, TRGB c) {
    FillShape([&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
              [&](double x, double y) {
                  double dx = (x - cx) / r, dy = (y - cy) / r;
                  // With dx and dy normalised to the radius, hl is positive near (-0.4, -0.45).
                  // Outside that spot the light falls with the distance from the centre; at the
                  // rim (rim = 1) it is -0.48.
                  double hl = 1.0 - std::hypot(dx + 0.4, dy + 0.45) * 1.1;  // highlight upper left
                  double rim = std::hypot(dx, dy);
                  double light = hl > 0 ? hl * 0.9 : -(rim - 0.2) * 0.6;
                  return Lit(c, light);
              });
}

void TCanvas::FillPolygon(const std::vector<std::pair<double, double>>& p, TRGB c) {
    FillShape(
        [&](double x, double y) {
            bool in = false;
            // Even-odd ray casting, with j starting at the last vertex so the closing edge is
            // tested. A horizontal edge fails the first test, so its division never runs, and an
            // empty list skips the loop.
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                if ((p[i].second > y) != (p[j].second > y) &&
                    x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
                    in = !in;
            }
            return in;
        },
        [&](double, double) { return c; });
}

void TCanvas::Line(double x0, double y0, double x1, double y1, TRGB c) {
    // The longest axis span, rounded up, plus one. For (16, 6) to (18, 3) the span is 3, so steps
    // is 4 and five points are placed at t = 0, 0.25, ..., 1.
    int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        Put(static_cast<int>(std::floor(x0 + (x1 - x0) * t)), static_cast<int>(std::floor(y0 + (y1 - y0) * t)), c);
    }
}

void TCanvas::AddOutline(TRGB c) {
    // Writes go to a copy, so freshly placed outline pixels are not seen as filled and the outline
    // stays one pixel thick.
    std::vector<TRGB> out = Pixels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!(Get(x, y) == Transparent)) continue;
            // Only the four direct neighbours count, so a pixel touching the shape only diagonally
            // stays transparent.
            bool edge = !(Get(x - 1, y) == Transparent) || !(Get(x + 1, y) == Transparent) ||
                        !(Get(x, y - 1) == Transparent) || !(Get(x, y + 1) == Transparent);
            if (edge) out[y * W + x] = c;
        }
    Pixels = out;
}

void TCanvas::Stamp(const TCanvas& other, int x, int y) {
    for (int j = 0; j < other.H; ++j)
        for (int i = 0; i < other.W; ++i) {
            TRGB c = other.Get(i, j);
            if (!(c == Transparent)) Put(x + i, y + j, c);
        }
}

TCanvas TCanvas::Rotated(int quarterTurns) const {
    TCanvas r = *this;
    // Normalises the count into 0..3, so -1 becomes 3 clockwise turns.
    for (int t = 0; t < ((quarterTurns % 4) + 4) % 4; ++t) {
        TCanvas n(r.H, r.W);
        for (int y = 0; y < r.H; ++y)
            for (int x = 0; x < r.W; ++x) n.Put(r.H - 1 - y, x, r.Get(x, y));
        r = n;
    }
    return r;
}

TCanvas TCanvas::MirroredX() const {
    TCanvas m(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) m.Put(W - 1 - x, y, Get(x, y));
    return m;
}

void TCanvas::CopyTo(TRawPicture& picture, int x0, int y0) const {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int px = x0 + x, py = y0 + y;
            // Parts of the canvas outside the picture are skipped.
            if (px < 0 || py < 0 || px >= picture.Width || py >= picture.Height) continue;
            uint8_t* p = picture.PixelAt(px, py);
            TRGB c = Get(x, y);
            p[0] = c.B, p[1] = c.G, p[2] = c.R;
        }
}

void JoinFrames(const std::vector<TCanvas>& frames, bool vertical, TRawPicture& picture) {
    // The frame size comes from the first frame. An empty list allocates a zero-sized picture.
    // Eight 32 x 32 frames stacked vertically give 32 x 256.
    int fw = frames.empty() ? 0 : frames[0].Width(), fh = frames.empty() ? 0 : frames[0].Height();
    int n = static_cast<int>(frames.size());
    picture.Allocate(vertical ? fw : fw * n, vertical ? fh * n : fh);
    for (int i = 0; i < n; ++i) frames[i].CopyTo(picture, vertical ? 0 : i * fw, vertical ? i * fh : 0);
}
