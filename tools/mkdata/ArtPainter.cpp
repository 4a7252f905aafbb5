#include "ArtPainter.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double Pi = 3.14159265358979323846;

// A small deterministic noise for textures (same picture on every build).
double Noise(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}

TCanvas Bomb() {
    TCanvas c(32, 32);
    c.Ball(16, 18.5, 10.5, {70, 76, 104});
    c.FillRect(13, 6, 6, 3, {128, 132, 148});
    c.FillRect(13, 8, 6, 1, {84, 88, 104});
    c.Line(16, 6, 18, 3, {206, 176, 120});
    c.Line(18, 3, 21, 2, {206, 176, 120});
    c.AddOutline();
    // The spark at the end of the fuse.
    c.Put(22, 1, {255, 250, 200});
    c.Put(23, 1, {255, 200, 60});
    c.Put(22, 0, {255, 160, 40});
    c.Put(21, 1, {255, 200, 60});
    c.Put(22, 2, {255, 120, 30});
    c.Put(24, 0, {255, 120, 30});
    return c;
}

TCanvas BombSupply() {
    TCanvas c(32, 32);
    // A crate of three small bombs.
    TRGB wood{156, 104, 56};
    c.FillShape([](double x, double y) { return x > 4 && x < 28 && y > 12 && y < 29; },
                [&](double x, double y) {
                    double plank = std::fmod(y - 12, 5.5) < 0.9 ? -0.35 : 0.0;
                    double grain = (Noise(static_cast<int>(x), static_cast<int>(y) / 3, 11) - 0.5) * 0.2;
                    return Lit(wood, plank + grain - (y - 12) * 0.015);
                });
    for (int y : {13, 27}) c.FillRect(5, y, 23, 1, {200, 150, 90});
    c.FillRect(5, 13, 2, 16, {110, 112, 124});
    c.FillRect(26, 13, 2, 16, {110, 112, 124});
    c.Ball(10, 9, 4.5, {70, 76, 104});
    c.Ball(22, 9, 4.5, {70, 76, 104});
    c.Ball(16, 7, 4.5, {80, 86, 116});
    c.AddOutline();
    c.Put(16, 1, {255, 200, 60});
    c.Put(10, 3, {255, 160, 40});
    c.Put(22, 3, {255, 160, 40});
    return c;
}

TCanvas ExtraLife() {
    TCanvas c(32, 32);
    c.FillShape(
        [](double px, double py) {
            double x = (px - 16) / 12.0, y = -(py - 15) / 12.0;
            double a = x * x + y * y - 1;
            return a * a * a - x * x * y * y * y <= 0;
        },
        [](double px, double py) {
            double light = 0.55 - std::hypot(px - 11, py - 10) / 12.0;
            return Lit({214, 36, 64}, light);
        });
    c.AddOutline();
    // A small white cross for "one more life".
    c.FillRect(18, 9, 5, 1, {255, 255, 255});
    c.FillRect(20, 7, 1, 5, {255, 255, 255});
    return c;
}

TCanvas Energy() {
    TCanvas c(32, 32);
    TRGB cyan{60, 214, 240};
    std::vector<std::pair<double, double>> gem = {{16, 3}, {26, 12}, {16, 29}, {6, 12}};
    c.FillPolygon(gem, cyan);
    c.FillShape([](double x, double y) { return y > 12 && x > 16 && y < 29 - (x - 16) * 1.7 + 0.1; },
                [&](double, double) { return Scale(cyan, 0.6); });
    c.FillPolygon({{16, 3}, {21.5, 12}, {10.5, 12}}, Lit(cyan, 0.6));
    c.FillPolygon({{10.5, 12}, {16, 12}, {16, 22}}, Lit(cyan, 0.25));
    c.AddOutline({10, 40, 60});
    c.Put(12, 9, {255, 255, 255});
    c.Put(25, 4, {200, 250, 255});
    c.Put(26, 3, {255, 255, 255});
    c.Put(27, 4, {200, 250, 255});
    c.Put(26, 5, {200, 250, 255});
    return c;
}

TCanvas Rock() {
    TCanvas c(32, 32);
    std::vector<std::pair<double, double>> shape;
    for (int i = 0; i < 11; ++i) {
        double a = 2 * Pi * i / 11, r = 12.5 + 2.2 * (Noise(i, 3, 7) - 0.5);
        shape.push_back({16 + r * std::cos(a), 17.5 + r * 0.92 * std::sin(a)});
    }
    TCanvas body(32, 32);
    body.FillPolygon(shape, {1, 1, 1});
    c.FillShape([&](double x, double y) { return !(body.Get(static_cast<int>(x), static_cast<int>(y)) == Transparent); },
                [&](double x, double y) {
                    double light = 0.35 - std::hypot(x - 10, y - 10) / 16.0;
                    double grain = (Noise(static_cast<int>(x), static_cast<int>(y), 5) - 0.5) * 0.25;
                    return Lit({124, 110, 96}, light + grain);
                });
    c.Line(13, 12, 16, 17, {70, 62, 54});
    c.Line(16, 17, 15, 21, {70, 62, 54});
    c.Line(21, 20, 24, 23, {70, 62, 54});
    c.AddOutline();
    return c;
}

TCanvas Dot() {
    // Opaque: the soil the player digs through, with a glowing grain in it.
    TCanvas c(32, 32, {20, 17, 34});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double n = Noise(x, y, 3);
            if (n > 0.86) c.Put(x, y, {34, 28, 52});
            else if (n < 0.10) c.Put(x, y, {14, 12, 24});
        }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
            if (d < 7) c.Blend(x, y, {120, 100, 40}, (7 - d) / 7 * 0.35);
        }
    c.Ball(16, 16, 3.2, {250, 214, 110});
    return c;
}

TCanvas Wall() {
    TCanvas c(32, 32, {74, 84, 106});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            TRGB base{74, 84, 106};
            if (x < 2 || y < 2) base = {138, 150, 176};
            else if (x > 29 || y > 29) base = {36, 41, 54};
            else if (x > 4 && x < 27 && y > 4 && y < 27) base = Lit(base, -0.12 + (Noise(x, y, 9) - 0.5) * 0.08);
            if ((x == 4 || x == 27) && y >= 4 && y <= 27) base = {52, 60, 78};
            if ((y == 4 || y == 27) && x >= 4 && x <= 27) base = {52, 60, 78};
            c.Put(x, y, base);
        }
    for (auto [x, y] : {std::pair{6.5, 6.5}, {25.5, 6.5}, {6.5, 25.5}, {25.5, 25.5}}) c.Ball(x, y, 1.6, {170, 180, 200});
    return c;
}

TCanvas BreakableWall() {
    TCanvas c(32, 32, {58, 44, 40});
    for (int row = 0; row < 4; ++row) {
        int offset = (row % 2) * 8;
        for (int b = -1; b < 3; ++b) {
            int x0 = b * 16 + offset, y0 = row * 8;
            double shade = (Noise(b + 5, row, 21) - 0.5) * 0.3;
            for (int y = y0 + 1; y < y0 + 7; ++y)
                for (int x = x0 + 1; x < x0 + 15; ++x) {
                    if (x < 0 || x > 31) continue;
                    double light = shade + (y == y0 + 1 ? 0.25 : 0) + (y == y0 + 6 ? -0.3 : 0) +
                                   (Noise(x, y, 17) - 0.5) * 0.15;
                    c.Put(x, y, Lit({158, 74, 52}, light));
                }
        }
    }
    // Cracks show that an explosion can break it.
    c.Line(9, 10, 12, 14, {40, 28, 26});
    c.Line(12, 14, 11, 19, {40, 28, 26});
    c.Line(22, 17, 25, 22, {40, 28, 26});
    return c;
}

// The player's astronaut; facing 0 down, 1 left, 2 up.
TCanvas Astronaut(int facing) {
    TCanvas c(32, 32);
    TRGB suit{218, 222, 232}, band{236, 130, 40};
    // Legs and boots.
    c.FillRect(11, 26, 4, 5, Scale(suit, 0.8));
    c.FillRect(17, 26, 4, 5, Scale(suit, 0.8));
    c.FillRect(11, 30, 4, 1, {90, 96, 110});
    c.FillRect(17, 30, 4, 1, {90, 96, 110});
    // Body.
    c.FillShape([](double x, double y) { return x > 9 && x < 23 && y > 17 && y < 27.5; },
                [&](double x, double) { return Lit(suit, 0.1 - (x - 9) * 0.025); });
    c.FillRect(7, 19, 3, 7, Scale(suit, 0.85));
    c.FillRect(22, 19, 3, 7, Scale(suit, 0.85));
    if (facing == 2) {
        c.FillRect(11, 18, 10, 9, {120, 128, 146});  // back pack
        c.FillRect(12, 19, 3, 7, {150, 158, 176});
        c.FillRect(17, 19, 3, 7, {150, 158, 176});
    } else {
        c.FillRect(10, 22, 12, 2, band);
        if (facing == 1) c.FillRect(19, 18, 4, 8, {120, 128, 146});  // pack behind, on the right
    }
    // Helmet.
    c.Ball(16, 11, 8.5, suit);
    if (facing == 0) {
        c.FillShape([](double x, double y) { return (x - 16) * (x - 16) / 36 + (y - 12) * (y - 12) / 16 <= 1; },
                    [](double x, double y) { return Lit({34, 64, 150}, 0.3 - std::hypot(x - 13, y - 10) / 8); });
        c.Put(13, 10, {200, 240, 255});
        c.Put(14, 10, {140, 200, 255});
    } else if (facing == 1) {
        c.FillShape([](double x, double y) { return (x - 12) * (x - 12) / 16 + (y - 12) * (y - 12) / 16 <= 1; },
                    [](double x, double y) { return Lit({34, 64, 150}, 0.3 - std::hypot(x - 10, y - 10) / 7); });
        c.Put(10, 10, {200, 240, 255});
    } else {
        c.Line(19, 4, 21, 1, {180, 186, 200});
        c.Put(21, 0, {255, 90, 60});
    }
    c.AddOutline();
    return c;
}

TCanvas TrigonUp() {
    TCanvas c(32, 32);
    c.FillShape(
        [](double x, double y) { return y < 28 && y > 3 && std::fabs(x - 16) < (y - 3) * 0.54; },
        [](double x, double y) { return Lit({216, 48, 124}, 0.35 - (y - 3) / 30.0 - (x - 16) / 40.0); });
    c.FillPolygon({{16, 8}, {20, 15}, {12, 15}}, {250, 120, 190});
    c.Ball(16, 20, 4.2, {244, 244, 250});
    c.FillCircle(16, 18.6, 1.8, Outline);
    c.AddOutline();
    return c;
}

TCanvas Circsaw(int facing) {
    // facing: 0 down, 1 left, 2 up, 3 right; the teeth turn a little with
    // each frame so the blade seems to spin as it changes direction.
    TCanvas c(32, 32);
    double turn = facing * Pi / 24;
    c.FillShape(
        [&](double x, double y) {
            double dx = x - 16, dy = y - 16, r = std::hypot(dx, dy);
            double a = std::atan2(dy, dx) + turn;
            double tooth = std::fmod(a / (2 * Pi) * 12 + 12, 1.0);
            return r < 10.5 || (r < 14.5 && r < 10.5 + tooth * 4.5);
        },
        [](double x, double y) {
            double r = std::hypot(x - 16, y - 16);
            double light = 0.3 - std::hypot(x - 12, y - 12) / 20 + (r > 10.5 ? 0.2 : 0);
            return Lit({226, 170, 48}, light);
        });
    c.FillCircle(16, 16, 6, {150, 40, 36});
    c.Ball(16, 16, 4, {244, 230, 220});
    const double eye[4][2] = {{0, 1.8}, {-1.8, 0}, {0, -1.8}, {1.8, 0}};
    c.FillCircle(16 + eye[facing][0], 16 + eye[facing][1], 1.6, Outline);
    c.AddOutline();
    return c;
}

TCanvas Conenab(int frame) {
    TCanvas c(32, 32);
    double pulse = 0.5 + 0.5 * std::sin(2 * Pi * frame / 8);
    c.FillShape([](double x, double y) { return y > 5 && y < 29 && std::fabs(x - 16) < 2 + (y - 5) * 0.5; },
                [](double x, double y) {
                    double ring = std::fmod(y, 6.0) < 1.2 ? -0.25 : 0.0;
                    return Lit({84, 190, 92}, 0.25 - (x - 12) / 20 + ring);
                });
    c.FillRect(6, 27, 20, 2, {54, 120, 60});
    c.Ball(13, 18, 2.2, {240, 250, 230});
    c.Ball(19, 18, 2.2, {240, 250, 230});
    c.Put(13, 18, Outline);
    c.Put(19, 18, Outline);
    c.AddOutline();
    // The glowing tip pulses.
    TRGB glow = Mix({120, 255, 130}, {255, 255, 200}, pulse);
    c.FillCircle(16, 5, 2.2 + pulse * 1.2, glow);
    c.Put(16, 1, Mix({40, 120, 50}, glow, pulse));
    return c;
}

TCanvas ExplosionStage(int stage) {
    TCanvas c(16, 16);
    if (stage == 0) {
        c.FillShape([](double x, double y) { return std::hypot(x - 8, y - 8) < 3.5; },
                    [](double x, double y) { return Mix({255, 255, 230}, {255, 210, 80}, std::hypot(x - 8, y - 8) / 3.5); });
        for (auto [x, y] : {std::pair{3, 4}, {12, 3}, {13, 12}, {3, 12}, {8, 1}, {14, 8}}) c.Put(x, y, {255, 220, 120});
    } else if (stage == 1) {
        c.FillShape([](double x, double y) { return std::hypot(x - 8, y - 8) < 6.8; },
                    [](double x, double y) {
                        double t = std::hypot(x - 8, y - 8) / 6.8;
                        return t < 0.4 ? Mix({255, 255, 210}, {255, 220, 90}, t / 0.4)
                                       : Mix({255, 220, 90}, {236, 96, 24}, (t - 0.4) / 0.6);
                    });
    } else if (stage == 2) {
        c.FillShape(
            [](double x, double y) {
                double a = std::atan2(y - 8, x - 8);
                return std::hypot(x - 8, y - 8) < 7.2 + 0.8 * std::sin(a * 5);
            },
            [](double x, double y) {
                double t = std::hypot(x - 8, y - 8) / 8;
                TRGB c2 = Mix({255, 170, 50}, {170, 40, 20}, t);
                if (Noise(static_cast<int>(x), static_cast<int>(y), 31) > 0.8) c2 = {90, 60, 56};
                return c2;
            });
    } else {
        for (auto [cx, cy, cr] : {std::tuple{5.0, 6.0, 3.2}, {10.5, 5.0, 2.8}, {9.0, 10.5, 3.4}, {4.5, 11.0, 2.2}}) {
            // Plain copies: clang 14 cannot capture structured bindings.
            const double x = cx, y = cy, r = cr;
            c.FillShape([=](double px, double py) { return std::hypot(px - x, py - y) < r; },
                        [=](double px, double py) { return Lit({78, 70, 74}, 0.2 - std::hypot(px - x + 1, py - y + 1) / 6); });
        }
    }
    return c;
}

TCanvas Ring(int frame) {
    TCanvas c(32, 32);
    c.FillShape([](double x, double y) { double r = std::hypot(x - 16, y - 16); return r > 12.6 && r < 15.2; },
                [frame](double x, double y) {
                    double a = std::atan2(y - 16, x - 16);
                    double lead = 2 * Pi * frame / 8 - Pi / 2;
                    double d = std::fmod(lead - a + 4 * Pi, 2 * Pi);  // angle behind the light
                    double glow = d < 2.4 ? 1 - d / 2.4 : 0;
                    return Mix({40, 90, 140}, {200, 250, 255}, glow);
                });
    return c;
}

TCanvas StarIcon(TRGB colour, double size, bool cross) {
    TCanvas c(16, 16);
    c.FillShape(
        [&](double x, double y) {
            double dx = std::fabs(x - 8), dy = std::fabs(y - 8);
            return std::hypot(dx, dy) < size * 0.45 || (dx < 0.6 && dy < size) || (dy < 0.6 && dx < size) ||
                   (cross && std::fabs(dx - dy) < 0.6 && dx < size * 0.55);
        },
        [&](double x, double y) { return Mix({255, 255, 255}, colour, std::min(1.0, std::hypot(x - 8, y - 8) / size * 1.6)); });
    return c;
}

}  // namespace

std::vector<TCanvas> PaintTiles() {
    return {Bomb(), BombSupply(), ExtraLife(), Energy(), Rock(), Dot(), Wall(), BreakableWall()};
}

std::vector<TCanvas> PaintPlayer() {
    return {Astronaut(0), Astronaut(1), Astronaut(2), Astronaut(1).MirroredX()};
}

std::vector<TCanvas> PaintTrigon() {
    TCanvas up = TrigonUp();
    return {up.Rotated(2), up.Rotated(3), up, up.Rotated(1)};
}

std::vector<TCanvas> PaintCircsaw() { return {Circsaw(0), Circsaw(1), Circsaw(2), Circsaw(3)}; }

std::vector<TCanvas> PaintConenab() {
    std::vector<TCanvas> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(Conenab(i));
    return frames;
}

std::vector<TCanvas> PaintExplosion() {
    std::vector<TCanvas> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(ExplosionStage(i));
    return frames;
}

std::vector<TCanvas> PaintCircle() {
    std::vector<TCanvas> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(Ring(i));
    return frames;
}

std::vector<TCanvas> PaintStars() {
    return {StarIcon({150, 176, 230}, 4.5, false), StarIcon({255, 214, 70}, 7.5, true),
            StarIcon({90, 226, 120}, 5.5, false)};
}

TCanvas PaintPathDot() {
    TCanvas c(7, 7);
    c.FillShape([](double x, double y) { return std::hypot(x - 3.5, y - 3.5) < 2.3; },
                [](double x, double y) { return Mix({230, 240, 255}, {110, 140, 210}, std::hypot(x - 3.5, y - 3.5) / 2.3); });
    return c;
}
