// The built archive Quillmoor.data, loaded through the engine as the game
// loads it.
#include <gtest/gtest.h>

#include "BuildPaths.h"

#include <SDL.h>

#include <set>

#include "DataBuilder.h"
#include "common/TestSupport.h"
#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"
#include "core/StringList.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "starmap/ISBInterpreterUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"
#include "storage/QVStream.h"

namespace {

const std::string ArchiveName = std::string(QM_BINARY_DIR) + "/Quillmoor.data";
const std::string DataDir = std::string(QM_DATA_SOURCE_DIR);

class GameData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VolumeManager->Mount(ArchiveName, 100, true); }
    static void TearDownTestSuite() { VolumeManager->Unmount(ArchiveName); }
    void SetUp() override { ASSERT_NE(VolumeManager->GetVolume(ArchiveName), nullptr) << "build the gamedata target"; }
};

const char* const AllFiles[] = {"Quillmoor.ini", "Quillmoor.mpk", "starmap.isb", "solmap.isb", "tiles.tga",
                                "player.tga",    "enemy1.tga",    "enemy2.tga",  "enemy3.tga", "explosion.tga",
                                "circle.tga",    "stars.tga",     "path.tga",    "logobig.tga", "logosml.tga",
                                "qvlogol.tga",   "font.tga",      "font2.tga",   "sfxbomb.wav", "sfxboom.wav",
                                "sfxrock.wav",   "sfxenergy.wav", "sfxbombs.wav", "sfxlife.wav", "sfxdot.wav",
                                "sfxenemy.wav",  "sfxplayer.wav", "sfxwon.wav",  "sfxmove.wav", "sfxselect.wav",
                                "sfxmapmove.wav", "sfxmapgo.wav"};

}  // namespace

TEST_F(GameData, ArchiveHoldsEveryFileAndPicturesUseFilters) {
    TMAD4MidLevel* volume = VolumeManager->GetVolume(ArchiveName);
    ASSERT_NE(volume, nullptr);
    for (const char* name : AllFiles) EXPECT_TRUE(volume->Exists(name)) << name;
    EXPECT_EQ(volume->FileCount(), static_cast<int32_t>(std::size(AllFiles)));
    // The level-2 search picks a filter for some pictures: the packed stream
    // starts with its method byte, whose low three bits name the filter.
    int filtered = 0;
    for (const char* name : {"logobig.tga", "logosml.tga", "qvlogol.tga", "font.tga", "starmap.isb"}) {
        TMAD4FileData* f = volume->GetFile(volume->IndexOf(name));
        ASSERT_NE(f, nullptr);
        uint8_t method = 0;
        volume->Stream->SetPosition(f->DataStart);
        volume->Stream->ReadU8(method);
        filtered += (method & 7) != 0;
    }
    EXPECT_GT(filtered, 0);
}

TEST_F(GameData, IniHasElevenSectionsAndTheImageList) {
    TIniFile ini("Quillmoor.ini");
    EXPECT_EQ(ini.Sections->Count(), 11);
    ASSERT_EQ(ini.ListItemCount("GFXList"), 22);
    EXPECT_EQ(ini.ReadListItem("GFXList", 0), "explosion.tga:D,Explosion");
    EXPECT_EQ(ini.ReadListItem("GFXList", 21), ".tiles.tga[7],x");
    EXPECT_EQ(ini.ReadString("original", "FILE", "", ""), "font.tga");
    EXPECT_EQ(ini.ReadString("Metro", "File", "", ""), "font2.tga");
    int32_t r = 0, g = 0, b = 0;
    ini.ReadRGB("Blue", "Color", 0, 0, 0, r, g, b, "");
    EXPECT_EQ((std::vector<int32_t>{r, g, b}), (std::vector<int32_t>{0x40, 0x80, 0xD0}));
    EXPECT_EQ(ini.ListItemCount("Menu.Fonts"), 3);
    EXPECT_EQ(ini.ReadListItem("Game.Fonts", 2), "Metro");
    EXPECT_EQ(ini.SectionType("Menu1"), 1);
    EXPECT_EQ(ini.SectionType("Gray"), 0);
}

TEST_F(GameData, MenuSectionsPassTheSetupCommands) {
    TIniFile ini("Quillmoor.ini");
    for (const char* section : {"Menu1", "Menu2"}) {
        std::string group = std::string("test") + section;
        for (int32_t i = 0; i < ini.ListItemCount(section); ++i)
            SetupCommandHandler->AddCommands("Menu", group, ini.ReadListItem(section, i));
        EXPECT_EQ(SetupCommandHandler->GetValue(group, "X"), "320");
        EXPECT_EQ(SetupCommandHandler->GetValue(group, "Width"), "540");
        EXPECT_EQ(SetupCommandHandler->GetValue(group, "KeyUp"), "273");
        EXPECT_EQ(SetupCommandHandler->GetValue(group, "KeySelect"), "13");
        EXPECT_EQ(SetupCommandHandler->GetValue(group, "KeyEscape"), "27");
        EXPECT_EQ(SetupCommandHandler->GetValue(group, "RowHeight"), "44");
        EXPECT_EQ(SetupCommandHandler->GetValues(group, "ItemExt")->Count(), 1);
    }
    EXPECT_EQ(SetupCommandHandler->GetValue("testMenu1", "Height"), "264");
    EXPECT_EQ(SetupCommandHandler->GetValue("testMenu2", "Height"), "220");
    EXPECT_EQ(SetupCommandHandler->GetValue("testMenu2", "ItemExt"),
              "\"New game=N\" \"Instructions=I\" \"Controls=K\" \"Level editor=E\" \"Quit=Q\"");
}

TEST_F(GameData, ImageListLoadsEveryImage) {
    TLogCapture cap;
    TIniFile ini("Quillmoor.ini");
    Images->Clear();
    Images->Load(ini, "GFXList");
    ASSERT_EQ(Images->Count(), 22);
    for (const auto& line : cap.Lines()) {
        EXPECT_EQ(line.find("Image not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("Loading failed"), std::string::npos) << line;
    }
    for (int32_t i = 0; i < Images->Count(); ++i) {
        TImage* image = Images->GetImage(i);
        ASSERT_TRUE(image->HasPixels()) << Images->Strings(i);
        std::string name = Images->Strings(i);
        int w = name == "Explosion" ? 128 : name == "3" ? 256 : 32;
        EXPECT_EQ(image->Width(), w) << name;
        EXPECT_EQ(image->Height(), 32) << name;
        // Every cell picture but the opaque dot is keyed.
        EXPECT_EQ(image->HasColorKey(), name != ".") << name;
    }
    Images->Clear();
}

TEST_F(GameData, PicturesHaveTheirFramesAndFlags) {
    struct Expect {
        const char* name;
        int w, h, frames, delay;
        bool keyed, looped, randomStart;
    };
    const Expect table[] = {
        {"tiles.tga", 256, 32, 8, 0, false, false, false},   {"player.tga", 128, 32, 4, 0, true, false, false},
        {"enemy1.tga", 128, 32, 4, 0, true, false, false},   {"enemy2.tga", 128, 32, 4, 0, true, false, false},
        {"enemy3.tga", 256, 32, 8, 5, true, true, true},     {"explosion.tga", 64, 16, 4, 0, true, false, false},
        {"circle.tga", 256, 32, 8, 3, true, true, false},    {"stars.tga", 48, 16, 3, 0, true, false, false},
        {"path.tga", 7, 7, 1, 0, true, false, false},
    };
    for (const Expect& e : table) {
        auto image = TImage::LoadImage(e.name);
        ASSERT_TRUE(image->HasPixels()) << e.name;
        EXPECT_EQ(image->Width(), e.w) << e.name;
        EXPECT_EQ(image->Height(), e.h) << e.name;
        EXPECT_TRUE(image->Animated) << e.name;
        EXPECT_EQ(image->FrameCount, e.frames) << e.name;
        EXPECT_EQ(image->FrameDelay, e.delay) << e.name;
        EXPECT_EQ(image->ColorKeyed, e.keyed) << e.name;
        EXPECT_EQ(image->Looped, e.looped) << e.name;
        EXPECT_EQ(image->RandomStartFrame, e.randomStart) << e.name;
        EXPECT_FALSE(image->Manual) << e.name;
    }
    // The explosion doubled by ":D" fills a cell per frame.
    auto explosion = TImage::LoadImage("explosion.tga:D");
    EXPECT_EQ(explosion->Width(), 128);
    EXPECT_EQ(explosion->Height(), 32);
    EXPECT_EQ(explosion->FrameCount, 4);
    // The star map cuts single frames out of the star icons.
    auto star = TImage::LoadImage("stars.tga[1]");
    EXPECT_EQ(star->Width(), 16);
    EXPECT_EQ(star->FrameCount, 1);
}

// The files as stored: image type, the image ID (the animation info or the
// glyph mask), and the stored size, so a strip kept vertical in the file is
// told apart from one stored side by side.
TEST_F(GameData, PictureFilesHaveTheirShapes) {
    struct Expect {
        const char* name;
        int type, width, height;
        std::string id;  // leading bytes of the image ID
        int idLength;
    };
    const std::string V = std::string(3, '\0');
    const Expect table[] = {
        {"tiles.tga", 1, 32, 256, std::string("\x08\x00\x00", 3) + V + "\x80", 16},
        {"circle.tga", 1, 32, 256, std::string("\x08\x50\x03", 3) + V + "\x80", 16},
        {"enemy3.tga", 1, 256, 32, std::string("\x08\x70\x05", 3) + V + std::string(1, '\0'), 16},
        {"player.tga", 1, 128, 32, "\x04\x40", 2},
        {"enemy1.tga", 1, 128, 32, "\x04\x40", 2},
        {"enemy2.tga", 1, 128, 32, "\x04\x40", 2},
        {"explosion.tga", 1, 64, 16, "\x04\x40", 2},
        {"stars.tga", 1, 48, 16, "\x03\x40", 2},
        {"path.tga", 1, 7, 7, "\x01\x40", 2},
        {"font.tga", 3, -1, 20, "", 32},
        {"font2.tga", 3, -1, 19, "", 32},
        {"logobig.tga", 2, 640, 100, "", 0},
        {"logosml.tga", 2, 160, 108, "", 0},
        {"qvlogol.tga", 2, 320, 48, "", 0},
    };
    for (const Expect& e : table) {
        auto file = VolumeManager->Open(e.name);
        ASSERT_NE(file, nullptr) << e.name;
        std::string tga = file->AsString();
        ASSERT_GE(tga.size(), 18u + e.idLength) << e.name;
        auto u16 = [&](size_t at) { return static_cast<uint8_t>(tga[at]) | static_cast<uint8_t>(tga[at + 1]) << 8; };
        EXPECT_EQ(static_cast<uint8_t>(tga[0]), e.idLength) << e.name;
        EXPECT_EQ(static_cast<uint8_t>(tga[2]), e.type) << e.name;
        if (e.width >= 0) {
            EXPECT_EQ(u16(12), e.width) << e.name;
        }
        EXPECT_EQ(u16(14), e.height) << e.name;
        EXPECT_EQ(tga.substr(18, e.id.size()), e.id) << e.name;
    }
}

TEST_F(GameData, LogosFitTheirPlacesOnScreen) {
    auto big = TImage::LoadImage("logobig.tga");
    auto small = TImage::LoadImage("logosml.tga");
    auto maker = TImage::LoadImage("qvlogol.tga");
    ASSERT_TRUE(big->HasPixels() && small->HasPixels() && maker->HasPixels());
    EXPECT_LE(big->Width(), 640);
    EXPECT_LE(10 + big->Height(), 112);  // above the star-map heading and the menu box at 134
    EXPECT_LE(small->Width(), 160);     // the panel right of the 480-pixel view
    EXPECT_LE(small->Height(), 116);     // above the panel labels
    EXPECT_LE(160 + maker->Width(), 640);
    EXPECT_LE(420 + maker->Height(), 480);
}

TEST_F(GameData, FontSetsLoadAndMeasureText) {
    LoadFontsFromFile("Quillmoor.ini", "Menu.Fonts");
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(Fonts[slot], nullptr) << slot;
        EXPECT_EQ(Fonts[slot]->LineHeight, 20);
        EXPECT_TRUE(Fonts[slot]->KeySet);
    }
    EXPECT_EQ(Fonts[3], nullptr);
    EXPECT_EQ(Fonts[1]->ColorR, 0xD0);
    EXPECT_GT(Fonts[0]->TextWidth("Continue"), 50);
    EXPECT_LT(Fonts[0]->TextWidth("Continue"), 120);
    // Every character of the font has a glyph; others only advance.
    for (char c : FontCharacters) EXPECT_GT(Fonts[0]->Glyphs[static_cast<unsigned char>(c)].W, 0) << c;
    EXPECT_EQ(Fonts[0]->Glyphs['#'].W, 0);
    // The panel's numbers: digits and the minus sign of a negative energy.
    for (char c : std::string("-0123456789")) EXPECT_GT(Fonts[0]->Glyphs[static_cast<unsigned char>(c)].W, 0) << c;
    // A comma sits low in the line box, an apostrophe high.
    EXPECT_GT(Fonts[0]->Glyphs[','].Y, Fonts[0]->Glyphs['A'].Y);
    EXPECT_LT(Fonts[0]->Glyphs['\''].Y + Fonts[0]->Glyphs['\''].H, Fonts[0]->Glyphs['A'].Y + Fonts[0]->Glyphs['A'].H);

    LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    ASSERT_NE(Fonts[2], nullptr);
    EXPECT_EQ(Fonts[2]->LineHeight, 19);
    for (char c : Font2Characters) EXPECT_GT(Fonts[2]->Glyphs[static_cast<unsigned char>(c)].W, 0) << c;
    EXPECT_GT(Fonts[2]->TextWidth("PLEIADES    <<<    WARP"), 100);
    // The strip's "<<<" reads as three arrows: each as tall as most of a
    // capital, its box with a clear column on either side of the ink.
    const TGlyphBox& arrow = Fonts[2]->Glyphs['<'];
    EXPECT_GE(arrow.H * 3, Fonts[2]->Glyphs['A'].H * 2);
    const TImage& page = *Fonts[2]->Page;
    const uint32_t clear = 0;  // the font's key colour, black
    for (int y = arrow.Y; y < arrow.Y + arrow.H; ++y) {
        EXPECT_EQ(page.GetPixel(arrow.X, y), clear) << y;
        EXPECT_EQ(page.GetPixel(arrow.X + arrow.W - 1, y), clear) << y;
    }
    FreeAllFonts();
}

TEST_F(GameData, StarMapProgramsDrawTheSky) {
    for (const char* name : {"starmap.isb", "solmap.isb"}) {
        TLogCapture cap;
        TISBInterpreter isb;
        isb.Load(std::string(name));
        auto sky = isb.Run();
        ASSERT_NE(sky, nullptr);
        ASSERT_TRUE(sky->HasPixels());
        EXPECT_EQ(sky->Width(), 1280) << name;
        EXPECT_EQ(sky->Height(), 320) << name;
        // The programs stay inside the format: the interpreter had nothing to make safe.
        EXPECT_EQ(cap.Text().find("TISBInterpreter.Run"), std::string::npos) << cap.Text();
        // A grid line crosses the sky at y 16 in a clear patch near the top right.
        EXPECT_NE(sky->GetPixel(1270, 16), sky->GetPixel(1270, 20)) << name;
    }
    // The galaxy program ends with the end byte.
    auto galaxy = StreamOpener->OpenStream("starmap.isb");
    galaxy->Seek(-1, TSeekOrigin::End);
    uint8_t last = 0;
    galaxy->ReadU8(last);
    EXPECT_EQ(last, 255);
}

namespace {

// Walks an ISB program by the operand sizes of the opcodes the star maps
// use; returns the opcodes in order, or fails on an unknown opcode, on an
// operand that runs past the end and on bytes after the end byte 255.
std::vector<int> ProgramOpcodes(const std::string& isb) {
    std::vector<int> ops;
    const auto* b = reinterpret_cast<const uint8_t*>(isb.data());
    size_t p = 8, n = isb.size();
    auto w = [&](size_t at) { return at + 1 < n ? static_cast<size_t>(b[at] | b[at + 1] << 8) : 0; };
    while (p < n) {
        int op = b[p++];
        ops.push_back(op);
        size_t size = 0;
        switch (op) {
            case 0: size = p + 1 < n ? 2 + 3 * b[p + 1] : 2; break;
            case 1: size = p + 1 < n ? 2 + 4 * b[p + 1] : 2; break;
            case 3: size = 5 + w(p + 1) * w(p + 3); break;
            case 5: case 10: case 16: size = 1; break;
            case 6: size = 2 + 4 * w(p); break;
            case 7: size = 0; break;
            case 12: case 13: size = 7; break;
            case 14: size = 9 + w(p + 4) * w(p + 6); break;
            case 15: size = 3 + 2 * w(p + 1); break;
            case 22: size = 5 + 4 * w(p + 1) * w(p + 3); break;
            case 255:
                EXPECT_EQ(p, n) << "bytes after the end byte";
                return ops;
            default: ADD_FAILURE() << "unexpected opcode " << op << " at " << p - 1; return ops;
        }
        if (p + size > n) {
            ADD_FAILURE() << "opcode " << op << " at " << p - 1 << " runs past the end";
            return ops;
        }
        p += size;
    }
    ADD_FAILURE() << "no end byte";
    return ops;
}

}  // namespace

// The galaxy program is made of the opcodes the star map's sky is known for,
// from its 169-colour palette and the fill with entry 0 to the end byte; the
// solar program is as well formed.
TEST_F(GameData, StarMapProgramsUseTheirOpcodeMix) {
    std::string galaxy = VolumeManager->Open("starmap.isb")->AsString();
    ASSERT_GT(galaxy.size(), 11u);
    EXPECT_EQ(galaxy.substr(0, 8), std::string("ISB0\x00\x05\x40\x01", 8));
    EXPECT_EQ(galaxy.substr(8, 3), std::string("\x00\x00\xA9", 3));  // entries 0-168 from RGB
    std::vector<int> ops = ProgramOpcodes(galaxy);
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[1], 10);
    EXPECT_EQ(static_cast<uint8_t>(galaxy[8 + 3 + 169 * 3 + 1]), 0);  // filled with entry 0
    EXPECT_EQ(std::set<int>(ops.begin(), ops.end()), (std::set<int>{0, 1, 3, 6, 7, 10, 12, 13, 14, 15, 16, 255}));

    std::string solar = VolumeManager->Open("solmap.isb")->AsString();
    EXPECT_EQ(solar.substr(0, 8), std::string("ISB0\x00\x05\x40\x01", 8));
    ops = ProgramOpcodes(solar);
    EXPECT_EQ(ops.back(), 255);
}

TEST_F(GameData, MapPackLoadsThirtyMaps) {
    TLogCapture cap;
    TXMapPack pack;
    pack.Load(std::string("Quillmoor.mpk"));
    EXPECT_TRUE(cap.Contains("(XMapPackUnit, TXMapPack.Load) 30 maps loaded.")) << cap.Text();
    auto first = pack.GetMap(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width, 26);
    EXPECT_EQ(first->Height, 26);
    EXPECT_EQ(first->MapName, "PLEIADES");
    EXPECT_EQ(first->Game, "Quillmoor");
    ASSERT_EQ(first->ExtraLines->Count(), 3);
    EXPECT_EQ(first->ExtraLines->Strings(0), "MapX=1237");
    EXPECT_EQ(first->ExtraLines->Strings(1), "MapY=39");
    EXPECT_EQ(first->ExtraLines->Strings(2), "Time=1800");
    auto last = pack.GetMap(29);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->MapName, "EARTH");
    EXPECT_EQ(pack.GetMap(30), nullptr);
    EXPECT_EQ(pack.Chain->Steps->Count(), 30);
    EXPECT_EQ(pack.Chain->GetMapIndex(29), 29);
    // The stored maps are the level sources.
    TLevelSources sources = LoadLevelSources(DataDir);
    ASSERT_EQ(sources.Grids.size(), 30u);
    ASSERT_EQ(sources.Stars.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        auto map = pack.GetMap(i);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->Status, "OK");
        EXPECT_EQ(GridOfMap(*map), sources.Grids[i]) << i;
        EXPECT_EQ(map->MapName, sources.Stars[i].Name);
    }
}

// Building the data again gives the very bytes of the build's archive.
TEST(GameDataBuild, RebuildIsByteForByteIdentical) {
    std::vector<TDataFile> files = BuildGameFiles({DataDir, QM_TEXT_FONT, QM_DISPLAY_FONT});
    std::string again = TestDir() + "again.data";
    WriteArchive(again, files);
    std::string built = ReadFileBytes(ArchiveName);
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(ReadFileBytes(again) == built);
}

// The self-contained executable carries the same archive behind the program.
TEST(GameDataBuild, SelfContainedExecutableCarriesTheArchive) {
    TMAD4MidLevel full;
    full.Mount(std::string(QM_BINARY_DIR) + "/quillmoor-full", true);
    ASSERT_TRUE(full.Mounted);
    EXPECT_GT(full.ArchiveStart, 0);
    EXPECT_EQ(full.FileCount(), static_cast<int32_t>(std::size(AllFiles)));
    auto ini = full.Open("Quillmoor.ini");
    ASSERT_NE(ini, nullptr);
    TMemoryStream source;
    source.LoadFromFile(DataDir + "/Quillmoor.ini");
    EXPECT_EQ(ini->AsString(), source.AsString());
    full.Unmount();
}
