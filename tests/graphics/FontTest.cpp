/*
 * Tests the bitmap font classes by building TGA, QVR, GSD and BMP fonts from small byte images, in
 * memory or in files, then checking their glyph boxes, grey pages, text widths, drawings and
 * scaling. Each font keeps BaseGlyphs at size 1 and Glyphs at its current size. SetSize and
 * SetColor rebuild the page and log a line when they refuse a value. LoadFont, LoadFonts and
 * LoadFontsFromFile read INI sections into the global Fonts slots, which FreeAllFonts empties
 * again. Drawings are checked as letter pictures of small white targets.
 */
#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "core/Streams.h"
#include "graphics/ImageTestSupport.h"
#include "graphics/QVFonts.h"

namespace {

// A greyscale TGA font page of 6 x 3 pixels with two glyphs:
//   "A" box (0,0)-(1,2), level 255;  "B" box (3,1)-(3,2), level 128.
std::string FontTga() {
    // The mask is a 256-bit set of glyph codes read from the high bit down, so byte 8 covers codes
    // 64 to 71 and 0x60 marks its second and third codes.
    std::string mask(32, '\0');
    mask[8] = 0x60;  // codes 65 and 66
    // Type 3 is the TGA greyscale type: a page 6 wide and 3 high at 8 bits a pixel.
    std::string t = TgaHeader(3, 6, 3, 8, mask);
    // Three rows of six levels: A fills columns 0 and 1 of every row, and B fills column 3 of the
    // lower two rows.
    t += Bytes({255, 255, 0, 0, 0, 0});
    t += Bytes({255, 255, 0, 128, 0, 0});
    t += Bytes({255, 255, 0, 128, 0, 0});
    // One box per set mask bit, in code order, each as 16-bit little-endian corners; the corners
    // are inclusive, so (0,0)-(1,2) gives A a 2 x 3 box.
    t += Bytes({0, 0, 0, 0, 1, 0, 2, 0});  // A: X1 Y1 X2 Y2
    t += Bytes({3, 0, 1, 0, 3, 0, 2, 0});  // B
    return t;
}

// The font reads from the stream's position, so the stream is rewound after writing.
std::unique_ptr<TTGAFont> MakeFont() {
    TMemoryStream stream;
    stream.WriteString(FontTga());
    stream.SetPosition(0);
    return std::make_unique<TTGAFont>(stream);
}

// A white target of w x h.
std::unique_ptr<TImage> WhiteTarget(int32_t w, int32_t h) {
    auto target = std::make_unique<TImage>(w, h);
    target->FillRect(0, 0, w, h, 255, 255, 255);
    return target;
}

// The grey page's bytes start with its width and height as 16-bit little-endian values, then one
// level a pixel, as the expected strings show.
std::string GreyBytes(const TFont& font) { return font.GreyPage->AsString(); }

// v must hold four values, compared as X, Y, W and H in that order.
bool SameBox(const TGlyphBox& box, std::initializer_list<int32_t> v) {
    const std::vector<int32_t> want(v);
    return box.X == want[0] && box.Y == want[1] && box.W == want[2] && box.H == want[3];
}

TEST(FontTest, TgaFontReadsGlyphTableAndGreyPage) {
    auto font = MakeFont();
    // BaseGlyphs and Glyphs agree at size 1; a code with no mask bit, such as '#', has an all-zero
    // box.
    EXPECT_TRUE(SameBox(font->BaseGlyphs['A'], {0, 0, 2, 3}));
    EXPECT_TRUE(SameBox(font->BaseGlyphs['B'], {3, 1, 1, 2}));
    EXPECT_TRUE(SameBox(font->Glyphs['B'], {3, 1, 1, 2}));
    EXPECT_TRUE(SameBox(font->Glyphs['#'], {0, 0, 0, 0}));
    EXPECT_EQ(font->LineHeight, 3);
    EXPECT_EQ(font->LetterSpace, 1);
    EXPECT_EQ(font->SpaceSpace, 10);
    EXPECT_EQ(font->Size, 1);
    EXPECT_EQ(font->FixedWidth, 0);
    EXPECT_FALSE(font->KeySet);
    EXPECT_EQ(std::make_tuple(font->ColorR, font->ColorG, font->ColorB), std::make_tuple(255, 255, 255));
    EXPECT_EQ(GreyBytes(*font), Bytes({6, 0, 3, 0, 255, 255, 0, 0, 0, 0, 255, 255, 0, 128, 0, 0, 255, 255, 0, 128, 0, 0}));

    // Without a glyph table the page is black 16 x 16 and no glyph is set.
    TMemoryStream plain;
    plain.WriteString(TgaHeader(3, 2, 1, 8, "") + Bytes({255, 255}));
    plain.SetPosition(0);
    TTGAFont bare(plain);
    // A missing glyph table gives a black 16 x 16 page; "AB" is then 1 wide, since each missing
    // glyph adds only LetterSpace and one LetterSpace comes off the total.
    EXPECT_EQ(Picture(*bare.Page), std::vector<std::string>(16, std::string(16, 'K')));
    EXPECT_EQ(bare.LineHeight, 16);
    EXPECT_EQ(bare.TextWidth("AB"), 1);
}

TEST(FontTest, TextWidth) {
    auto font = MakeFont();
    struct Case {
        int32_t Size, Fixed;
        std::string Text;
        int32_t Width;
    };
    // The widths work out as the sum of glyph width plus LetterSpace, with a blank adding
    // SpaceSpace only, minus one LetterSpace at the end. For example, "A B" is 3 + 10 + 2 - 1 =
    // 14, and "" is -1. With FixedWidth 4 each glyph or blank takes 4 plus LetterSpace. At size 2
    // the glyphs and both spacings double, but FixedWidth does not: "AB" is 6 + 6 - 2 = 10.
    const Case cases[] = {
        {1, 0, "A", 2},       {1, 0, "AB", 4},     {1, 0, "A B", 14},  // a blank adds SpaceSpace only
        {1, 0, "", -1},       {1, 0, "#", 0},      {1, 0, "A#B", 5},   // a missing glyph adds LetterSpace
        {1, 4, "AB", 9},      {1, 4, " ", 4},      {1, 4, "", -1},
        {2, 0, "AB", 8},      {2, 0, "A B", 28},   {2, 4, "AB", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text + " size " + std::to_string(c.Size) + " fixed " + std::to_string(c.Fixed));
        font->SetSize(c.Size);
        font->FixedWidth = c.Fixed;
        EXPECT_EQ(font->TextWidth(c.Text), c.Width);
    }
}

// Spacings of any size from a font's INI file: widths stop at the 32-bit
// limits, and drawing far beyond them stops without overflowing.
TEST(FontTest, HugeSpacingsDoNotOverflow) {
    auto font = MakeFont();
    font->LetterSpace = 2000000000;
    // 2 + 2e9 + 1 + 2e9 + 2 + 2e9 - 2e9 passes INT32_MAX, so the width is clamped there; the
    // negative spacing clamps to INT32_MIN.
    EXPECT_EQ(font->TextWidth("ABC"), std::numeric_limits<int32_t>::max());
    font->LetterSpace = -2000000000;
    EXPECT_EQ(font->TextWidth("ABC"), std::numeric_limits<int32_t>::min());
    font->SpaceSpace = 2000000000;
    EXPECT_EQ(font->TextWidth("   "), std::numeric_limits<int32_t>::max());
    TImage target(8, 8);
    // Nothing is checked here beyond the calls returning; each alignment places the text from a
    // clamped width.
    for (int32_t align : {0, 1, 2}) font->DrawTextTo(target, "A B A", 0, 0, align);
    font->FixedWidth = 4;
    font->LetterSpace = 2000000000;
    EXPECT_EQ(font->TextWidth("ABC"), std::numeric_limits<int32_t>::max());
    for (int32_t align : {0, 1, 2}) font->DrawTextTo(target, "AB A", 0, 0, align);
}

TEST(FontTest, DrawsColouredTextWithTheThreeAlignments) {
    auto font = MakeFont();
    font->SetColor(255, 0, 0);
    // The black key makes the page's black pixels see-through, so only the glyph pixels reach the
    // white target.
    font->SetColorKey(0, 0, 0);
    struct Case {
        int32_t Align, X;
        std::vector<std::string> Rows;
    };
    // "A#B" is 5 wide: A (2), the missing "#" (advance 1), B (1) one row down.
    const Case cases[] = {
        {0, 1, {"WRRWWWWWW", "WRRWW?WWW", "WRRWW?WWW"}},
        {1, 4, {"WWRRWWWWW", "WWRRWW?WW", "WWRRWW?WW"}},  // 4 - 5 div 2 = 2
        {2, 9, {"WWWWRRWWW", "WWWWRRWW?", "WWWWRRWW?"}},  // 9 - 5 = 4
        {7, 1, {"WRRWWWWWW", "WRRWW?WWW", "WRRWW?WWW"}},  // unknown alignment: left
    };
    // X is the left edge for alignment 0, the centre for 1 and the right edge for 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Align);
        auto target = WhiteTarget(9, 3);
        font->DrawTextTo(*target, "A#B", c.X, 0, c.Align);
        EXPECT_EQ(Picture(*target), c.Rows);
    }
    auto target = WhiteTarget(9, 3);
    font->DrawTextTo(*target, "A#B", 1, 0, 0);
    // B starts at x 5: 1, plus A's 2 and LetterSpace 1, plus the missing '#''s LetterSpace 1. Its
    // level 128 scales the red to 128.
    EXPECT_EQ(RGBAt(*target, 5, 1), (TRGB{128, 0, 0}));  // level 128 of red

    // Without a key the glyph box is copied whole, black included.
    auto plain = MakeFont();
    auto boxed = WhiteTarget(4, 3);
    plain->DrawTextTo(*boxed, "B", 0, 0, 0);
    // Unkeyed and still white, the 1 x 3 box of B lands at column 0, including the black pixel at
    // its top.
    EXPECT_EQ(Picture(*boxed), (std::vector<std::string>{"WWWW", "?WWW", "?WWW"}));
    // The default white colour at level 128 gives grey 128.
    EXPECT_EQ(RGBAt(*boxed, 0, 1), (TRGB{128, 128, 128}));
}

TEST(FontTest, FixedPitchCentresGlyphsInTheirCells) {
    auto font = MakeFont();
    font->SetColor(0, 0, 255);
    font->SetColorKey(0, 0, 0);
    font->FixedWidth = 4;
    auto target = WhiteTarget(12, 3);
    // The cells start every 5 pixels, which is FixedWidth plus LetterSpace 1, so B's cell begins
    // at 10.
    font->DrawTextTo(*target, "A B", 0, 0, 0);
    // A in cell 0 at 0 + (4 - 2) div 2; the blank takes a cell; B in cell 2 at 10 + (4 - 1) div 2.
    EXPECT_EQ(Picture(*target), (std::vector<std::string>{"WBBWWWWWWWWW", "WBBWWWWWWWW?", "WBBWWWWWWWW?"}));
}

TEST(FontTest, SetSizeReplicatesPixels) {
    auto font = MakeFont();
    font->SetColorKey(0, 0, 0);
    font->SetColor(255, 0, 0);
    // Doubling scales the page, the boxes and LineHeight; BaseGlyphs keep their size-1 boxes and
    // the colour key survives the rebuild.
    font->SetSize(2);
    EXPECT_EQ(font->Size, 2);
    EXPECT_EQ(font->LineHeight, 6);
    EXPECT_EQ(font->Page->Width(), 12);
    EXPECT_TRUE(SameBox(font->Glyphs['A'], {0, 0, 4, 6}));
    EXPECT_TRUE(SameBox(font->Glyphs['B'], {6, 2, 2, 4}));
    EXPECT_TRUE(SameBox(font->BaseGlyphs['B'], {3, 1, 1, 2}));
    EXPECT_TRUE(font->Page->HasColorKey());
    auto target = WhiteTarget(9, 6);
    font->DrawTextTo(*target, "AB", 0, 0, 0);
    EXPECT_EQ(Picture(*target), (std::vector<std::string>{
                                    "RRRRWWWWW",
                                    "RRRRWWWWW",
                                    "RRRRWW??W",
                                    "RRRRWW??W",
                                    "RRRRWW??W",
                                    "RRRRWW??W",
                                }));
    // Going back to size 1 rebuilds from the base boxes.
    font->SetSize(1);
    EXPECT_TRUE(SameBox(font->Glyphs['B'], {3, 1, 1, 2}));
    EXPECT_EQ(font->LineHeight, 3);
}

TEST(FontTest, BadSizeAndColourWarnAndChangeNothing) {
    auto font = MakeFont();
    font->SetSize(2);
    const TImage* page = font->Page.get();
    TLogCapture cap;
    // Sizes 17 and 0 are refused with a log line. Repeating the current size or colour logs
    // nothing.
    font->SetSize(17);
    font->SetSize(0);
    font->SetSize(2);  // unchanged: no rebuild
    font->SetColor(256, 0, 0);
    font->SetColor(0, -1, 0);
    font->SetColor(255, 255, 255);  // the current colour: no rebuild
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{
                               "[QVFonts, TFont.SetSize] Invalid size! (17)",
                               "[QVFonts, TFont.SetSize] Invalid size! (0)",
                               "[QVFonts, TFont.SetColor] Color is out of range! (256, 0, 0)",
                               "[QVFonts, TFont.SetColor] Color is out of range! (0, -1, 0)",
                           }));
    // The same page pointer shows that none of the calls above rebuilt the page.
    EXPECT_EQ(font->Page.get(), page);
    EXPECT_EQ(font->Size, 2);
    EXPECT_EQ(std::make_tuple(font->ColorR, font->ColorG, font->ColorB), std::make_tuple(255, 255, 255));
}

TEST(FontTest, SizeTooLargeForASurfaceKeepsTheOldSize) {
    // 256 cells of 5 pixels: 13 times as wide is beyond what a surface can hold.
    TMemoryStream stream;
    // QVR header with flags 0, cell width 5 and height 1, then one byte a row for each of the 256
    // glyphs, giving a page 1280 wide.
    stream.WriteString("QVAR" + Bytes({0, 5, 1}) + std::string(256, '\x80'));
    stream.SetPosition(0);
    TQVRFont font(stream);
    TLogCapture cap;
    font.SetSize(13);
    // Scaling by 13 would need a surface 16640 x 13; its failure is logged and then reported as an
    // invalid size.
    EXPECT_TRUE(cap.Contains("{ImageUnit, TImage.Create} Cannot create surface (16640x13)")) << cap.Text();
    EXPECT_TRUE(cap.Contains("[QVFonts, TFont.SetSize] Invalid size! (13)")) << cap.Text();
    EXPECT_EQ(font.Size, 1);
    EXPECT_EQ(font.Page->Width(), 1280);
    // Cells are laid out in code order, so glyph 1 starts at x 5.
    EXPECT_TRUE(SameBox(font.Glyphs[1], {5, 0, 5, 1}));
    font.SetSize(3);
    // Size 3 still fits: 3 x 1280 = 3840.
    EXPECT_EQ(font.Page->Width(), 3840);
}

TEST(FontTest, DrawTextDrawsOnTheDrawTarget) {
    auto font = MakeFont();
    font->SetColorKey(0, 0, 0);
    font->SetColor(0, 255, 0);
    // ImageTarget is the global draw target; while it is null, DrawText draws nothing.
    ASSERT_EQ(ImageTarget, nullptr);
    font->DrawText("A", 0, 0, 0);  // no screen: nothing happens
    auto screen = WhiteTarget(4, 3);
    ImageTarget = screen.get();
    // Right-aligned at 3, the 2-wide A covers columns 1 and 2.
    font->DrawText("A", 3, 0, 2);
    EXPECT_EQ(Picture(*screen), (std::vector<std::string>{"WGGW", "WGGW", "WGGW"}));
    // Reset so that later tests again find no draw target.
    ImageTarget = nullptr;
}

// QVAR bytes: magic, flags, cell width, glyph height, optional mask, rows.
std::string Qvr(uint8_t flags, uint8_t cellWidth, uint8_t glyphHeight, const std::string& rest) {
    return "QVAR" + Bytes({flags, cellWidth, glyphHeight}) + rest;
}

TEST(FontTest, QvrFontWithMaskDescenderAndOddCellWidth) {
    std::string mask(32, '\0');
    // Bits run from the high bit down, as in the TGA mask, so 0x40 in byte 8 marks 65 and 0x01 in
    // byte 12 marks 103.
    mask[8] = 0x40;  // "A" (65)
    mask[12] = 0x01;  // "g" (103)
    // 10-pixel rows take two bytes; the first byte's two low bits come first.
    const std::string rows = Bytes({0x03, 0x81, 0x00, 0x00,    // A
                                    0x01, 0x00, 0x00, 0xFF});  // g
    TMemoryStream stream;
    // With flags 3, LineHeight is one more than the glyph height of 2, and 'g' is drawn one row
    // lower.
    stream.WriteString(Qvr(3, 10, 2, mask + rows));
    stream.SetPosition(0);
    TQVRFont font(stream);
    EXPECT_EQ(font.LineHeight, 3);
    EXPECT_EQ(font.LetterSpace, 0);
    EXPECT_EQ(font.SpaceSpace, 10);
    EXPECT_TRUE(SameBox(font.Glyphs['A'], {0, 0, 10, 3}));
    EXPECT_TRUE(SameBox(font.Glyphs['g'], {10, 0, 10, 3}));
    EXPECT_TRUE(SameBox(font.Glyphs['B'], {0, 0, 0, 0}));
    EXPECT_EQ(Picture(*font.Page), (std::vector<std::string>{
                                       "WWWKKKKKKWKKKKKKKKKK",
                                       "KKKKKKKKKKKWKKKKKKKK",  // g sits one row lower
                                       "KKKKKKKKKKKKWWWWWWWW",
                                   }));
    // Each glyph takes its 10-pixel cell with LetterSpace 0, and the blank adds SpaceSpace 10: 10
    // + 10 + 10 + 10 = 40.
    EXPECT_EQ(font.TextWidth("Ag A"), 40);
}

TEST(FontTest, QvrFontWithoutMaskHasAll256Glyphs) {
    std::string rows;
    // Each glyph's single 3-pixel row is its code's low three bits, so codes 5, 6 and 3 draw the
    // patterns in the comment below.
    for (int c = 0; c < 256; ++c) rows += static_cast<char>(c & 7);
    TMemoryStream stream;
    stream.WriteString(Qvr(0, 3, 1, rows));
    stream.SetPosition(0);
    TQVRFont font(stream);
    // 256 cells of 3 pixels make 768, so the last glyph starts at 765.
    EXPECT_EQ(font.Page->Width(), 768);
    EXPECT_TRUE(SameBox(font.Glyphs[255], {765, 0, 3, 1}));
    font.SetColorKey(0, 0, 0);
    auto target = WhiteTarget(9, 1);
    font.DrawTextTo(*target, Bytes({5, 6, 3}), 0, 0, 0);  // 101, 110, 011
    // A white glyph on a white target leaves no trace; the red colour then shows the set pixels.
    EXPECT_EQ(Picture(*target), std::vector<std::string>{"WWWWWWWWW"});
    font.SetColor(255, 0, 0);
    font.DrawTextTo(*target, Bytes({5, 6, 3}), 0, 0, 0);
    EXPECT_EQ(Picture(*target), std::vector<std::string>{"RWRRRWWRR"});
}

TEST(FontTest, BadFontDataNeverCrashes) {
    struct Case {
        std::string Name, Bytes;
    };
    // Each stream is broken differently, yet colour, size, drawing and width calls on the
    // resulting font must all return.
    const Case cases[] = {
        {"wrong magic", "QVAX" + Bytes({0, 8, 16})},
        {"header cut short", "QVAR" + Bytes({0})},
        {"glyph rows missing", Qvr(2, 8, 16, std::string(32, '\xFF') + "\x01\x02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream;
        stream.WriteString(c.Bytes);
        stream.SetPosition(0);
        TQVRFont font(stream);
        font.SetColor(10, 20, 30);
        font.SetSize(3);
        auto target = WhiteTarget(4, 4);
        font.DrawTextTo(*target, "AB g", 0, 0, 1);
        font.TextWidth("AB");
    }
    // TGA pages cut short or with boxes whose corners are swapped.
    std::string swapped = FontTga();
    // The fourth byte from the end is the low byte of B's X2, so X2 becomes 0, left of X1 = 3.
    swapped[swapped.size() - 4] = 0;  // B: X2 = 0 < X1 = 3
    // Cuts at 60 and 20 bytes end inside the glyph table and inside the header or pixels.
    for (const std::string& bytes : {FontTga().substr(0, 60), FontTga().substr(0, 20), swapped}) {
        TMemoryStream stream;
        stream.WriteString(bytes);
        stream.SetPosition(0);
        TTGAFont font(stream);
        font.SetSize(2);
        auto target = WhiteTarget(4, 4);
        font.DrawTextTo(*target, "AB", 0, 0, 2);
    }

    TLogCapture cap;
    TMemoryStream stream;
    stream.WriteString("nonsense");
    stream.SetPosition(0);
    TQVRFont font(stream);
    // A stream that is not QVR leaves the font with no page and logs why.
    EXPECT_EQ(font.Page, nullptr);
    EXPECT_TRUE(cap.Contains("[QVFonts, TQVRFont.Create] Not a QVR font file!")) << cap.Text();
    // A TGA font whose file is missing raises the stream opener's exception.
    try {
        // Given a bare name, TTGAFont opens that name with ".tga" appended, as the message shows.
        TTGAFont missing("nofont");
        ADD_FAILURE() << "no exception";
    } catch (const EOpenStreamError& e) {
        EXPECT_EQ(e.Message(), "OpenStream failed: nofont.tga");
    }
}

// Runs in a private directory so that font file names stay relative (the BMP
// font splits its name at the first ".").
class FontFileTest : public ::testing::Test {
protected:
    // The mkdir result is not checked, so a directory left from an earlier run is reused. Old
    // keeps the previous working directory for TearDown.
    void SetUp() override {
        Dir = TestDir() + "fonts/";
        ::mkdir(Dir.c_str(), 0700);
        ASSERT_NE(::getcwd(Old, sizeof Old), nullptr);
        ASSERT_EQ(::chdir(Dir.c_str()), 0);
        WriteFileBytes("f.tga", FontTga());
    }
    void TearDown() override {
        // Empties the global slots that the INI tests fill, before the working directory is
        // restored.
        FreeAllFonts();
        ASSERT_EQ(::chdir(Old), 0);
    }
    std::string Dir;
    char Old[4096] = {};
};

TEST_F(FontFileTest, GsdAndBmpFonts) {
    // Records: code, X1, Y1, X2, Y2; a cut-off last record is ignored.
    const std::string bmf = Bytes({'A', 0, 0, 0, 0, 0, 0, 1, 0}) + Bytes({'B', 2, 0, 0, 0, 2, 0, 0, 0}) + "C1234";
    // Width 3, height 2, then one byte a level: 255 0 128 over 0 255 0.
    WriteFileBytes("g.gsd", Bytes({3, 0, 2, 0, 255, 0, 128, 0, 255, 0}));
    WriteFileBytes("g.bmf", bmf);
    TGSDFont gsd("g", 0, 255, 0);
    // The page is tinted with the green passed in, while the Color fields stay white.
    EXPECT_EQ(RGBAt(*gsd.Page, 0, 0), (TRGB{0, 255, 0}));
    EXPECT_EQ(RGBAt(*gsd.Page, 2, 0), (TRGB{0, 128, 0}));
    EXPECT_EQ(std::make_tuple(gsd.ColorR, gsd.ColorG, gsd.ColorB), std::make_tuple(255, 255, 255));
    EXPECT_TRUE(SameBox(gsd.Glyphs['A'], {0, 0, 1, 2}));
    EXPECT_TRUE(SameBox(gsd.Glyphs['B'], {2, 0, 1, 1}));
    EXPECT_TRUE(SameBox(gsd.Glyphs['C'], {0, 0, 0, 0}));
    EXPECT_EQ(gsd.LineHeight, 2);
    EXPECT_EQ(gsd.FileName, "g");
    EXPECT_EQ(GreyBytes(gsd), Bytes({3, 0, 2, 0, 255, 0, 128, 0, 255, 0}));

    WriteFileBytes("b.tga", ColourTga({"RGBW"}));
    WriteFileBytes("b.bmf", bmf);
    TBMPFont bmp("b.tga");
    EXPECT_EQ(Picture(*bmp.Page), std::vector<std::string>{"RGBW"});
    // The file name is cut at its first '.'.
    EXPECT_EQ(bmp.FileName, "b");
    EXPECT_TRUE(SameBox(bmp.Glyphs['B'], {2, 0, 1, 1}));
    EXPECT_EQ(bmp.LineHeight, 1);
    // Grey levels (R*30 + G*59 + B*11) div 100.
    EXPECT_EQ(GreyBytes(bmp), Bytes({4, 0, 1, 0, 76, 150, 28, 255}));
    EXPECT_THROW(TBMPFont("none"), EOpenStreamError);

    // A grey page far larger than its file is refused at every scale, before
    // anything of its claimed size is allocated.
    WriteFileBytes("h.gsd", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}));
    WriteFileBytes("h.bmf", "");
    // The header claims 65535 x 65535 pixels from a 7-byte file; both the size-1 page and the
    // size-2 rebuild stay without pixels.
    TGSDFont huge("h", 255, 255, 255);
    EXPECT_FALSE(huge.Page->HasPixels());
    TLogCapture cap;
    huge.SetSize(2);
    EXPECT_FALSE(huge.Page->HasPixels());
    EXPECT_EQ(cap.Lines(), std::vector<std::string>{
                               "[ImageUnit, TImage.CreateTinted] Grey picture is truncated! (65535x65535)"});
}

// Big sets every key and names slot 5; Plain gives a name without extension. Keyless names slot 1,
// NoFile lacks a file, Odd has an unknown type, and Far names slot 16. [*Set] lists section names
// one a line, and Fam.N are numbered sections.
const char* const FontIni =
    "[Big]\n"
    "File=f.tga\nType=tga\nColor=FF0000\nColorKey=000000\nSize=2\nLetterSpace=3\nSpaceSpace=4\nName=Large\nSlot=5\n"
    "[Plain]\n"
    "File=f\nType=TGAFONT\n"
    "[Keyless]\n"
    "File=f.tga\nType=TGA\nColorKey=010101\nSlot=1\n"
    "[NoFile]\nType=TGA\n"
    "[Odd]\nFile=f.tga\nType=PNG\n"
    "[Far]\nFile=f.tga\nType=TGA\nSlot=16\n"
    "[*Set]\nPlain\nKeyless\nBig\n"
    "[Fam.0]\nFile=f.tga\nType=TGA\nName=zero\n"
    "[Fam.2]\nFile=f.tga\nType=TGA\nName=two\n";

TEST_F(FontFileTest, LoadFontReadsItsSection) {
    TMemoryStream text;
    text.WriteString(FontIni);
    text.SetPosition(0);
    TIniFile ini(text);

    // The last argument is the slot used when the section names none; Big names 5, so slot 0 stays
    // empty.
    TFont* big = LoadFont(ini, "Big", 0);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(Fonts[5].get(), big);
    EXPECT_EQ(Fonts[0], nullptr);
    EXPECT_EQ(std::make_tuple(big->ColorR, big->ColorG, big->ColorB), std::make_tuple(255, 0, 0));
    EXPECT_TRUE(big->KeySet);
    EXPECT_EQ(big->Size, 2);
    EXPECT_EQ(big->LineHeight, 6);
    EXPECT_EQ(big->LetterSpace, 3);
    EXPECT_EQ(big->SpaceSpace, 4);
    EXPECT_EQ(big->DisplayName, "Large");
    EXPECT_EQ(big->FileName, "f.tga");
    auto target = WhiteTarget(4, 6);
    big->DrawTextTo(*target, "A", 0, 0, 0);
    // At size 2 the 2 x 3 A becomes 4 x 6 and fills the red target.
    EXPECT_EQ(Picture(*target), std::vector<std::string>(6, "RRRR"));

    TFont* plain = LoadFont(ini, "Plain", 7);  // default extension, default slot, white
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Fonts[7].get(), plain);
    EXPECT_EQ(plain->FileName, "f.tga");
    EXPECT_EQ(plain->DisplayName, "Plain");
    EXPECT_FALSE(plain->KeySet);
    TFont* keyless = LoadFont(ini, "Keyless", 0);
    ASSERT_NE(keyless, nullptr);
    // Even with its ColorKey line, Keyless ends up unkeyed, in the font and on its page.
    EXPECT_FALSE(keyless->KeySet);
    EXPECT_FALSE(keyless->Page->HasColorKey());

    TFont* far = LoadFont(ini, "Far", 0);  // outside the slots: returned, stored nowhere
    ASSERT_NE(far, nullptr);
    for (const auto& slot : Fonts) EXPECT_NE(slot.get(), far);

    TLogCapture cap;
    EXPECT_EQ(LoadFont(ini, "NoFile", 3), nullptr);
    EXPECT_EQ(LoadFont(ini, "Odd", 3), nullptr);
    EXPECT_EQ(Fonts[3], nullptr);
    // Each failure first logs the section's name, then the reason; the unknown type also lists the
    // accepted ones.
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{
                               "(QVFonts, LoadFont) NoFile",
                               "[QVFonts, LoadFont] File name not specified!",
                               "(QVFonts, LoadFont) Odd",
                               "[QVFonts, LoadFont] Unknown font type! (PNG)",
                               "[QVFonts, LoadFont] Valid types: BMP, GSD, QVR, TGA",
                           }));
}

TEST_F(FontFileTest, LoadFontsFillsTheSlots) {
    WriteFileBytes("fonts.ini", FontIni);
    LoadFontsFromFile("fonts.ini", "Set");  // line i is slot i unless the section names one
    ASSERT_NE(Fonts[0], nullptr);
    ASSERT_NE(Fonts[1], nullptr);
    ASSERT_NE(Fonts[5], nullptr);
    EXPECT_EQ(Fonts[0]->DisplayName, "Plain");
    EXPECT_EQ(Fonts[1]->DisplayName, "Keyless");
    EXPECT_EQ(Fonts[5]->DisplayName, "Large");
    EXPECT_EQ(Fonts[2], nullptr);

    TMemoryStream text;
    text.WriteString(FontIni);
    text.SetPosition(0);
    TIniFile ini(text);
    // Only Fam.0 and Fam.2 exist, so exactly two slots are filled.
    LoadFonts(ini, "Fam");  // frees the earlier fonts, then Fam.0 .. Fam.15
    int32_t filled = 0;
    for (const auto& slot : Fonts) filled += slot ? 1 : 0;
    EXPECT_EQ(filled, 2);
    ASSERT_NE(Fonts[0], nullptr);
    ASSERT_NE(Fonts[2], nullptr);
    EXPECT_EQ(Fonts[0]->DisplayName, "zero");
    EXPECT_EQ(Fonts[2]->DisplayName, "two");

    FreeAllFonts();
    for (const auto& slot : Fonts) EXPECT_EQ(slot, nullptr);
    // A missing INI file raises the stream opener's exception.
    EXPECT_THROW(LoadFontsFromFile("missing.ini", "Set"), EOpenStreamError);
}

}  // namespace
