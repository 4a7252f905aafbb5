#include "StarMapPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "levels/LevelRules.h"
#include "core/Streams.h"
#include "starmap/ISBWriterUnit.h"

namespace {

constexpr int W = StarMapWidth, H = StarMapHeight;

struct TRandom {
    uint32_t S;
    uint32_t Next() {
        S ^= S << 13;
        S ^= S >> 17;
        S ^= S << 5;
        return S;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

double Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double ValueNoise(double x, double y, int seed) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

double Fractal(double x, double y, int seed) {
    double sum = 0, amp = 0.5, freq = 1.0 / 48;
    for (int i = 0; i < 4; ++i, amp *= 0.5, freq *= 2) sum += amp * ValueNoise(x * freq, y * freq, seed + i);
    return sum / 0.9375;
}

TISBColor Rgb(int r, int g, int b) { return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)}; }
TISBColor MixC(TISBColor a, TISBColor b, double t) {
    auto m = [t](int x, int y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.R, b.R), m(a.G, b.G), m(a.B, b.B)};
}
// A sub-image pixel: red in the lowest byte, then green, blue and alpha.
uint32_t Rgba(int r, int g, int b, int a) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

const TISBColor Background = Rgb(5, 7, 18);
const TISBColor GridColour = Rgb(16, 22, 44);

void Grid(TISBWriter& w) {
    for (int x = 16; x < W; x += 32) w.VLine(static_cast<uint16_t>(x), 0, H, 1);
    for (int y = 16; y < H; y += 32) w.HLine(0, static_cast<uint16_t>(y), W, 1);
}

// Palette entries 190-194: the soft brush (transparent, then rising alpha);
// 200-207: the star's white-blue light from full to faint. Slot 0 is the
// 5 x 5 brush, slot 1 the 7 x 7 star, slot 2 a 3 x 3 faint star.
void Brushes(TISBWriter& w, int br, int bg, int bb) {
    w.PaletteRaw(190, {Rgba(0, 0, 0, 0), Rgba(br, bg, bb, 6), Rgba(br, bg, bb, 14), Rgba(br, bg, bb, 26),
                       Rgba(br, bg, bb, 40)});
    std::vector<uint32_t> star;
    for (int i = 0; i < 8; ++i) {
        int a = 255 - i * 33;
        star.push_back(Rgba(220 + i * 2, 230, 255, std::max(a, 14)));
    }
    w.PaletteRaw(200, star);
    w.SubImage(0, 5, 5,
               {190, 191, 192, 191, 190,  //
                191, 193, 194, 193, 191,  //
                192, 194, 194, 194, 192,  //
                191, 193, 194, 193, 191,  //
                190, 191, 192, 191, 190});
    w.SubImage(1, 7, 7,
               {190, 190, 190, 206, 190, 190, 190,  //
                190, 207, 190, 204, 190, 207, 190,  //
                190, 190, 204, 202, 204, 190, 190,  //
                206, 204, 202, 200, 202, 204, 206,  //
                190, 190, 204, 202, 204, 190, 190,  //
                190, 207, 190, 204, 190, 207, 190,  //
                190, 190, 190, 206, 190, 190, 190});
    w.SubImage(2, 3, 3, {190, 207, 190, 207, 202, 207, 190, 207, 190});
}

bool NearAny(int x, int y, const std::vector<TStarEntry>& stars, size_t from, size_t to, int distance) {
    for (size_t i = from; i < to && i < stars.size(); ++i)
        if (std::hypot(stars[i].X - x, stars[i].Y - y) < distance) return true;
    return false;
}

// Field stars away from the level stars.
std::vector<TPoint> FieldStars(TRandom& rnd, int count, const std::vector<TStarEntry>& stars, size_t from, size_t to,
                               int minX) {
    std::vector<TPoint> points;
    while (static_cast<int>(points.size()) < count) {
        int x = minX + rnd.Below(W - 8 - minX) + 4, y = rnd.Below(H - 8) + 4;
        if (!NearAny(x, y, stars, from, to, 14)) points.push_back({x, y});
    }
    return points;
}

// The points farther than distance from (x, y).
std::vector<TPoint> AwayFrom(std::vector<TPoint> points, int x, int y, int distance) {
    std::erase_if(points, [&](const TPoint& p) { return std::hypot(p.X - x, p.Y - y) < distance; });
    return points;
}

// A nebula: centre, radii, hue (0-3) and noise seed.
struct TNebula {
    int X, Y, RX, RY, Hue, Seed;
};

// The 4 x 4 ordered-dither threshold of a pixel, in 0 .. 1.
double Bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16;
}

// The link entry's warp gate: a vortex of three arms winding into the
// middle, drawn into the sky under the entry's star so that the link reads
// as a way out of this map. Written as palette entries 210-241 with alpha
// (a ramp from clear to the bright middle colour) and sub-image slot 15.
void WarpGate(TISBWriter& w, int x, int y, TISBColor outer, TISBColor inner) {
    constexpr int Ramp = 32, First = 210, Size = 43, Slot = 15;
    std::vector<uint32_t> ramp;
    for (int i = 0; i < Ramp; ++i) {
        double v = static_cast<double>(i) / (Ramp - 1);
        TISBColor c = v < 0.75 ? MixC(outer, inner, v / 0.75) : MixC(inner, Rgb(255, 255, 255), (v - 0.75) / 0.25 * 0.7);
        ramp.push_back(Rgba(c.R, c.G, c.B, static_cast<int>(std::lround(255 * std::min(1.0, v * 1.6)))));
    }
    w.PaletteRaw(First, ramp);
    std::vector<uint8_t> px;
    const double c = Size / 2.0;
    for (int j = 0; j < Size; ++j)
        for (int i = 0; i < Size; ++i) {
            double dx = i + 0.5 - c, dy = (j + 0.5 - c) * 1.25, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            // Three arms, wound tighter towards the middle.
            double arm = 0.5 + 0.5 * std::cos(3 * a + 9 * std::log(std::max(r, 1.0) / 20));
            double envelope = r < 7 ? r / 7 : r < 12 ? 1 : std::max(0.0, 1 - (r - 12) / 9);
            double rim = std::exp(-(r - 9.5) * (r - 9.5) / 2.5) * 0.55;  // the gate's mouth
            double v = std::min(1.0, envelope * (std::pow(arm, 3) * 0.95 + 0.12) + rim);
            int level = static_cast<int>(std::floor(v * (Ramp - 1) + Bayer(i, j) - 0.5));
            px.push_back(static_cast<uint8_t>(First + std::clamp(level, 0, Ramp - 1)));
        }
    w.SubImage(Slot, Size, Size, px);
    w.SetPoints({{x, y}});
    w.DrawCentred(Slot);
    w.ClearPoints();
}

}  // namespace

std::string MakeGalaxyProgram(const std::vector<TStarEntry>& stars) {
    TMemoryStream out;
    TISBWriter w(out);
    w.Header(W, H);

    // 169 colours: the background, the grid, seven spare dim tints, and
    // four nebula hues of 40 steps each, from the background to the hue.
    std::vector<TISBColor> pal{Background, GridColour};
    for (int i = 0; i < 7; ++i) pal.push_back(MixC(Background, Rgb(90, 100, 140), (i + 1) / 10.0));
    const TISBColor hues[4] = {Rgb(124, 62, 176), Rgb(42, 132, 150), Rgb(170, 60, 96), Rgb(56, 84, 186)};
    for (const TISBColor& hue : hues)
        for (int i = 0; i < 40; ++i) pal.push_back(MixC(Background, hue, (i + 1) / 40.0 * 0.8));
    w.PaletteRGB(0, pal);
    w.Fill(0);
    Grid(w);

    // The clouds are summed into one field first, so that where two of them
    // overlap the light adds up instead of the later block cutting a dark
    // edge into the earlier one. Each pixel then takes its brightness from
    // the whole field and its hue from the clouds that light it, both with
    // an ordered dither so neither the steps nor the hue borders show.
    const TNebula nebulae[] = {{1080, 210, 200, 110, 0, 101}, {760, 80, 230, 90, 1, 202}, {430, 220, 240, 100, 2, 303},
                               {150, 90, 150, 90, 3, 404},    {960, 60, 120, 60, 2, 505}};
    constexpr int Hues = 4, Steps = 40, FirstNebulaEntry = 9;
    std::vector<float> light(static_cast<size_t>(W) * H * Hues, 0.0f);
    for (const TNebula& n : nebulae) {
        int x0 = std::max(0, n.X - n.RX), y0 = std::max(0, n.Y - n.RY);
        int x1 = std::min(W, n.X + n.RX), y1 = std::min(H, n.Y + n.RY);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                double dx = static_cast<double>(x - n.X) / n.RX, dy = static_cast<double>(y - n.Y) / n.RY;
                double falloff = 1 - (dx * dx + dy * dy);
                double v = Fractal(x, y, n.Seed) * 1.3 * falloff - 0.25;
                if (v > 0) light[(static_cast<size_t>(y) * W + x) * Hues + n.Hue] += static_cast<float>(v);
            }
    }
    int bx0 = W, by0 = H, bx1 = 0, by1 = 0;
    std::vector<uint8_t> field(static_cast<size_t>(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float* l = &light[(static_cast<size_t>(y) * W + x) * Hues];
            double sum = 0, clear = 1;
            for (int h = 0; h < Hues; ++h) {
                sum += l[h];
                clear *= 1 - std::min(1.0, static_cast<double>(l[h]));
            }
            if (sum <= 0) continue;
            double total = 1 - clear;  // overlapping clouds brighten like light, never past full
            int level = static_cast<int>(std::floor(total * 48 + Bayer(x, y) - 0.5));
            if (level <= 0) continue;
            // The hue: the clouds' shares laid out along the dither threshold.
            double pick = Bayer(x + 1, y + 2) * sum, acc = 0;
            int hue = 0;
            for (int h = 0; h < Hues; ++h) {
                acc += l[h];
                if (l[h] > 0) hue = h;
                if (l[h] > 0 && pick < acc) break;
            }
            field[static_cast<size_t>(y) * W + x] =
                static_cast<uint8_t>(FirstNebulaEntry + hue * Steps + std::min(Steps - 1, level - 1));
            bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x + 1), by1 = std::max(by1, y + 1);
        }
    if (bx1 > bx0) {
        std::vector<uint8_t> block;
        for (int y = by0; y < by1; ++y)
            block.insert(block.end(), field.begin() + static_cast<ptrdiff_t>(y) * W + bx0,
                         field.begin() + static_cast<ptrdiff_t>(y) * W + bx1);
        w.KeyedPixelBlock(static_cast<uint16_t>(bx0), static_cast<uint16_t>(by0), static_cast<uint16_t>(bx1 - bx0),
                          static_cast<uint16_t>(by1 - by0), 0, block);
    }

    Brushes(w, 120, 150, 230);

    // Constellations: small figures of background stars joined by faint lines.
    TRandom rnd{20161001u};
    std::vector<TPoint> points;
    std::vector<std::vector<uint16_t>> figures;
    for (int f = 0; f < 9; ++f) {
        int cx = 80 + f * 140 + rnd.Below(40), cy = 50 + rnd.Below(H - 100);
        std::vector<uint16_t> figure;
        int x = cx, y = cy;
        for (int k = 0, tries = 0; k < 5 && tries < 200; ++tries) {
            int nx = x + rnd.Below(70) - 35, ny = y + rnd.Below(70) - 35;
            if (nx < 8 || ny < 8 || nx > W - 8 || ny > H - 8) continue;
            if (NearAny(nx, ny, stars, 0, GalaxyLevels, 26) || std::hypot(nx - GalaxyLinkX, ny - GalaxyLinkY) < 26)
                continue;
            figure.push_back(static_cast<uint16_t>(points.size()));
            points.push_back({nx, ny});
            x = nx, y = ny, ++k;
        }
        if (figure.size() >= 2) figures.push_back(figure);
    }
    w.SetPoints(points);
    for (const auto& figure : figures) w.StampPolyline(0, figure);
    w.DrawCentred(1);
    w.ClearPoints();

    w.SetPoints(AwayFrom(FieldStars(rnd, 420, stars, 0, GalaxyLevels, 0), GalaxyLinkX, GalaxyLinkY, 22));
    w.DrawCentred(2);
    w.ClearPoints();
    // The way to the solar system glows warm like its sun.
    WarpGate(w, GalaxyLinkX, GalaxyLinkY, Rgb(150, 50, 30), Rgb(255, 190, 70));
    w.End();
    return out.AsString();
}

std::string MakeSolarProgram(const std::vector<TStarEntry>& stars) {
    TMemoryStream out;
    TISBWriter w(out);
    w.Header(W, H);

    // Background, grid, then 160 sun colours from the glow's edge to the
    // core: fine steps, dithered, so the sun shows no bands.
    constexpr int SunShades = 160, FirstSunEntry = 2;
    auto sunColour = [](double t) {
        return t < 0.35 ? MixC(Background, Rgb(150, 50, 20), t / 0.35)
             : t < 0.7  ? MixC(Rgb(150, 50, 20), Rgb(250, 160, 40), (t - 0.35) / 0.35)
                        : MixC(Rgb(250, 160, 40), Rgb(255, 246, 200), (t - 0.7) / 0.3);
    };
    std::vector<TISBColor> pal{Background, GridColour};
    for (int i = 0; i < SunShades; ++i) pal.push_back(sunColour((i + 1.0) / SunShades));
    w.PaletteRGB(0, pal);
    w.Fill(0);
    Grid(w);

    // The sun's disc and its glow as one block. The glow fades to nothing at
    // its edge, and where it is fainter than a grid line the block leaves the
    // pixel alone, so the grid runs on into the glow instead of stopping at
    // a ring.
    const int sunX = -120, sunY = 160, sunR = 170, glowR = 240;
    {
        auto brightness = [](TISBColor c) { return 299 * c.R + 587 * c.G + 114 * c.B; };
        const int gridBrightness = brightness(GridColour);
        int bw = sunX + glowR + 1;
        std::vector<uint8_t> block;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < bw; ++x) {
                double d = std::hypot(x - sunX, y - sunY);
                double n = Fractal(x, y, 77) - 0.5;
                double t = 0;
                if (d < sunR) {
                    // Only the outer part of the disc is on the map: it
                    // brightens from the limb to the left edge.
                    double in = std::min(1.0, (sunR - d) / (sunR + sunX));
                    t = 0.72 + 0.26 * std::pow(in, 0.7) + n * 0.12;
                }
                else if (d < glowR) {
                    double fade = 1 - (d - sunR) / (glowR - sunR);
                    t = fade * (0.62 + n * 0.4);
                }
                int shade = static_cast<int>(std::floor(t * SunShades + Bayer(x, y) - 0.5));
                uint8_t entry = 0;
                if (shade >= 1) {
                    shade = std::min(SunShades, shade);
                    bool gridLine = x % 32 == 16 || y % 32 == 16;
                    if (!gridLine || brightness(pal[FirstSunEntry + shade - 1]) > gridBrightness)
                        entry = static_cast<uint8_t>(FirstSunEntry + shade - 1);
                }
                block.push_back(entry);
            }
        w.KeyedPixelBlock(0, 0, static_cast<uint16_t>(bw), H, 0, block);
    }

    Brushes(w, 110, 130, 190);

    // Orbits: arcs around the sun through every planet.
    struct TBody {
        const char* Name;
        int Radius;
        uint32_t Light, Dark;
        bool Ring;
    };
    const TBody bodies[] = {
        {"EARTH", 8, Rgba(90, 150, 240, 255), Rgba(30, 60, 120, 255), false},
        {"MARS", 7, Rgba(230, 110, 70, 255), Rgba(120, 40, 30, 255), false},
        {"JUPITER", 13, Rgba(236, 200, 150, 255), Rgba(160, 100, 60, 255), false},
        {"SATURN", 11, Rgba(240, 220, 160, 255), Rgba(150, 120, 70, 255), true},
        {"URANUS", 9, Rgba(170, 230, 236, 255), Rgba(70, 130, 150, 255), false},
        {"NEPTUNE", 9, Rgba(90, 120, 250, 255), Rgba(30, 40, 140, 255), false},
        {"PLUTO", 6, Rgba(220, 200, 170, 255), Rgba(120, 100, 80, 255), false},
        {"ERIS", 6, Rgba(220, 220, 230, 255), Rgba(110, 110, 130, 255), false},
    };
    auto find = [&](const std::string& name) -> const TStarEntry* {
        for (size_t i = GalaxyLevels; i < stars.size(); ++i)
            if (stars[i].Name == name) return &stars[i];
        return nullptr;
    };
    std::vector<TPoint> points;
    std::vector<std::vector<uint16_t>> arcs;
    for (const TBody& b : bodies) {
        const TStarEntry* s = find(b.Name);
        if (!s) continue;
        double r = std::hypot(s->X - sunX, s->Y - sunY);
        std::vector<uint16_t> arc;
        for (int y = 0; y <= H; y += 10) {  // through the bottom edge
            double dx = r * r - (y - sunY) * (y - sunY);
            if (dx < 0) continue;
            int x = sunX + static_cast<int>(std::lround(std::sqrt(dx)));
            if (x < 0 || x >= W) continue;
            arc.push_back(static_cast<uint16_t>(points.size()));
            points.push_back({x, y});
        }
        if (arc.size() >= 2) arcs.push_back(arc);
    }
    w.SetPoints(points);
    for (const auto& arc : arcs) w.StampPolyline(0, arc);
    w.ClearPoints();

    TRandom rnd{19700101u};
    w.SetPoints(AwayFrom(FieldStars(rnd, 260, stars, GalaxyLevels, LevelCount, glowR + sunX), SolarLinkX, SolarLinkY, 22));
    w.DrawCentred(2);
    w.ClearPoints();

    // Planets and moons as lit discs with soft edges; Saturn wears its ring.
    auto disc = [&](uint8_t slot, int radius, uint32_t light, uint32_t dark, bool ring) {
        int size = ring ? radius * 4 + 1 : radius * 2 + 3;
        std::vector<uint32_t> px;
        double c = size / 2.0;
        auto channel = [](uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                double dx = x + 0.5 - c, dy = y + 0.5 - c, d = std::hypot(dx, dy);
                double ringD = std::hypot(dx / 2.0, dy * 1.6);
                uint32_t v = 0;
                if (d < radius + 0.5) {
                    double t = std::clamp((std::hypot(dx + radius * 0.45, dy + radius * 0.45)) / (radius * 1.8), 0.0, 1.0);
                    int a = d > radius - 0.5 ? 160 : 255;
                    v = Rgba(channel(light, 0) + static_cast<int>((channel(dark, 0) - channel(light, 0)) * t),
                             channel(light, 8) + static_cast<int>((channel(dark, 8) - channel(light, 8)) * t),
                             channel(light, 16) + static_cast<int>((channel(dark, 16) - channel(light, 16)) * t), a);
                }
                if (ring && ringD > radius * 0.7 && ringD < radius * 0.95 && (dy > 0 || d >= radius))
                    v = Rgba(210, 190, 140, 200);
                px.push_back(v);
            }
        w.SubImageRaw(slot, static_cast<uint16_t>(size), static_cast<uint16_t>(size), px);
    };
    uint8_t slot = 3;
    for (const TBody& b : bodies) {
        const TStarEntry* s = find(b.Name);
        if (!s) continue;
        disc(slot, b.Radius, b.Light, b.Dark, b.Ring);
        w.SetPoints({{s->X, s->Y}});
        w.DrawCentred(slot);
        w.FreeImage(slot);
    }
    // Moons: every solar body without a planet of its own.
    disc(slot, 4, Rgba(200, 200, 210, 255), Rgba(90, 90, 110, 255), false);
    std::vector<TPoint> moons;
    for (size_t i = GalaxyLevels; i < stars.size(); ++i) {
        bool planet = false;
        for (const TBody& b : bodies) planet = planet || stars[i].Name == b.Name;
        if (!planet) moons.push_back({stars[i].X, stars[i].Y});
    }
    w.SetPoints(moons);
    w.DrawCentred(slot);
    w.ClearPoints();
    // The way back to the galaxy swirls in the nebulae's violet and blue.
    WarpGate(w, SolarLinkX, SolarLinkY, Rgb(90, 50, 170), Rgb(120, 200, 255));
    w.End();
    return out.AsString();
}
