// Readability of the drawn sprites on the black level background: things
// a player must tell apart at a glance stay apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "ArtPainter.h"

namespace {

bool Opaque(const TCanvas& c, int x, int y) { return !(c.Get(x, y) == Transparent); }

// Median brightness (Rec. 601 luma) of the visible pixels: the body's
// colour, not a spark or a highlight.
double MedianLuma(const TCanvas& c) {
    std::vector<double> luma;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (Opaque(c, x, y)) {
                TRGB p = c.Get(x, y);
                luma.push_back(0.299 * p.R + 0.587 * p.G + 0.114 * p.B);
            }
    if (luma.empty()) return 0;
    std::nth_element(luma.begin(), luma.begin() + luma.size() / 2, luma.end());
    return luma[luma.size() / 2];
}

// Shared area over joint area of two outlines (1 for the same outline).
double Overlap(const TCanvas& a, const TCanvas& b) {
    int both = 0, either = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            both += Opaque(a, x, y) && Opaque(b, x, y);
            either += Opaque(a, x, y) || Opaque(b, x, y);
        }
    return either ? static_cast<double>(both) / either : 1;
}

}  // namespace

TEST(ArtPainter, BombStandsOutFromTheRock) {
    std::vector<TCanvas> tiles = PaintTiles();
    double bomb = MedianLuma(tiles[0]), rock = MedianLuma(tiles[4]);
    EXPECT_GT(bomb, rock * 1.15) << "bomb " << bomb << ", rock " << rock;
}

// The trigon and the conenab differ in outline, not only in colour: no frame
// of the one covers nearly the same pixels as a frame of the other.
TEST(ArtPainter, TrigonAndConenabHaveTheirOwnOutlines) {
    std::vector<TCanvas> trigon = PaintTrigon(), conenab = PaintConenab();
    double most = 0;
    for (const TCanvas& t : trigon)
        for (const TCanvas& c : conenab) most = std::max(most, Overlap(t, c));
    EXPECT_LT(most, 0.8);  // two triangles of the same size share about 0.9
}

// The explosion is pixel art that the image list doubles (":D") to fill the
// game's 32-pixel cells: 16-pixel frames in a small palette, with no blended
// edges that would turn to mush at twice the size. Its fire shrinks from
// the full blast (stage 1) to the dying flames (stage 2), which burn low
// under their smoke, to the last wisp (stage 3).
TEST(ArtPainter, ExplosionIsPixelArtForDoublingAndDiesDown) {
    std::vector<TCanvas> frames = PaintExplosion();
    ASSERT_EQ(frames.size(), 4u);
    std::set<std::tuple<int, int, int>> colours;
    for (const TCanvas& f : frames) {
        EXPECT_EQ(f.Width() * 2, 32);
        EXPECT_EQ(f.Height() * 2, 32);
        for (int y = 0; y < f.Height(); ++y)
            for (int x = 0; x < f.Width(); ++x)
                if (Opaque(f, x, y)) colours.insert({f.Get(x, y).R, f.Get(x, y).G, f.Get(x, y).B});
    }
    EXPECT_LE(colours.size(), 10u);

    auto isFire = [](TRGB p) { return p.R > 120 && p.R > p.B + 60; };  // reds, oranges and yellows
    auto isSmoke = [](TRGB p) { return p.R > 0 && p.R < 120 && std::abs(p.R - p.B) < 20; };  // greys
    struct TCount {
        int Fire = 0, Smoke = 0;
        double FireY = 0, SmokeY = 0;  // mean rows
    };
    auto count = [&](const TCanvas& c) {
        TCount n;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                TRGB p = c.Get(x, y);
                if (isFire(p)) ++n.Fire, n.FireY += y;
                if (isSmoke(p)) ++n.Smoke, n.SmokeY += y;
            }
        if (n.Fire) n.FireY /= n.Fire;
        if (n.Smoke) n.SmokeY /= n.Smoke;
        return n;
    };
    TCount blast = count(frames[1]), dying = count(frames[2]), wisp = count(frames[3]);
    EXPECT_GT(blast.Fire, dying.Fire * 3 / 2);
    EXPECT_GT(dying.Fire, wisp.Fire * 4);
    ASSERT_GT(dying.Smoke, 0);
    EXPECT_GT(dying.FireY, dying.SmokeY + 4) << "the dying flames burn low, the smoke above them";
    EXPECT_GE(dying.FireY, frames[2].Height() / 2.0);
}
