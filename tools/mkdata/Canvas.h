#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class TRawPicture;

// An RGB colour; (0, 0, 0) is the transparent colour of keyed pictures, so
// dark outlines use the near-black Outline.
struct TRGB {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TRGB&) const = default;
};

constexpr TRGB Transparent{0, 0, 0};
constexpr TRGB Outline{8, 8, 8};

TRGB Mix(TRGB a, TRGB b, double t);          // a at t = 0, b at t = 1
TRGB Scale(TRGB c, double factor);           // brightness, clamped; never turns a colour into pure black
TRGB Lit(TRGB c, double light);              // light in -1 .. 1: darker .. brighter

// A small drawing surface for the game's sprites. Coordinates are pixel
// centres at x + 0.5; shapes cover the pixels whose centres they contain,
// so the art stays crisp at its native size.
class TCanvas {
public:
    TCanvas(int width, int height, TRGB fill = Transparent);

    int Width() const { return W; }
    int Height() const { return H; }
    TRGB Get(int x, int y) const;
    void Put(int x, int y, TRGB c);  // ignored outside
    void Blend(int x, int y, TRGB c, double alpha);

    void FillRect(int x, int y, int w, int h, TRGB c);
    // Fills every pixel whose centre (px, py) satisfies inside(px, py) with
    // shade(px, py).
    void FillShape(const std::function<bool(double, double)>& inside,
                   const std::function<TRGB(double, double)>& shade);
    void FillCircle(double cx, double cy, double r, TRGB c);
    // A ball lit from the upper left.
    void Ball(double cx, double cy, double r, TRGB c);
    void FillPolygon(const std::vector<std::pair<double, double>>& points, TRGB c);
    void Line(double x0, double y0, double x1, double y1, TRGB c);
    // Dark outline around every non-transparent area.
    void AddOutline(TRGB c = Outline);
    // Copies another canvas with its transparent pixels left out.
    void Stamp(const TCanvas& other, int x, int y);

    // Rotations by quarter turns clockwise and mirror images.
    TCanvas Rotated(int quarterTurns) const;
    TCanvas MirroredX() const;

    // The pixels as a picture (blue, green, red bytes).
    void CopyTo(TRawPicture& picture, int x, int y) const;

private:
    int W, H;
    std::vector<TRGB> Pixels;
};

// Joins equal-sized frames into one picture: side by side, or stacked from
// top to bottom when vertical is set.
void JoinFrames(const std::vector<TCanvas>& frames, bool vertical, TRawPicture& picture);
