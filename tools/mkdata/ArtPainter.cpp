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

// The bombs' shell: a bright steel blue, so a bomb stands out on the black
// ground and from the duller, warmer rock.
const TRGB BombShell{84, 102, 180};

TCanvas Bomb() {
    TCanvas c(32, 32);
    c.Ball(16, 18.5, 10.5, BombShell);
    // A cool rim light along the lower right keeps the round edge visible.
    c.FillShape(
        [](double x, double y) {
            double r = std::hypot(x - 16, y - 18.5);
            return r < 10.5 && r > 9.1 && (x - 16) + (y - 18.5) > 7;
        },
        [](double, double) { return TRGB{112, 150, 232}; });
    c.FillRect(13, 6, 6, 3, {214, 176, 92});
    c.FillRect(13, 8, 6, 1, {150, 112, 52});
    c.FillRect(14, 6, 1, 2, {250, 226, 150});
    c.Line(16, 6, 18, 3, {236, 206, 150});
    c.Line(18, 3, 21, 2, {236, 206, 150});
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
    c.Ball(10, 9, 4.5, Scale(BombShell, 0.9));
    c.Ball(22, 9, 4.5, Scale(BombShell, 0.9));
    c.Ball(16, 7, 4.5, BombShell);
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

// The trigon faces up: a sharp dart with a notch cut into its back and
// one eye, so its outline shows where it is heading.
TCanvas TrigonUp() {
    TCanvas c(32, 32);
    auto inside = [](double x, double y) {
        double dx = std::fabs(x - 16);
        bool wedge = y > 2 && y < 29 && dx < (y - 2) * 0.52;
        bool notch = y > 23 && dx < (y - 23) * 0.9;  // the V cut into the back
        return wedge && !notch;
    };
    c.FillShape(inside, [](double x, double y) {
        double side = x < 16 ? 0.12 : -0.2;  // a lit and a shaded flank
        return Lit({216, 48, 124}, 0.3 - (y - 3) / 34.0 + side);
    });
    // A bright ridge down the middle.
    c.Line(16, 5, 16, 11, {250, 130, 196});
    c.Ball(16, 17, 3.8, {244, 244, 250});
    c.FillCircle(16, 15.6, 1.7, Outline);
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

// The conenab is a squat, lumpy growth that spreads over the ground: a
// round cap on a wide skirt with roots, glowing spores that pulse, and a
// cap that swells a little with each beat.
TCanvas Conenab(int frame) {
    TCanvas c(32, 32);
    double pulse = 0.5 + 0.5 * std::sin(2 * Pi * frame / 8);
    double capR = 9.2 + pulse * 0.8;
    TRGB green{84, 190, 92};
    auto skirtEdge = [](double x) { return 26.5 + 1.3 * std::sin(x * 1.1); };
    c.FillShape(
        [&](double x, double y) {
            double dx = x - 16;
            bool cap = std::hypot(dx, (y - 15) * 1.1) < capR + 0.6 * std::sin(std::atan2(y - 15, dx) * 4 + 1);
            bool skirt = y > 17 && y < skirtEdge(x) && std::fabs(dx) < 8 + (y - 17) * 0.75;
            return cap || skirt;
        },
        [&](double x, double y) {
            double light = 0.3 - std::hypot(x - 12, y - 10) / 18;
            if (y > 21) light -= 0.25;  // the skirt in the cap's shade
            return Lit(green, light + (Noise(static_cast<int>(x), static_cast<int>(y), 61) - 0.5) * 0.12);
        });
    // Roots reaching out along the ground.
    TRGB root{54, 120, 60};
    c.Line(4, 29, 8, 27, root);
    c.Line(28, 29, 24, 27, root);
    c.Line(2, 30, 4, 29, root);
    c.Line(30, 30, 28, 29, root);
    c.Ball(12.5, 18, 2.2, {240, 250, 230});
    c.Ball(19.5, 18, 2.2, {240, 250, 230});
    c.Put(12, 18, Outline);
    c.Put(19, 18, Outline);
    c.AddOutline();
    // Spores on the cap glow with the beat.
    TRGB glow = Mix({120, 255, 130}, {255, 255, 200}, pulse);
    for (auto [x, y, r] : {std::tuple{16.0, 9.0, 1.6}, {11.0, 13.0, 1.1}, {21.0, 12.0, 1.3}})
        c.FillCircle(x, y, r + pulse * 0.6, Mix(Lit(green, 0.2), glow, 0.4 + pulse * 0.6));
    return c;
}

// The explosion is drawn pixel by pixel at 16 x 16 and shown doubled, so
// every pixel is a 2 x 2 block on screen: single-pixel shapes in a few fire
// and smoke colours, no blending between them.
struct TPaletteEntry {
    char Key;
    TRGB Colour;
};
const TPaletteEntry FirePalette[] = {
    {'W', {255, 250, 220}},  // white-hot core
    {'Y', {255, 220, 80}},   // yellow
    {'O', {250, 150, 40}},   // orange
    {'R', {220, 76, 28}},    // red, the cooling edge
    {'D', {140, 34, 24}},    // dark red embers
    {'L', {112, 104, 108}},  // smoke, lit
    {'M', {78, 70, 76}},     // smoke
    {'K', {48, 42, 48}},     // smoke, shaded edge
};

// A picture from rows of palette keys; '.' leaves the pixel clear.
TCanvas FromRows(const char* const (&rows)[16]) {
    TCanvas c(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 && rows[y][x]; ++x)
            for (const TPaletteEntry& e : FirePalette)
                if (e.Key == rows[y][x]) c.Put(x, y, e.Colour);
    return c;
}

// One frame per stage. A bomb's blast shows stage 0 for one tick, every
// blast stage 1 when it spreads and stage 2 as its last visible stage;
// stage 3 is set as the explosion is removed.
TCanvas ExplosionStage(int stage) {
    static const char* const stages[4][16] = {
        // 0: the flash, a white-hot core with eight rays and a few sparks.
        {
            ".......O........",
            "...O...Y........",
            "..O....Y....O...",
            "...Y...Y...Y....",
            "....Y.YYY.Y.....",
            ".....YWWWY...Y..",
            "....YWWWWWY.....",
            "OYYYYWWWWWYYYYO.",
            "....YWWWWWY.....",
            ".....YWWWY......",
            ".Y..Y.YYY.Y.....",
            "...Y...Y...Y....",
            "..O....Y....O...",
            ".......Y....O...",
            ".......O........",
            "................",
        },
        // 1: the fireball filling the cell, hot at its heart, its ragged
        // edge cooling to red and dark red on the side away from the light.
        {
            "....R.....R.....",
            "...RO..RR.OR..R.",
            ".R.ROROOORYOROR.",
            "..ROYOYYYOYYOR..",
            ".ROYYYYWYYYOYOR.",
            "RROYYWWWWYYYYOR.",
            ".ROYWWWWWYYOYORR",
            ".OYYWWWWYYYYYYO.",
            "ROYYYWWYYYOYYOR.",
            ".ROYYYYYYYYYYORD",
            ".ROOYOYYYYYOOORD",
            "DROYOOYYYOOYORD.",
            ".DROOROYOOROORD.",
            "..DRD.ROORD.RD..",
            "..D...DRRD...D..",
            ".......DD.......",
        },
        // 2: the fire dying down: low flames over glowing embers under the
        // smoke rising from them.
        {
            "................",
            "................",
            "......KKK.......",
            "....KKMMMK.KK...",
            "...KMMLLMMKMMK..",
            "..KMLLLMMMMLMMK.",
            "..KMLLMMMMMMMMK.",
            ".KMMMMMMKMMMMK..",
            "..KMMMKMMMKMMK..",
            "...KKMMKRKMKK...",
            "...R.KK.RO.KR...",
            "...RO..ROO.RO...",
            "..ROO.ROYO.ROR..",
            "..OYOROYYORYYOR.",
            ".ROYYOYYYYOYYOR.",
            ".DDRRRDDRRRRDDD.",
        },
        // 3: a last wisp of smoke from a dying ember.
        {
            "................",
            "................",
            "................",
            ".........KK.....",
            "........KMMK....",
            ".......KMLK.....",
            ".......KMK......",
            "......KMMK......",
            "......KMLMK.....",
            ".......KMMK.....",
            "........KMK.....",
            ".......KMK......",
            ".......KK.......",
            "......DRD.......",
            "................",
            "................",
        },
    };
    return FromRows(stages[stage]);
}

// The selection ring: a light running round a bright blue band, outlined
// in near-black on both sides so that it reads over any part of the sky,
// the blue warp gate included.
TCanvas Ring(int frame) {
    TCanvas c(32, 32);
    c.FillShape([](double x, double y) { double r = std::hypot(x - 16, y - 16); return r > 12.6 && r < 15.2; },
                [frame](double x, double y) {
                    double a = std::atan2(y - 16, x - 16);
                    double lead = 2 * Pi * frame / 8 - Pi / 2;
                    double d = std::fmod(lead - a + 4 * Pi, 2 * Pi);  // angle behind the light
                    double glow = d < 2.4 ? 1 - d / 2.4 : 0;
                    return Mix({120, 190, 245}, {240, 252, 255}, glow);
                });
    c.AddOutline();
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
