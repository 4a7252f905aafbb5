/*
 * Checks that a mask built from an image holds one byte per pixel, row by row, with zero where the
 * pixel value is zero and the given mark everywhere else. An image without pixels gives a 0 x 0
 * mask. CreateFromImage replaces both the size and the contents, and a colour key has no effect on
 * the result.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "graphics/ImageUnit.h"
#include "graphics/MaskUnit.h"

QM_TEST_UNITS("MaskUnit");

TEST(MaskTest, BlackIsTransparentAndEveryOtherColourGetsTheMark) {
    TImage image(3, 2);
    image.PutPixelRGB(1, 0, 255, 0, 0);
    image.PutPixelRGB(0, 1, 1, 1, 1);  // near-black is still opaque (non-zero pixel)
    image.PutPixelRGB(2, 1, 255, 255, 255);
    TMask mask(image, 7);
    EXPECT_EQ(mask.Width, 3);
    EXPECT_EQ(mask.Height, 2);
    // In row-major order, row 0 gives 0, 7, 0 because only (1,0) was set. Row 1 gives 7, 0, 7
    // because (0,1) and (2,1) are non-zero.
    EXPECT_EQ(mask.Data, (std::vector<uint8_t>{0, 7, 0, 7, 0, 7}));
}

TEST(MaskTest, TwoByOneImageGivesZeroAndMark) {
    TImage image(2, 1);
    image.PutPixelRGB(1, 0, 255, 0, 0);
    TMask mask(image, 1);
    EXPECT_EQ(mask.Data, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(mask.At(1, 0), 1);
    EXPECT_EQ(mask.At(2, 0), 0);   // outside reads as transparent
    EXPECT_EQ(mask.At(-1, 0), 0);
}

TEST(MaskTest, ImageWithoutSurfaceGivesEmptyMask) {
    TImage image;
    TMask mask(image, 1);
    EXPECT_EQ(mask.Width, 0);
    EXPECT_EQ(mask.Height, 0);
    EXPECT_TRUE(mask.Data.empty());
}

TEST(MaskTest, CreateFromImageReplacesEarlierContents) {
    TImage big(4, 4);
    big.FillRect(0, 0, 4, 4, 0, 255, 0);
    TMask mask(big, 3);
    TImage small(1, 2);
    small.PutPixelRGB(0, 1, 0, 0, 255);
    mask.CreateFromImage(small, 5);
    EXPECT_EQ(mask.Width, 1);
    EXPECT_EQ(mask.Height, 2);
    EXPECT_EQ(mask.Data, (std::vector<uint8_t>{0, 5}));
}

TEST(MaskTest, ReadsRunLengthEncodedColourKeyedImagesThroughTheLock) {
    // A colour-keyed image that has been drawn: the key plays no part in the mask.
    TImage image(3, 1);
    image.PutPixelRGB(0, 0, 10, 20, 30);
    image.PutPixelRGB(2, 0, 255, 255, 255);
    // The key is set and the image drawn once before the mask is built. The mask is still taken
    // from pixel values: 1 for the two set pixels and 0 for the black middle.
    image.SetColorKey(0);
    TImage screen(3, 1);
    screen.Draw(0, 0, image);
    TMask mask(image, 1);
    EXPECT_EQ(mask.Data, (std::vector<uint8_t>{1, 0, 1}));
}
