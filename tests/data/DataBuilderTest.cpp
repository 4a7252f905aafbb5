#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "ArtPainter.h"
#include "DataBuilder.h"
#include "pictures/PNGTestSupport.h"
#include "pictures/RawPictureUnit.h"

// Colour-mapped pictures hold at most 256 colours: the builder rounds
// richer art down without ever turning a visible pixel into the transparent
// black, and leaves pictures that already fit untouched.
TEST(LimitColours, RoundsRichPicturesAndKeepsBlackApart) {
    TRawPicture p(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* px = p.PixelAt(x, y);
            bool hole = (x + y) % 7 == 0;
            px[0] = hole ? 0 : static_cast<uint8_t>(x * 6);
            px[1] = hole ? 0 : static_cast<uint8_t>(y * 12);
            px[2] = hole ? 0 : 1;  // dark but visible
        }
    LimitColours(p);
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint8_t* px = p.PixelAt(x, y);
            colours.insert({px[0], px[1], px[2]});
            bool black = px[0] == 0 && px[1] == 0 && px[2] == 0;
            EXPECT_EQ(black, (x + y) % 7 == 0) << x << "," << y;
        }
    EXPECT_LE(colours.size(), 256u);
    EXPECT_GT(colours.size(), 64u);  // rounded no coarser than needed

    TRawPicture small(3, 1);
    const uint8_t before[9] = {1, 2, 3, 0, 0, 0, 250, 251, 252};
    std::copy(before, before + 9, small.Pixels.get());
    LimitColours(small);
    EXPECT_TRUE(std::equal(before, before + 9, small.Pixels.get()));
}

// The desktop icons: the player's first frame on a night-sky square with
// rounded corners, the same picture enlarged pixel for pixel at each size.
TEST(DataBuilder, IconsAreThePlayerAtEverySize) {
    const std::vector<TDataFile> icons = BuildIcons();
    ASSERT_EQ(icons.size(), IconSizes.size());
    const TCanvas player = PaintPlayer()[0];
    for (size_t i = 0; i < icons.size(); ++i) {
        const int size = IconSizes[i], scale = size / 32;
        EXPECT_EQ(icons[i].Name, "quillmoor-" + std::to_string(size) + ".png");
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_EQ(DecodeTestPNG(icons[i].Bytes, w, h, rgba), "") << size;
        ASSERT_EQ(w, size);
        ASSERT_EQ(h, size);
        auto at = [&](int x, int y) { return &rgba[(size_t(y) * size + x) * 4]; };
        // The corners are clear; the sky is opaque; the player is drawn on it.
        EXPECT_EQ(at(0, 0)[3], 0) << size;
        EXPECT_EQ(at(size - 1, size - 1)[3], 0) << size;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const TRGB c = player.Get(x, y);
                if (c == Transparent) continue;
                const uint8_t* p = at(x * scale + scale - 1, y * scale + scale - 1);
                ASSERT_EQ(TRGB({p[0], p[1], p[2]}), c) << size << " at " << x << "," << y;
                ASSERT_EQ(p[3], 255);
            }
    }
}
