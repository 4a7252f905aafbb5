/*
 * Checks TImage, the pixel surface the graphics code draws with. The tests cover construction and
 * its failure, pixel access with and without per-pixel alpha, colour keys and surface alpha,
 * clipped fills, lines and blits with their exact blend values, and BMP output. They also cover
 * images built from a grey page, from raw pictures with an animation info block, and from files
 * through LoadImage, whose name may carry frame selections and transformations. Picture gives one
 * letter per pixel per row ("?" for colours without a letter), and RGBAt gives exact channels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/Exceptions.h"
#include "core/Streams.h"
#include "graphics/ImageTestSupport.h"
#include "graphics/ImageUnit.h"
#include "pictures/RawPictureUnit.h"

namespace {

// Every animation field is false or 0, so their sum is 0 only when each field is 0.
TEST(ImageTest, EmptyImageHasNoPixelsAndNeutralFields) {
    TImage image;
    EXPECT_FALSE(image.HasPixels());
    EXPECT_FALSE(image.Animated || image.RandomStartFrame || image.Looped || image.Manual || image.ColorKeyed);
    EXPECT_EQ(image.FrameCount + image.FrameDelay + image.LoopPause + image.StartFrame, 0);
    // Drawing on or from an image without pixels does nothing.
    TImage other(2, 2);
    // Both directions are tried, with the empty image as target and as source; other stays black.
    image.Draw(0, 0, other);
    other.Draw(0, 0, image);
    image.FillRect(0, 0, 1, 1, 255, 0, 0);
    EXPECT_EQ(Picture(other), (std::vector<std::string>{"KK", "KK"}));
    // A 0 x 0 image that saves nothing.
    image.SetAlpha(10);
    EXPECT_EQ(image.Width() + image.Height(), 0);
    EXPECT_FALSE(image.HasColorKey());
    EXPECT_FALSE(image.SaveBMP(TestDir() + "none.bmp"));
}

TEST(ImageTest, KeyAlphaAndSavedBMP) {
    TImage image(5, 3);
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 3);
    // On an opaque image MapRGB packs the channels as 0xRRGGBB, so (1, 2, 3) becomes 0x010203.
    EXPECT_EQ(image.MapRGB(1, 2, 3), 0x010203u);
    image.SetColorKey(image.MapRGB(1, 2, 3));
    EXPECT_TRUE(image.HasColorKey());
    EXPECT_EQ(image.ColorKey(), 0x010203u);
    image.PutPixelRGB(4, 2, 9, 8, 7);
    EXPECT_EQ(RGBAt(image, 4, 2), (TRGB{9, 8, 7}));
    image.ClearColorKey();
    EXPECT_FALSE(image.HasColorKey());
    // Surface alpha starts at 255, fully opaque.
    EXPECT_EQ(image.SurfaceAlpha(), 255);
    image.SetAlpha(160);
    EXPECT_EQ(image.SurfaceAlpha(), 160);
    // The BMP of 24 bits, rows bottom-up padded to 4 bytes; doubled at scale 2.
    for (int32_t scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::string file = TestDir() + "ops" + std::to_string(scale) + ".bmp";
        ASSERT_TRUE(image.SaveBMP(file, scale));
        const std::string bytes = ReadFileBytes(file);
        // Each BMP row holds 3 bytes per pixel, rounded up to a multiple of 4. Width 5 gives 15
        // bytes, padded to 16; at scale 2, width 10 gives 30, padded to 32. The file is the
        // 54-byte header plus the row size times the scaled height: 102 and 246 bytes.
        const size_t row = (size_t(5 * scale) * 3 + 3) & ~size_t(3);
        ASSERT_EQ(bytes.size(), 54 + row * 3 * size_t(scale));
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(uint8_t(bytes[18]), 5 * scale);
        EXPECT_EQ(uint8_t(bytes[22]), 3 * scale);
        // Offsets 18, 22 and 28 of the header hold width, height and bits per pixel. At scale 2,
        // pixel (4, 2) fills columns 8 and 9 of the first two stored rows, so copy steps both the
        // row and the column of the checked byte triple.
        EXPECT_EQ(uint8_t(bytes[28]), 24);
        // (4, 2) is the bottom row's last pixel: blue, green, red.
        for (int32_t copy = 0; copy < scale; ++copy)
            EXPECT_EQ(bytes.substr(54 + size_t(copy) * row + size_t(4 * scale + copy) * 3, 3), "\x07\x08\x09");
    }
    // A path into a directory that does not exist makes SaveBMP return false.
    EXPECT_FALSE(image.SaveBMP(TestDir() + "no/dir/x.bmp"));
}

// Opaque images keep 24 bits of a pixel value, images with per-pixel alpha
// all 32; rows lie one after the other, neighbours stay untouched.
TEST(ImageTest, PixelAccess) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        // The same checks run on an opaque image and on one from CreateAlpha32, which keeps
        // per-pixel alpha.
        std::unique_ptr<TImage> image = alpha ? TImage::CreateAlpha32(3, 2) : std::make_unique<TImage>(3, 2);
        EXPECT_EQ(image->HasAlpha(), alpha);
        image->PutPixel(1, 1, 0x89ABCDEF);
        // The opaque image drops the top byte of the stored value: 0x89ABCDEF reads back as
        // 0x00ABCDEF.
        EXPECT_EQ(image->GetPixel(1, 1), alpha ? 0x89ABCDEFu : 0x00ABCDEFu);
        EXPECT_EQ(image->Row(1)[1], image->GetPixel(1, 1));
        // Rows follow each other with no padding, so row 1 starts 3 pixels after row 0.
        EXPECT_EQ(image->Row(0) + 3, image->Row(1));
        EXPECT_EQ(image->GetPixel(0, 1), 0u);
        EXPECT_EQ(image->GetPixel(2, 1), 0u);
        EXPECT_EQ(image->GetPixel(1, 0), 0u);
        // With alpha, MapRGB sets the top byte to 0xFF, an opaque pixel.
        EXPECT_EQ(image->MapRGB(0x12, 0x34, 0x56), alpha ? 0xFF123456u : 0x123456u);
        image->FillRectRaw(0, 0, 1, 1, 0xFF654321u);
        EXPECT_EQ(image->GetPixel(0, 0), alpha ? 0xFF654321u : 0x654321u);
    }
    TImage image(2, 2);
    image.PutPixelRGB(1, 0, 0x12, 0x34, 0x56);
    EXPECT_EQ(image.GetPixel(1, 0), 0x123456u);
    // 0x123456 has no letter, so Picture shows "?" for it.
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"K?", "KK"}));
}

TEST(ImageTest, SurfaceThatCannotBeMadeRaisesAndLogs) {
    // A negative width and a width of 20000 both fail. The exception carries the same message that
    // is logged under TImage.Create.
    for (auto [w, h] : {std::pair{-1, 4}, std::pair{20000, 4}}) {
        TLogCapture cap;
        const std::string message = "Cannot create surface (" + std::to_string(w) + "x" + std::to_string(h) + ")";
        try {
            TImage image(w, h);
            ADD_FAILURE() << "no exception for " << w << "x" << h;
        } catch (const ESurfaceError& e) {
            EXPECT_EQ(e.Message(), message);
        }
        EXPECT_TRUE(cap.Contains("{ImageUnit, TImage.Create} " + message)) << cap.Text();
    }
}

TEST(ImageTest, AlphaImagesStartClearAndBlend) {
    // An alpha image starts with every pixel 0, which is black at alpha 0.
    auto bar = TImage::CreateAlpha32(3, 2);
    ASSERT_TRUE(bar->HasPixels());
    EXPECT_TRUE(bar->HasAlpha());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(bar->GetPixel(x, y), 0u);
    // Black at alpha 255, 128 and 0 over white.
    bar->PutPixel(0, 0, 0xFF000000u);
    bar->PutPixel(1, 0, 0x80000000u);
    TImage white(3, 1);
    white.FillRect(0, 0, 3, 1, 255, 255, 255);
    white.Draw(0, 0, *bar);
    // Black at full alpha over white gives 0x010101 rather than 0. Alpha 0x80 gives 0x80 in each
    // channel, and alpha 0 leaves the white unchanged.
    EXPECT_EQ(white.GetPixel(0, 0), 0x010101u);
    EXPECT_EQ(white.GetPixel(1, 0), 0x808080u);
    EXPECT_EQ(white.GetPixel(2, 0), 0xFFFFFFu);
    // Beyond the widest image: the surface error.
    EXPECT_THROW(TImage::CreateAlpha32(MaxSurfaceSize + 1, 1), ESurfaceError);
    EXPECT_TRUE(TImage::CreateAlpha32(MaxSurfaceSize, 1)->HasPixels());
}

// One source pixel drawn on one destination pixel, by the kind of source:
// the values are those of the blits the game drew with before its images
// owned their pixels (SDL 1.2's arithmetic, measured over every source,
// destination and alpha).
TEST(ImageTest, BlitArithmetic) {
    // Copy is a plain source at alpha 255, and Keyed adds the key 0x123456. Surface blends by
    // surface alpha, KeyedSurface does both, and PerPixel is a CreateAlpha32 source whose top byte
    // is the alpha. At surface alpha 128 the red channel goes 0x20 + (0xFF - 0x20) * 128 / 256 =
    // 32 + 111 = 143 = 0x8F. At 255 the source is copied, and at 0 the destination stays.
    enum TKind { Copy, Keyed, Surface, KeyedSurface, PerPixel };
    struct Case {
        TKind Kind;
        uint32_t Source, Destination;
        int32_t Alpha;  // surface alpha
        uint32_t Expected;
    };
    const Case cases[] = {
        {Copy, 0x000000, 0xFFFFFF, 255, 0x000000},
        {Keyed, 0x000000, 0xFFFFFF, 255, 0x000000},   // not the key (0x123456): copied
        {Keyed, 0x123456, 0xABCDEF, 255, 0xABCDEF},   // the key: left out
        {Keyed, 0x123457, 0xABCDEF, 255, 0x123457},
        {Surface, 0xFF8000, 0x204060, 160, 0xAB6824},  // the pause shade's alpha
        {Surface, 0x040818, 0xC86432, 208, 0x28191C},  // the message box's
        {Surface, 0xFF8000, 0x204060, 128, 0x8F6030},
        {Surface, 0xFF8000, 0x204060, 0, 0x204060},
        {Surface, 0xFF8000, 0x204060, 255, 0xFF8000},
        {KeyedSurface, 0x345678, 0x00CDEF, 100, 0x159FC1},
        {KeyedSurface, 0x123456, 0x00CDEF, 100, 0x00CDEF},
        {PerPixel, 0x01FF8000, 0x0000FF, 255, 0x0101FF},
        {PerPixel, 0x00FF8000, 0x0000FF, 255, 0x0000FF},
        {PerPixel, 0xFF000000, 0xFFFFFF, 255, 0x010101},
        {PerPixel, 0xFFFFFFFF, 0x000000, 255, 0xFFFFFF},
        {PerPixel, 0x80C80A00, 0x6432FF, 255, 0x961E80},
        {PerPixel, 0x80C80A00, 0x6432FF, 10, 0x961E80},  // surface alpha plays no part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Kind) + " " + std::to_string(c.Source) + " " + std::to_string(c.Alpha));
        std::unique_ptr<TImage> source = c.Kind == PerPixel ? TImage::CreateAlpha32(1, 1) : std::make_unique<TImage>(1, 1);
        source->PutPixel(0, 0, c.Source);
        // The per-pixel source gets the key as well. Every source gets SetAlpha, with 255 for the
        // plain and keyed kinds.
        if (c.Kind == Keyed || c.Kind == KeyedSurface || c.Kind == PerPixel) source->SetColorKey(0x123456);
        source->SetAlpha(static_cast<uint8_t>(c.Alpha));
        TImage target(1, 1);
        target.PutPixel(0, 0, c.Destination);
        target.Draw(0, 0, *source);
        EXPECT_EQ(target.GetPixel(0, 0), c.Expected);
        // On an image with per-pixel alpha the colour is the same and the
        // alpha stays, or becomes opaque under an opaque pixel.
        auto clear = TImage::CreateAlpha32(1, 1);
        clear->PutPixel(0, 0, 0x40000000u | c.Destination);
        clear->Draw(0, 0, *source);
        const bool copied = c.Kind == Copy || (c.Kind == Keyed && c.Source != 0x123456) ||
                            (c.Kind == Surface && c.Alpha == 255);
        EXPECT_EQ(clear->GetPixel(0, 0), (copied ? 0xFF000000u : 0x40000000u) | c.Expected);
    }
}

// A source of distinct pixels drawn at every position around and inside the
// target, whole and in parts reaching past every edge of the source: each
// target pixel either comes from the source pixel over it or stays.
TEST(ImageTest, DrawPartClipsAtEveryEdge) {
    // Pixel values 0x100 to 0x105, one per position, so any misplaced pixel shows.
    TImage source(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) source.PutPixel(x, y, uint32_t(0x100 + y * 3 + x));
    // Parts are x, y, width and height: the whole source, a right slice, parts starting before or
    // reaching past the source, a wide strip of row 0, and a zero-width part that draws nothing.
    const int32_t parts[][4] = {{0, 0, 3, 2}, {1, 0, 2, 2}, {-1, -1, 3, 2}, {2, 1, 5, 5}, {-5, 0, 20, 1}, {1, 1, 0, 1}};
    for (const auto& part : parts)
        for (int32_t y = -4; y <= 5; ++y)
            for (int32_t x = -4; x <= 6; ++x) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " part " + std::to_string(part[0]) + "," +
                             std::to_string(part[1]) + " " + std::to_string(part[2]) + "x" + std::to_string(part[3]));
                TImage target(4, 3);
                target.FillRectRaw(0, 0, 4, 3, 0xEEEEEE);
                target.DrawPart(x, y, part[0], part[1], part[2], part[3], source);
                for (int32_t ty = 0; ty < 3; ++ty)
                    for (int32_t tx = 0; tx < 4; ++tx) {
                        // The source pixel that would land on (tx, ty) when the part's top left
                        // goes to (x, y). It counts only inside both the part and the source;
                        // every other target pixel keeps the 0xEEEEEE fill.
                        const int32_t sx = part[0] + tx - x, sy = part[1] + ty - y;
                        const bool inPart = sx >= part[0] && sx < part[0] + part[2] && sy >= part[1] && sy < part[1] + part[3];
                        const bool inSource = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
                        ASSERT_EQ(target.GetPixel(tx, ty), inPart && inSource ? source.GetPixel(sx, sy) : 0xEEEEEEu)
                            << tx << "," << ty;
                    }
            }
}

// HLine and VLine take x, y and a length, drawing right and down. HLine(0, 3, 4) fills the first
// four pixels of row 3, and VLine(5, 0, 3) the first three of column 5. Later calls paint over
// earlier ones.
TEST(ImageTest, FillsAndLinesCoverExactlyTheirRectangles) {
    TImage image(6, 4);
    image.FillRect(1, 1, 3, 2, 255, 0, 0);
    image.HLine(0, 3, 4, 0, 255, 0);
    image.VLine(5, 0, 3, 0, 0, 255);
    image.FillRectRaw(0, 0, 2, 1, image.MapRGB(255, 255, 255));
    image.HLineRaw(3, 0, 1, image.MapRGB(255, 0, 0));
    image.VLineRaw(4, 3, 5, image.MapRGB(0, 0, 255));  // clipped at the bottom
    image.FillRect(-2, -2, 3, 3, 0, 255, 0);                                 // clipped at the top left
    EXPECT_EQ(Picture(image), (std::vector<std::string>{
                                  "GWKRKB",
                                  "KRRRKB",
                                  "KRRRKB",
                                  "GGGGBK",
                              }));
}

// Drawn at (2, 1), source columns 0 and 1 land on target columns 2 and 3. In the DrawPart call the
// part starts at source column 1, which at x = -1 is clipped, so only source column 2 reaches
// target column 0.
TEST(ImageTest, DrawAndDrawPartBlitWithClippingAndColourKey) {
    TImage source(3, 2);
    source.PutPixelRGB(0, 0, 255, 0, 0);
    source.PutPixelRGB(1, 0, 0, 255, 0);
    source.PutPixelRGB(2, 1, 0, 0, 255);  // (0,1), (1,1), (2,0) stay black

    TImage target(4, 3);
    target.FillRect(0, 0, 4, 3, 255, 255, 255);
    target.Draw(2, 1, source);  // the right column falls off
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"WWWW", "WWRG", "WWKK"}));

    target.FillRect(0, 0, 4, 3, 255, 255, 255);
    target.DrawPart(-1, 0, 1, 0, 2, 2, source);  // part (1,0)-(2,1), left column clipped
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"KWWW", "BWWW", "WWWW"}));

    // Black is transparent once the key is set.
    source.SetColorKey(0);
    target.FillRect(0, 0, 4, 3, 255, 255, 255);
    target.Draw(0, 0, source);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"RGWW", "WWBW", "WWWW"}));
}

// The page is two 16-bit values, width and height, then one grey byte per pixel. CreateTinted
// reads it from the start although the position was set to 2, and leaves the position at 2.
TEST(ImageTest, CreateTintedColoursGreyLevelsAndKeepsStreamPosition) {
    TMemoryStream grey;
    grey.WriteU16(3);
    grey.WriteU16(1);
    const uint8_t levels[] = {0, 255, 128};
    grey.WriteBuffer(levels, 3);
    grey.SetPosition(2);
    auto image = TImage::CreateTinted(grey, 200, 100, 50);
    EXPECT_EQ(grey.Position(), 2);
    ASSERT_TRUE(image->HasPixels());
    EXPECT_FALSE(image->HasColorKey());
    EXPECT_EQ(RGBAt(*image, 0, 0), (TRGB{0, 0, 0}));
    EXPECT_EQ(RGBAt(*image, 1, 0), (TRGB{200, 100, 50}));
    // 128 * 200 div 255 = 100, 128 * 100 div 255 = 50, 128 * 50 div 255 = 25
    EXPECT_EQ(RGBAt(*image, 2, 0), (TRGB{100, 50, 25}));
}

// 4000 x 4000 needs 16,000,000 grey bytes, but only two follow the size. CreateTinted logs this
// and returns an image without pixels instead of raising.
TEST(ImageTest, CreateTintedRefusesAPageShorterThanItsSize) {
    TMemoryStream grey;
    grey.WriteU16(4000);
    grey.WriteU16(4000);
    grey.WriteU16(0);
    TLogCapture cap;
    auto image = TImage::CreateTinted(grey, 255, 255, 255);
    EXPECT_FALSE(image->HasPixels());
    EXPECT_TRUE(cap.Contains("[ImageUnit, TImage.CreateTinted] Grey picture is truncated! (4000x4000)")) << cap.Text();
}

// ParseFrameSelection removes each bracket group from the name it is given and returns one cut per
// readable group, with "[n]" meaning n..n. A group it cannot read is still removed.
TEST(ImageTest, FrameSelectionsAreCutOutOfTheName) {
    struct Case {
        std::string Name, Rest;
        std::vector<std::pair<int32_t, int32_t>> Frames;
    };
    const Case cases[] = {
        {"tiles.tga[4]", "tiles.tga", {{4, 4}}},
        {"tiles.tga[0..2][5]", "tiles.tga", {{0, 2}, {5, 5}}},
        {"tiles.tga[x]", "tiles.tga", {}},
        {"tiles.tga[x][3]", "tiles.tga", {{3, 3}}},
        {"a[3..1]b", "ab", {{3, 3}}},      // Last below First becomes First
        {"a[2..]", "a", {{2, 2}}},         // missing end: a single frame
        {"a[..2]", "a", {}},               // missing start: dropped
        {"a[1..x]", "a", {{1, 1}}},
        {"pic.tga", "pic.tga", {}},
        {"a]b[1]", "a]b[1]", {}},          // "[" after the first "]": no selection
        {"a[1", "a[1", {}},
        {"pic.tga:H[1]", "pic.tga:H", {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        const TFrameList list = TImage::ParseFrameSelection(name);
        EXPECT_EQ(name, c.Rest);
        std::vector<std::pair<int32_t, int32_t>> frames;
        for (const TFrameCut& cut : list) frames.emplace_back(cut.First, cut.Last);
        EXPECT_EQ(frames, c.Frames);
    }
}

// A 4 x 2 raw picture with a given info kind and block; the cases pair each block with the
// animation fields it sets. A glyph-table block sets none, even when all bytes are 0xFF. Keyed
// images get 0, black, as their key.
TEST(ImageTest, AnimationDataComesFromTheInfoBlock) {
    struct Case {
        int32_t Kind;
        std::vector<uint8_t> Info;
        bool Animated, Manual, Keyed, RandomStart, Looped;
        int32_t Frames, Delay, Pause;
    };
    const Case cases[] = {
        {InfoShortAnimation, {0x04, 0x40}, true, false, true, false, false, 4, 0, 0},
        {InfoLongAnimation, {0x08, 0x50, 3, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, false, true, false, true, 8, 3, 0},
        {InfoShortAnimation, {0x02, 0xA1}, true, true, false, true, false, 0x102, 0, 0},
        {InfoShortAnimation, {0x00, 0x40}, false, false, true, false, false, 0, 0, 0},  // no frames
        {InfoNone, {}, false, false, false, false, false, 0, 0, 0},
        {InfoGlyphTable, std::vector<uint8_t>(32, 0xFF), false, false, false, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        TRawPicture picture(4, 2);
        // In PixelAt's bytes, index 2 is red and index 0 is blue.
        picture.PixelAt(1, 0)[2] = 0xFF;  // red
        picture.PixelAt(3, 1)[0] = 0x80;  // dark blue
        picture.InfoKind = c.Kind;
        picture.Info = c.Info;
        TLogCapture cap;
        auto image = TImage::CreateFromRawPicture(picture);
        ASSERT_TRUE(image->HasPixels());
        EXPECT_EQ(Picture(*image), (std::vector<std::string>{"KRKK", "KKK?"}));
        EXPECT_EQ(RGBAt(*image, 3, 1), (TRGB{0, 0, 0x80}));
        EXPECT_EQ(image->Animated, c.Animated);
        EXPECT_EQ(image->Manual, c.Manual);
        EXPECT_EQ(image->ColorKeyed, c.Keyed);
        EXPECT_EQ(image->RandomStartFrame, c.RandomStart);
        EXPECT_EQ(image->Looped, c.Looped);
        EXPECT_EQ(image->FrameCount, c.Frames);
        EXPECT_EQ(image->FrameDelay, c.Delay);
        EXPECT_EQ(image->LoopPause, c.Pause);
        EXPECT_EQ(image->StartFrame, 0);
        EXPECT_EQ(image->HasColorKey(), c.Keyed);
        if (c.Keyed) {
            EXPECT_EQ(image->ColorKey(), 0u);
        }
        // The log line gives width, height and info kind.
        EXPECT_TRUE(cap.Contains("<ImageUnit, TImage.CreateFromRawPicture> 4, 2, " + std::to_string(c.Kind)))
            << cap.Text();
    }
}

// CutFrames splits the width into FrameCount equal frames, 2 pixels each here, and keeps the
// listed ones in list order. FrameCount becomes the number of frames kept, and the colour key
// survives the cut.
TEST(ImageTest, CutFramesKeepsTheListedColumnsInListOrder) {
    // Four frames of 2 x 1 pixels: red, green, blue, white.
    auto strip = [] {
        auto image = std::make_unique<TImage>(8, 1);
        const char* colours = "RGBW";
        for (int32_t f = 0; f < 4; ++f)
            image->FillRect(f * 2, 0, 2, 1, colours[f] == 'R' || colours[f] == 'W' ? 255 : 0,
                            colours[f] == 'G' || colours[f] == 'W' ? 255 : 0,
                            colours[f] == 'B' || colours[f] == 'W' ? 255 : 0);
        image->Animated = true;
        image->ColorKeyed = true;
        // 8 pixels over 4 frames makes each frame 2 pixels wide.
        image->FrameCount = 4;
        image->SetColorKey(0);
        return image;
    };
    struct Case {
        TFrameList List;
        std::string Row;
        int32_t Frames;
    };
    const Case cases[] = {
        {{{2, 2}}, "BB", 1},
        {{{0, 1}, {3, 3}}, "RRGGWW", 3},
        {{{3, 3}, {0, 0}}, "WWRR", 2},
        {{{2, 9}}, "BBWW", 2},        // a range past the strip ends at its last frame
        {{{7, 7}, {1, 1}}, "GG", 1},  // frames outside the strip are dropped
        {{{-3, 1}}, "RRGGBBWW", 4},   // nothing valid: the strip stays whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        auto image = strip();
        image->CutFrames(c.List);
        EXPECT_EQ(image->FrameCount, c.Frames);
        EXPECT_EQ(Picture(*image), std::vector<std::string>{c.Row});
        EXPECT_TRUE(image->HasColorKey());
    }
}

// Four frames of 2 x 1 pixels: RG, BW, YK, GR; the info block says 4 frames
// and, with keyed, that black is transparent.
std::string StripFile(const std::string& name, bool keyed) {
    // Written under TestDir, and the path is returned. The second info byte is 0x40 when keyed,
    // the value the info-block test reads as keyed.
    const std::string file = TestDir() + name;
    WriteFileBytes(file, ColourTga({"RGBWYKGR"}, Bytes({4, keyed ? 0x40 : 0x00})));
    return file;
}

// The suffix is parsed off the file name. Frame selections and ":H" work in either order, and ":H"
// mirrors each 2 x 1 frame on its own. ":D" doubles each pixel into a 2 x 2 block, so frame 1 "BW"
// becomes two rows of "BBWW". Every result keeps the animation flags and the key.
TEST(ImageTest, LoadImageAppliesFrameSelectionsAndTransformations) {
    const std::string file = StripFile("strip.tga", true);
    struct Case {
        std::string Suffix;
        std::vector<std::string> Rows;
        int32_t Frames;
    };
    const Case cases[] = {
        {"", {"RGBWYKGR"}, 4},
        {"[2]", {"YK"}, 1},
        {"[0..1][3]", {"RGBWGR"}, 3},
        {"[x]", {"RGBWYKGR"}, 4},     // a bad number drops the selection
        {"[1..9]", {"BWYKGR"}, 3},    // ends at the last frame
        {"[7]", {"RGBWYKGR"}, 4},     // no such frame: nothing to cut
        {":H", {"GRWBKYRG"}, 4},      // each frame mirrored in place
        {":H[1]", {"WB"}, 1},
        {"[1]:H", {"WB"}, 1},
        {":D[1]", {"BBWW", "BBWW"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Suffix);
        auto image = TImage::LoadImage(file + c.Suffix);
        ASSERT_TRUE(image->HasPixels());
        EXPECT_EQ(Picture(*image), c.Rows);
        EXPECT_EQ(image->FrameCount, c.Frames);
        EXPECT_TRUE(image->Animated);
        EXPECT_TRUE(image->ColorKeyed);
        EXPECT_TRUE(image->HasColorKey());
    }
}

TEST(ImageTest, LoadImageLogsEachStep) {
    const std::string file = StripFile("steps.tga", false);
    {
        TLogCapture cap;
        auto image = TImage::LoadImage(file + "[1]");
        // Only lines with the TImage.Create tag are kept, in the order logged, so messages from
        // other units do not affect the check. The strip is unkeyed, so no key is set after the
        // cut.
        const std::string tag = "<ImageUnit, TImage.Create> ";
        std::vector<std::string> mine;
        for (const std::string& line : cap.Lines())
            if (line.rfind(tag, 0) == 0) mine.push_back(line.substr(tag.size()));
        EXPECT_EQ(mine, (std::vector<std::string>{"LoadImage(" + file + "[1])", "Before loading...",
                                                  "After loading...", "Load ok. (8x1)",
                                                  "After converting to image...", "After clipping..."}));
        EXPECT_FALSE(image->HasColorKey());
    }
    // A picture without animation data ignores the selection.
    const std::string plain = TestDir() + "plain.tga";
    WriteFileBytes(plain, ColourTga({"RGBW"}));
    TLogCapture cap;
    auto image = TImage::LoadImage(plain + "[1]");
    EXPECT_EQ(Picture(*image), std::vector<std::string>{"RGBW"});
    EXPECT_FALSE(image->Animated);
    EXPECT_TRUE(cap.Contains("<ImageUnit, TImage.Create> No clipping.")) << cap.Text();
}

TEST(ImageTest, LoadImageFailures) {
    // An unreadable picture gives an image without a surface.
    TLogCapture cap;
    // The ".xyz" name is logged as a failed load and gives an empty image, while the missing
    // ".tga" files below raise.
    auto image = TImage::LoadImage(TestDir() + "nothing.xyz[1]");
    EXPECT_FALSE(image->HasPixels());
    EXPECT_TRUE(cap.Contains("<ImageUnit, TImage.Create> Loading failed.")) << cap.Text();

    // Frame counts that leave no frame to cut: the selection is ignored.
    for (const auto& [name, info] : {std::pair{"zero.tga", Bytes({0, 0x40})}, std::pair{"many.tga", Bytes({200, 0})}}) {
        SCOPED_TRACE(name);
        const std::string file = TestDir() + name;
        WriteFileBytes(file, ColourTga({"RGBW"}, info));
        auto loaded = TImage::LoadImage(file + "[1]");
        EXPECT_EQ(Picture(*loaded), std::vector<std::string>{"RGBW"});
    }

    // A missing file raises the stream opener's exception; a colon at
    // position 1 or 2 belongs to the name, a later one starts transformations.
    const std::pair<std::string, std::string> missing[] = {
        {"C:pic.tga", "C:pic.tga"},
        {":pic.tga", ":pic.tga"},
        {"xy.tga:H", "xy.tga"},
        {"ab.tga:H[2]", "ab.tga"},
    };
    // The opener's message ends with the name it tried, so each case shows what was left after the
    // suffix was cut: ":H" and "[2]" go, while a leading "C:" or ":" stays.
    for (const auto& [name, opened] : missing) {
        SCOPED_TRACE(name);
        try {
            TImage::LoadImage(name);
            ADD_FAILURE() << "no exception";
        } catch (const EOpenStreamError& e) {
            EXPECT_EQ(e.Message(), "OpenStream failed: " + opened);
        }
    }
}

// GreySnapshot writes the layout CreateTinted reads: width and height as little-endian 16-bit
// values, then one grey byte per pixel, row by row. It leaves the stream position at the end.
TEST(ImageTest, GreySnapshotBytes) {
    TImage img(3, 2);
    img.PutPixelRGB(0, 0, 255, 255, 255);
    img.PutPixelRGB(1, 0, 255, 0, 0);
    img.PutPixelRGB(2, 0, 0, 255, 0);
    img.PutPixelRGB(0, 1, 0, 0, 255);
    img.PutPixelRGB(1, 1, 100, 150, 200);
    auto grey = GreySnapshot(&img);
    EXPECT_EQ(grey->Position(), grey->Size());
    // Row 0 is white, red and green; row 1 is blue, (100, 150, 200) and the untouched black pixel.
    const std::string expected = std::string("\x03\x00\x02\x00", 4) + std::string{char(255), char(76), char(150)} +
                                 std::string{char(28), char(140), char(0)};
    EXPECT_EQ(grey->AsString(), expected);
}

}  // namespace
