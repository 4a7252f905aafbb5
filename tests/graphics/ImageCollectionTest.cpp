/*
 * Checks the image collection: how one list line becomes a named item with an image, a colour key
 * and possibly a mask, and how lookups, masks, clearing, listing and saving behave. It also checks
 * lists loaded from INI sections, from raw streams in two formats and from files. The fixture
 * writes two TGA files once for the whole suite. Each test gets a fresh, empty Collection. Log
 * output is checked with a TLogCapture made just before the calls whose messages matter.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "core/Streams.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageTestSupport.h"

namespace {

// Files shared by the collection tests, written once: a strip of four 2 x 1
// frames (RG, BW, YK, GR) without a colour key, and a 2 x 1 picture "RK".
class ImageCollectionTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so all tests share the files. The result of mkdir
    // is ignored, so a directory left by an earlier run does no harm.
    static void SetUpTestSuite() {
        Dir = TestDir() + "ic/";
        ::mkdir(Dir.c_str(), 0700);
        // One row of eight pixels, one letter each, makes the four 2 x 1 frames. The info block
        // gives 4 frames and no key flag, so items from this strip get a key only from a leading
        // "." on their line.
        WriteFileBytes(Dir + "strip.tga", ColourTga({"RGBWYKGR"}, Bytes({4, 0x00})));
        WriteFileBytes(Dir + "two.tga", ColourTga({"RK"}));
    }
    static std::string Dir;

    // gtest builds a new fixture for every test, so each test's first item sits at index 0.
    TImageCollection Collection;
};
std::string ImageCollectionTest::Dir;

TEST_F(ImageCollectionTest, GlobalCollectionExists) { EXPECT_NE(Images, nullptr); }

// A line is "file,name" with an optional third field. A leading "." sets black as the key, and
// spaces around the line are dropped. "[n]" and ":H" act as in LoadImage. A third field of "*"
// adds a mask, and any other third field is ignored. An unreadable file still gives a named item,
// and a line without a comma is all name. Blank lines and "?" lines add nothing.
TEST_F(ImageCollectionTest, LineForms) {
    struct Case {
        std::string Line;
        bool Added;
        std::string Name;
        std::vector<std::string> Rows;  // empty: no surface
        bool Keyed, Masked;
    };
    const Case cases[] = {
        {Dir + "strip.tga[1],b", true, "b", {"BW"}, false, false},
        {"." + Dir + "strip.tga[1],B", true, "B", {"BW"}, true, false},
        {"  ." + Dir + "strip.tga[2],k  ", true, "k", {"YK"}, true, false},
        {Dir + "two.tga,m,*", true, "m", {"RK"}, false, true},
        {Dir + "two.tga,n,x", true, "n", {"RK"}, false, false},
        {Dir + "two.tga:H,h", true, "h", {"KR"}, false, false},
        {Dir + "strip.tga:H[0][3],hh", true, "hh", {"GRRG"}, false, false},
        {Dir + "gone.xyz,z,*", true, "z", {}, false, false},  // unreadable: item without surface or mask
        {"nocomma", true, "nocomma", {}, false, false},
        {"", false, "", {}, false, false},
        {"    ", false, "", {}, false, false},
        {"?script", false, "", {}, false, false},
        {".?script", false, "", {}, false, false},
    };
    // All cases go into one collection, so the item a line adds sits at the count taken before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const int32_t before = Collection.Count();
        EXPECT_EQ(Collection.AddImageEx(c.Line), c.Added);
        ASSERT_EQ(Collection.Count(), before + (c.Added ? 1 : 0));
        if (!c.Added) continue;
        TImageCollectionItem* item = Collection.GetItem(before);
        EXPECT_EQ(item->Name, c.Name);
        EXPECT_EQ(Collection.Strings(before), c.Name);
        EXPECT_EQ(Picture(*item->Image), c.Rows);
        if (item->Image->HasPixels()) {
            EXPECT_EQ(item->Image->HasColorKey(), c.Keyed);
        }
        ASSERT_EQ(item->Mask != nullptr, c.Masked);
        if (c.Masked) {
            // One mask byte per pixel of "RK": 1 for the red pixel and 0 for the black one.
            EXPECT_EQ(item->Mask->Data, (std::vector<uint8_t>{1, 0}));
        }
    }
}

// A masked line whose name an earlier image has: the mask is the new one's.
TEST_F(ImageCollectionTest, MaskGoesWithItsOwnImage) {
    // Both lines are named m. The "*" on the second line must not reach the first item, so the
    // mask belongs to the image its own line loaded.
    ASSERT_TRUE(Collection.AddImageEx(Dir + "strip.tga[1],m"));
    ASSERT_TRUE(Collection.AddImageEx(Dir + "two.tga,m,*"));
    EXPECT_EQ(Collection.GetItem(0)->Mask, nullptr);
    ASSERT_NE(Collection.GetItem(1)->Mask, nullptr);
    EXPECT_EQ(Collection.GetItem(1)->Mask->Data, (std::vector<uint8_t>{1, 0}));
}

TEST_F(ImageCollectionTest, ScriptLinesWarn) {
    TLogCapture cap;
    EXPECT_FALSE(Collection.AddImageEx(".?x"));
    EXPECT_EQ(cap.Lines(), std::vector<std::string>{"[ImageCollectionUnit, TImageCollection.AddImageEx] QVScript not "
                                                    "supported. Use TImageCollectionIP to access QVScript."});
}

// Names are compared with case. With duplicate names the first item wins, and indexes outside
// 0..Count()-1 give nullptr.
TEST_F(ImageCollectionTest, LookupsCompareNamesWithCaseAndFindTheFirst) {
    Collection.AddImageEx(Dir + "strip.tga[0],b");
    Collection.AddImageEx(Dir + "strip.tga[1],B");
    Collection.AddImageEx(Dir + "strip.tga[2],b");
    ASSERT_EQ(Collection.Count(), 3);
    EXPECT_EQ(Collection.FindImage("b"), Collection.GetImage(0));
    EXPECT_EQ(Collection.FindImage("B"), Collection.GetImage(1));
    EXPECT_EQ(Collection.Find("b"), Collection.GetItem(0));
    EXPECT_EQ(Collection.GetItem(-1), nullptr);
    EXPECT_EQ(Collection.GetItem(3), nullptr);

    TLogCapture cap;
    EXPECT_EQ(Collection.Find("q"), nullptr);
    EXPECT_EQ(Collection.FindImage("Q"), nullptr);
    Collection.AssignMask("x", std::make_unique<TMask>(*Collection.GetImage(0), 1));
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{
                               "(ImageCollectionUnit, TImageCollection.Find) Image not found! (q).",
                               "(ImageCollectionUnit, TImageCollection.Find) Image not found! (Q).",
                               "(ImageCollectionUnit, TImageCollection.AssignMask) Image not found! (x).",
                           }));
    // A mask goes to the first item of the name.
    Collection.AssignMask("b", std::make_unique<TMask>(*Collection.GetImage(2), 7));
    ASSERT_NE(Collection.GetItem(0)->Mask, nullptr);
    // A mask built with value 7 over strip frame 2 ("YK") holds 7 for yellow and 0 for black.
    EXPECT_EQ(Collection.GetItem(0)->Mask->Data, (std::vector<uint8_t>{7, 0}));
    EXPECT_EQ(Collection.GetItem(2)->Mask, nullptr);
}

TEST_F(ImageCollectionTest, ClearAndDestructionFreeTheItems) {
    Collection.AddImageEx(Dir + "two.tga,one");
    // AddImageFile takes the file spec and the name separately, and the ":H" suffix still applies,
    // so "RK" comes back mirrored.
    Collection.AddImageFile(Dir + "two.tga:H", "two");
    EXPECT_EQ(Picture(*Collection.FindImage("two")), std::vector<std::string>{"KR"});
    TLogCapture cap;
    Collection.Clear();
    EXPECT_EQ(Collection.Count(), 0);
    EXPECT_TRUE(cap.Contains("<ImageCollectionUnit, TImageCollectionItem.Destroy> Destroying ICItem: one"));
    EXPECT_TRUE(cap.Contains("<ImageCollectionUnit, TImageCollectionItem.Destroy> Destroying ICItem: two"));
}

// Load is given the section name without the "*". A section whose header lacks the "*" is refused
// with a log line and adds nothing.
TEST_F(ImageCollectionTest, LoadTakesListSectionsOnly) {
    TMemoryStream text;
    text.WriteString("[*Pics]\n" + Dir + "two.tga,a\n\n." + Dir + "strip.tga[3],b\n[Normal]\nx=1\n");
    text.SetPosition(0);
    TIniFile ini(text);
    TLogCapture cap;
    Collection.Load(ini, "Normal");
    EXPECT_EQ(Collection.Count(), 0);
    EXPECT_TRUE(cap.Contains("[ImageCollectionUnit, TImageCollection.Load] Invalid section type! [*Normal]"));
    Collection.Load(ini, "Pics");
    ASSERT_EQ(Collection.Count(), 2);  // the empty line adds nothing
    EXPECT_EQ(Picture(*Collection.FindImage("b")), std::vector<std::string>{"GR"});
}

// LoadFromStream logs which reader it used. The text that opens with a "[*gfxlist]" header is read
// as V2, taking that section's lines. The others are read as V1, a plain line list ending at
// "!END" or at the end of the stream, with CRLF endings and empty lines skipped.
TEST_F(ImageCollectionTest, ListStreamsOfBothVersions) {
    struct Case {
        std::string Text;
        std::string Version;
        std::vector<std::string> Names;
    };
    const std::string a = Dir + "two.tga,a", b = Dir + "two.tga,b", c = Dir + "two.tga,c";
    const Case cases[] = {
        {a + "\n" + b + "\n!END\n" + c + "\n", "LoadListV1", {"a", "b"}},
        {a + "\r\n\r\n" + b, "LoadListV1", {"a", "b"}},  // no "!END": up to the end
        {"[*gfxlist]\r\n" + a + "\r\n" + c + "\r\n\r\n[Other]\nk=v\n", "LoadListV2", {"a", "c"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.Text);
        TImageCollection collection;
        TMemoryStream stream;
        stream.WriteString(cs.Text);
        stream.SetPosition(0);
        TLogCapture cap;
        collection.LoadFromStream(stream);
        EXPECT_TRUE(cap.Contains("<ImageCollectionUnit, TImageCollection.Load> " + cs.Version)) << cap.Text();
        std::vector<std::string> names;
        for (int32_t i = 0; i < collection.Count(); ++i) names.push_back(collection.Strings(i));
        EXPECT_EQ(names, cs.Names);
    }
}

// Both calls add to the same collection without clearing it, so b lands at index 1. A missing list
// file raises the opener's exception rather than logging.
TEST_F(ImageCollectionTest, LoadFromFileAndIniFileUseTheStreamOpener) {
    WriteFileBytes(Dir + "list.txt", Dir + "two.tga,a\n");
    WriteFileBytes(Dir + "list.ini", "[*GFXList]\n" + Dir + "two.tga,b\n");
    Collection.LoadFromFile(Dir + "list.txt");
    Collection.LoadFromIniFile(Dir + "list.ini", "GFXList");
    ASSERT_EQ(Collection.Count(), 2);
    EXPECT_EQ(Collection.Strings(1), "b");
    EXPECT_THROW(Collection.LoadFromFile(Dir + "missing.txt"), EOpenStreamError);
}

// ListItems logs one trace line per item: index, name, width x height and an Anim value. The item
// without a surface shows 0x0.
TEST_F(ImageCollectionTest, ListItemsAndSaveItems) {
    Collection.AddImageEx(Dir + "strip.tga,S");
    Collection.AddImageEx(Dir + "two.tga,t");
    Collection.AddImageEx("gone.xyz,g");
    TLogCapture cap;
    Collection.ListItems();
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{
                               "(ImageCollectionUnit, TImageCollection.ListItems) Imagecollection listing starts...",
                               "< Trace >   0. S (8x1,Anim=-1)",
                               "< Trace >   1. t (2x1,Anim=0)",
                               "< Trace >   2. g (0x0,Anim=0)",
                               "(ImageCollectionUnit, TImageCollection.ListItems) Imagecollection listing ends...",
                           }));

    const std::string saveDir = Dir + "save/";
    ::mkdir(saveDir.c_str(), 0700);
    // SaveItems writes into the working directory, so the test moves into saveDir and back.
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(saveDir.c_str()), 0);
    Collection.SaveItems();
    ASSERT_EQ(::chdir(old), 0);
    const std::string saved = ReadFileBytes(saveDir + "IC_001.bmp");
    // 26 bytes reach past the BMP height field. Offsets 18 and 22 hold the low bytes of width and
    // height, which are 2 x 1 for item 1.
    ASSERT_GE(saved.size(), 26u);
    EXPECT_EQ(saved.substr(0, 2), "BM");
    EXPECT_EQ(saved[18], 2);  // width
    EXPECT_EQ(saved[22], 1);  // height
    EXPECT_TRUE(FileExists(saveDir + "IC_000.bmp"));
    // Files are named by item index in three digits. Item 2 has no surface, so it gets no file.
    EXPECT_FALSE(FileExists(saveDir + "IC_002.bmp"));  // no surface, nothing to write
}

}  // namespace
