#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "DataBuilder.h"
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
