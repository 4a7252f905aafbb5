/*
 * Checks how MultiTransform rewrites a raw picture from a string of one-letter commands. Strip
 * lays several equal frames side by side and marks the picture as animated, and Transformed
 * applies the commands to a copy. The tests cover where each command moves pixels, command strings
 * that undo themselves, animated strips changed frame by frame, the exact log lines, blank and
 * unknown commands, and a picture with no pixels.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "pictures/RAWTRANSFORM.h"
#include "PictureTestSupport.h"

namespace {

// An animated strip of `frames` frames of w x h; InfoKind 1 with the count.
TRawPicture Strip(int frames, int w, int h) {
    // The frames sit side by side, so 4 frames of 3 x 3 make one 12 x 3 picture.
    TRawPicture pic = Pattern(frames * w, h);
    pic.InfoKind = 1;
    // The first Info byte is the frame count that MultiTransform reads.
    pic.Info = {static_cast<uint8_t>(frames), 0x40};
    return pic;
}

// Copies pixels, InfoKind and Info into a new picture, so the const source stays untouched and
// MultiTransform still sees whether the picture is animated.
TRawPicture Transformed(const TRawPicture& source, const std::string& commands) {
    TRawPicture pic(source.Width, source.Height);
    // A picture with no pixels has a null buffer, so there is nothing to copy.
    if (source.Pixels) std::copy(source.Pixels.get(), source.Pixels.get() + source.PixelBytes(), pic.Pixels.get());
    pic.InfoKind = source.InfoKind;
    pic.Info = source.Info;
    pic.MultiTransform(commands);
    return pic;
}

}  // namespace

// Each case maps every pixel of the result back to the source pixel that lands there. "R" and "r"
// swap width and height, "I" subtracts each channel from 255, and each "D" doubles both sides, so
// "DD" turns 3 x 2 into 12 x 8.
TEST(TransformTest, EachCommandMovesPixelsAsDefined) {
    const TRawPicture src = Pattern(3, 2);
    const int W = 3, H = 2;
    struct Case {
        std::string Commands;
        int Width, Height;
        std::function<TPx(int x, int y)> Old;  // the old pixel that lands at new (x, y)
    };
    const std::vector<Case> cases = {
        {"H", 3, 2, [&](int x, int y) { return PixelOf(src, W - 1 - x, y); }},
        {"V", 3, 2, [&](int x, int y) { return PixelOf(src, x, H - 1 - y); }},
        {"R", 2, 3, [&](int j, int i) { return PixelOf(src, i, H - 1 - j); }},
        {"r", 2, 3, [&](int j, int i) { return PixelOf(src, W - 1 - i, j); }},
        {"I", 3, 2, [&](int x, int y) { TPx p = PixelOf(src, x, y); return TPx{255 - p.B, 255 - p.G, 255 - p.R}; }},
        {"D", 6, 4, [&](int x, int y) { return PixelOf(src, x / 2, y / 2); }},
        {"DD", 12, 8, [&](int x, int y) { return PixelOf(src, x / 4, y / 4); }},
        {"DH", 6, 4, [&](int x, int y) { return PixelOf(src, W - 1 - x / 2, y / 2); }},
        {"HV", 3, 2, [&](int x, int y) { return PixelOf(src, W - 1 - x, H - 1 - y); }},
    };
    // The size is asserted before the pixel loop so that a wrong size cannot send PixelOf outside
    // the picture.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Commands);
        TRawPicture pic = Transformed(src, c.Commands);
        ASSERT_EQ(pic.Width, c.Width);
        ASSERT_EQ(pic.Height, c.Height);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) EXPECT_EQ(PixelOf(pic, x, y), c.Old(x, y)) << x << "," << y;
    }
    // The first row of "R" is the old first column read from bottom to top.
    TRawPicture r = Transformed(src, "R");
    // For the 3 x 2 source, "R" moves the bottom-left pixel (0, 1) to (0, 0) and the top-left
    // pixel (0, 0) to (1, 0), so the turn is clockwise.
    EXPECT_EQ(PixelOf(r, 0, 0), PixelOf(src, 0, 1));
    EXPECT_EQ(PixelOf(r, 1, 0), PixelOf(src, 0, 0));
}

// Each string must give back the same 5 x 3 picture: two mirrors, a turn and its reverse, four
// turns, and two inversions. In "RRVH" the two turns make a half turn, which V and H then undo.
// The picture is oblong, so a swap of width and height that is not undone would fail here.
TEST(TransformTest, IdentitiesRestoreThePicture) {
    const TRawPicture src = Pattern(5, 3);
    for (const char* commands : {"HH", "VV", "Rr", "rR", "RRRR", "rrrr", "II", "RRVH"}) {
        SCOPED_TRACE(commands);
        TRawPicture pic = Transformed(src, commands);
        EXPECT_EQ(pic.Width, 5);
        EXPECT_EQ(pic.Height, 3);
        EXPECT_EQ(PixelsOf(pic), PixelsOf(src));
    }
}

// Each 3 x 3 frame is cut from the 12 x 3 strip and transformed on its own, then compared with its
// slice of the transformed strip. Info must come back unchanged.
TEST(TransformTest, AnimatedStripsAreTransformedFrameByFrame) {
    const TRawPicture src = Strip(4, 3, 3);
    for (const char* commands : {"H", "R", "Vr", "HD"}) {
        SCOPED_TRACE(commands);
        TRawPicture pic = Transformed(src, commands);
        // With "D" every frame doubles, so "HD" gives 24 x 6.
        const int scale = std::string(commands).find('D') != std::string::npos ? 2 : 1;
        ASSERT_EQ(pic.Width, 12 * scale);
        ASSERT_EQ(pic.Height, 3 * scale);
        EXPECT_EQ(pic.Info, src.Info);
        for (int f = 0; f < 4; ++f) {
            TRawPicture frame(3, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) SetPixel(frame, x, y, PixelOf(src, f * 3 + x, y));
            frame.MultiTransform(commands);
            // The slice offset uses the width of the transformed frame, which is 6 after "D".
            for (int y = 0; y < frame.Height; ++y)
                for (int x = 0; x < frame.Width; ++x)
                    EXPECT_EQ(PixelOf(pic, f * frame.Width + x, y), PixelOf(frame, x, y)) << f << ":" << x << "," << y;
        }
    }
}

// Turning the whole 6 x 2 strip would give 2 x 6. Turning each 3 x 2 frame to 2 x 3 instead gives
// 4 x 3, with frame f starting at x = f * 2.
TEST(TransformTest, RotatedStripOfOblongFramesKeepsWholeFrames) {
    const TRawPicture src = Strip(2, 3, 2);  // frames 3 wide, 2 high
    TRawPicture pic = Transformed(src, "R");
    ASSERT_EQ(pic.Width, 4);
    ASSERT_EQ(pic.Height, 3);
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) EXPECT_EQ(PixelOf(pic, f * 2 + j, i), PixelOf(src, f * 3 + i, 1 - j));
}

// A frame count of 0, or one too large for a 4-pixel width (200), is logged as "Not animated." The
// picture is then transformed whole, exactly like a picture without Info.
TEST(TransformTest, StripWithoutFramesIsTransformedWhole) {
    for (uint8_t frames : {0, 200}) {
        SCOPED_TRACE(int(frames));
        TRawPicture src = Pattern(4, 2);
        src.InfoKind = 2;
        src.Info.assign(16, 0);
        src.Info[0] = frames;
        TLogCapture cap;
        TRawPicture pic = Transformed(src, "H");
        EXPECT_TRUE(cap.Contains("<RawPictureUnit, TRawPicture.MultiTransform> Not animated."));
        EXPECT_EQ(PixelsOf(pic), PixelsOf(Transformed(Pattern(4, 2), "H")));
    }
}

// Each frame of the 2-frame strip goes back through MultiTransform as a single 1 x 1 picture. That
// inner call logs its own start, size and "Not animated.", and MultiTransformEx then numbers each
// command as [i/n]. The unknown "x" is logged and skipped, and "->Single" and "Single->" mark
// where each frame goes in and comes out. The whole sequence is compared in order.
TEST(TransformTest, LogLinesOfAFrameLoopAndOfTheInterpreter) {
    TLogCapture cap;
    TRawPicture pic = Transformed(Strip(2, 1, 1), "Hx");
    const std::string mt = "<RawPictureUnit, TRawPicture.MultiTransform> ";
    const std::string ex = "<RawPictureUnit, TRawPicture.MultiTransformEx> ";
    std::vector<std::string> frameLines = {mt + "Transforming", mt + "Starting...", mt + "Transformation string: Hx", mt + "Size: 1x1",
                                           mt + "Not animated.", ex + "[1/2] H", ex + "[2/2] x",
                                           "[RAWTRANSFORM, TransformRawImage] Unknown transformation command (x)", ex + "Finished.",
                                           mt + "Single->"};
    std::vector<std::string> expected = {mt + "Starting...", mt + "Transformation string: Hx", mt + "Size: 2x1", mt + "Animated.",
                                         mt + "Framecount: 2", mt + "Framewidth: 1"};
    for (int f = 1; f <= 2; ++f) {
        expected.push_back(mt + "Processing frame " + std::to_string(f) + ".");
        expected.push_back(mt + "->Single");
        expected.insert(expected.end(), frameLines.begin(), frameLines.end());
    }
    EXPECT_EQ(cap.Lines(), expected);
}

// Commands are case-sensitive, so "h" is unknown like "X". An empty or blank string is reported as
// needing no transformation, and in every case the pixels stay unchanged.
TEST(TransformTest, BlankAndUnknownCommandsLeaveThePicture) {
    const TRawPicture src = Pattern(2, 2);
    struct Case {
        std::string Commands;
        std::string Line;
    };
    for (const Case& c : {Case{" ", "<RawPictureUnit, TRawPicture.MultiTransform> No transformation needed."},
                          Case{"", "<RawPictureUnit, TRawPicture.MultiTransform> No transformation needed."},
                          Case{"X", "[RAWTRANSFORM, TransformRawImage] Unknown transformation command (X)"},
                          Case{"h", "[RAWTRANSFORM, TransformRawImage] Unknown transformation command (h)"}}) {
        SCOPED_TRACE(c.Commands);
        TLogCapture cap;
        TRawPicture pic = Transformed(src, c.Commands);
        EXPECT_TRUE(cap.Contains(c.Line)) << cap.Text();
        EXPECT_EQ(PixelsOf(pic), PixelsOf(src));
    }
}

// A default picture has no pixels, and every command must leave it that way without failing.
TEST(TransformTest, EmptyPictureSurvivesEveryCommand) {
    TRawPicture pic;
    pic.MultiTransform("HVRrID");
    EXPECT_EQ(pic.Pixels, nullptr);
    EXPECT_EQ(pic.PixelBytes(), 0u);
}
