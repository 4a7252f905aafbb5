// Readability of the drawn sprites on the black level background: things
// a player must tell apart at a glance stay apart.
#include <gtest/gtest.h>

#include <algorithm>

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

// Explosion frames fill the game's 32-pixel cells at their own size; the
// fire shrinks from the full blast (stage 1) to the dying flames (stage 2).
TEST(ArtPainter, ExplosionFramesAreCellSizedAndDieDown) {
    std::vector<TCanvas> frames = PaintExplosion();
    ASSERT_EQ(frames.size(), 4u);
    for (const TCanvas& f : frames) {
        EXPECT_EQ(f.Width(), 32);
        EXPECT_EQ(f.Height(), 32);
    }
    auto fire = [](const TCanvas& c) {
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                TRGB p = c.Get(x, y);
                n += p.R > 120 && p.R > p.B + 60;  // reds, oranges and yellows
            }
        return n;
    };
    EXPECT_GT(fire(frames[1]), fire(frames[2]) * 3 / 2);
    EXPECT_GT(fire(frames[2]), fire(frames[3]) * 4);
}
