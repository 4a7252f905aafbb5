#include <gtest/gtest.h>

#include <stdexcept>

#include "pictures/PNGWriterUnit.h"
#include "pictures/PNGTestSupport.h"

namespace {

// The pixels come back as they went in, on every row of an odd-sized image.
TEST(PNGWriter, PixelsReadBack) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 3 * 2 * 4; ++i) rgba.push_back(uint8_t(i * 11));
    int32_t w = 0, h = 0;
    std::vector<uint8_t> back;
    EXPECT_EQ(DecodeTestPNG(EncodePNG(3, 2, rgba), w, h, back), "");
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, rgba);
}

TEST(PNGWriter, RefusesSizesThatDoNotFit) {
    const struct {
        int32_t W, H;
        size_t Bytes;
    } cases[] = {{0, 1, 0}, {1, -1, 4}, {70000, 1, 280000}, {2, 2, 15}, {2, 2, 17}};
    for (const auto& c : cases)
        EXPECT_THROW(EncodePNG(c.W, c.H, std::vector<uint8_t>(c.Bytes)), std::invalid_argument) << c.W << "x" << c.H;
}

}  // namespace
