// "Look at it": renders every picture of the built archive, both star maps
// with their stars, a sample of each font and every level through the
// engine's own readers into BMP files in <build>/data-preview/.
#include <gtest/gtest.h>

#include "BuildPaths.h"

#include <SDL.h>
#include <algorithm>
#include <sys/stat.h>

#include "levels/LevelRules.h"
#include "levels/StarTable.h"
#include "config/QVINIFile.h"
#include "core/StringList.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "graphics/ImageCollectionUnit.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "starmap/ISBInterpreterUnit.h"
#include "storage/MAD4HighLevelUnit.h"

namespace {

const std::string ArchiveName = std::string(QM_BINARY_DIR) + "/Quillmoor.data";
const std::string PreviewDir = std::string(QM_BINARY_DIR) + "/data-preview/";

bool Save(TImage& image, const std::string& name) {
    return image.SaveBMP(PreviewDir + name + ".bmp");
}

class DataPreview : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        VolumeManager->Mount(ArchiveName, 100, true);
        mkdir(PreviewDir.c_str(), 0755);
    }
    static void TearDownTestSuite() { VolumeManager->Unmount(ArchiveName); }
};

}  // namespace

TEST_F(DataPreview, Pictures) {
    // Each picture on a slate background (keyed parts let it show), frames
    // spread out, at twice its size beside it.
    for (const char* name : {"tiles.tga", "player.tga", "enemy1.tga", "enemy2.tga", "enemy3.tga", "explosion.tga:D",
                             "circle.tga", "stars.tga", "path.tga", "logobig.tga", "logosml.tga", "qvlogol.tga"}) {
        auto image = TImage::LoadImage(name);
        ASSERT_TRUE(image->HasPixels()) << name;
        int w = image->Width(), h = image->Height();
        int frames = image->Animated ? image->FrameCount : 1, fw = w / frames;
        TImage sheet(w + frames * 4 + 4, h + 8);
        sheet.FillRect(0, 0, sheet.Width(), sheet.Height(), 46, 50, 70);
        for (int f = 0; f < frames; ++f) sheet.DrawPart(4 + f * (fw + 4), 4, f * fw, 0, fw, h, *image);
        std::string file = ReplaceAll(ReplaceAll(name, ".tga", ""), ":D", "");
        EXPECT_TRUE(Save(sheet, "picture-" + file)) << name;
    }
}

namespace {

// The dotted path as the star map draws it: the stamp-line stepping of the
// picture programs, a dot at every ninth step from step 4, its corner at
// the step's point less (3, 3).
void DottedPath(TImage& sky, TImage& dot, int x1, int y1, int x2, int y2) {
    auto put = [&](int i, int x, int y) {
        if (i % 9 == 4) sky.Draw(x - 3, y - 3, dot);
    };
    if (std::abs(x2 - x1) > std::abs(y2 - y1)) {
        if (x1 < x2) {
            for (int i = 0, d = x2 - x1; i < d; ++i) put(i, x1 + i, y1 + i * (y2 - y1) / d);
        } else {
            for (int i = 1, d = x1 - x2; i <= d; ++i) put(i, x1 - i, y1 + i * (y2 - y1) / d);
        }
    } else if (y1 < y2) {
        for (int i = 0, d = y2 - y1; i < d; ++i) put(i, x1 + i * (x2 - x1) / d, y1 + i);
    } else {
        for (int i = 1, d = y1 - y2; i <= d; ++i) put(i, x1 + i * (x2 - x1) / d, y1 - i);
    }
}

}  // namespace

TEST_F(DataPreview, StarMaps) {
    std::vector<std::string> errors;
    TMemoryStream table;
    table.LoadFromFile(std::string(QM_DATA_SOURCE_DIR) + "/stars.txt");
    auto stars = ParseStarTable(table.AsString(), errors);
    ASSERT_EQ(stars.size(), 30u);
    auto icons = TImage::LoadImage("stars.tga");
    auto dot = TImage::LoadImage("path.tga");
    int map = 0;
    for (const char* name : {"starmap.isb", "solmap.isb"}) {
        TISBInterpreter isb;
        isb.Load(std::string(name));
        auto sky = isb.Run();
        ASSERT_TRUE(sky->HasPixels());
        EXPECT_TRUE(Save(*sky, std::string("sky-") + (map == 0 ? "galaxy" : "solar")));
        // The screen's entries: the galaxy's stars then its link entry, the
        // solar map's link entry then its stars. Shown with the first four
        // entries visited: a dotted path, visited, next and other stars.
        std::vector<std::pair<int, int>> entries;
        if (map == 1) entries.push_back({SolarLinkX, SolarLinkY});
        for (size_t i = map == 0 ? 0 : GalaxyLevels; i < (map == 0 ? size_t(GalaxyLevels) : stars.size()); ++i)
            entries.push_back({stars[i].X, stars[i].Y});
        if (map == 0) entries.push_back({GalaxyLinkX, GalaxyLinkY});
        const size_t reached = 4;
        for (size_t i = 0; i < reached; ++i)
            DottedPath(*sky, *dot, entries[i].first, entries[i].second, entries[i + 1].first, entries[i + 1].second);
        for (size_t i = 0; i < entries.size(); ++i) {
            int frame = i < reached ? 2 : i == reached ? 1 : 0;
            sky->DrawPart(entries[i].first - 8, entries[i].second - 8, frame * 16, 0, 16, 16, *icons);
        }
        EXPECT_TRUE(Save(*sky, std::string("starmap-") + (map == 0 ? "galaxy" : "solar")));
        ++map;
    }
}

TEST_F(DataPreview, Fonts) {
    TImage page(640, 200);
    page.FillRect(0, 0, 640, 200, 8, 8, 12);
    LoadFontsFromFile("Quillmoor.ini", "Menu.Fonts");
    for (int slot = 0; slot < 3; ++slot) ASSERT_NE(Fonts[slot], nullptr);
    Fonts[0]->DrawTextTo(page, "Continue  New game  Instructions  Quit", 320, 4, 1);
    Fonts[2]->DrawTextTo(page, "Really start over? (yes, no) 0123456789", 320, 28, 1);
    Fonts[1]->DrawTextTo(page, "You will lose all progress! @ & : . ,'", 320, 52, 1);
    Fonts[0]->DrawTextTo(page, "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", 4, 76, 0);
    LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    for (int slot = 0; slot < 3; ++slot) ASSERT_NE(Fonts[slot], nullptr);
    Fonts[0]->DrawTextTo(page, "Select your next target   000042   0500   0-12", 320, 108, 1);
    Fonts[1]->DrawTextTo(page, "Level  Score  Time", 320, 132, 1);
    Fonts[2]->DrawTextTo(page, "ACHERNAR    <<<    FOMALHAUT    <<<    WARP", 320, 160, 1);
    FreeAllFonts();
    EXPECT_TRUE(Save(page, "fonts"));
}

TEST_F(DataPreview, Levels) {
    // Every level as the game draws its cells: the image list's one-character
    // pictures, the first frame of each object.
    TIniFile ini("Quillmoor.ini");
    Images->Clear();
    Images->Load(ini, "GFXList");
    TXMapPack pack;
    pack.Load(std::string("Quillmoor.mpk"));
    for (int level = 0; level < LevelCount; ++level) {
        auto map = pack.GetMap(level);
        ASSERT_NE(map, nullptr);
        TImage view(832, 832);
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x) {
                std::string c(1, static_cast<char>(map->GetTile(x, y)));
                if (c == " ") continue;
                TImage* image = Images->FindImage(c == "%" ? "Explosion" : c);
                if (image) view.DrawPart(x * 32, y * 32, 0, 0, 32, 32, *image);
            }
        EXPECT_TRUE(Save(view, "level-" + IntToStr(level + 1)));
    }
    Images->Clear();
}

TEST_F(DataPreview, Screens) {
    // The title screen: logo, the full menu as the menu component lays it
    // out (rows of 48 from y 144, text centred in the row), the maker's logo.
    TImage title(640, 480);
    title.Draw(0, 10, *TImage::LoadImage("logobig.tga"));
    title.Draw(160, 420, *TImage::LoadImage("qvlogol.tga"));
    LoadFontsFromFile("Quillmoor.ini", "Menu.Fonts");
    const char* rows[] = {"Continue", "New game", "Instructions", "Quit"};
    for (int i = 0; i < 4; ++i) {
        TFont* font = Fonts[i == 0 ? 0 : 2].get();
        font->DrawTextTo(title, rows[i], 320, 144 + 48 * i + (48 - Fonts[2]->LineHeight) / 2, 1);
    }
    EXPECT_TRUE(Save(title, "screen-title"));

    // A level screen: the view on level 1 around the player, the panel with
    // its logo, frame lines, labels, numbers and icon rows.
    TIniFile ini("Quillmoor.ini");
    Images->Clear();
    Images->Load(ini, "GFXList");
    LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
    TXMapPack pack;
    pack.Load(std::string("Quillmoor.mpk"));
    auto map = pack.GetMap(0);
    ASSERT_NE(map, nullptr);
    TImage screen(640, 480);
    int px = 0, py = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
            if (map->GetTile(x, y) == 'S') px = x * 32, py = y * 32;
    int vx = std::clamp(px - 224, 0, 352), vy = std::clamp(py - 224, 0, 352);
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x) {
            int sx = x * 32 - vx, sy = y * 32 - vy;
            if (sx < 0 || sy < 0 || sx > 448 || sy > 448) continue;
            TImage* image = Images->FindImage(std::string(1, static_cast<char>(map->GetTile(x, y))));
            if (image) screen.DrawPart(sx, sy, 0, 0, 32, 32, *image);
        }
    screen.FillRect(480, 0, 160, 480, 0, 0, 0);
    screen.Draw(480, 0, *TImage::LoadImage("logosml.tga"));
    for (int i = 0; i < 4; ++i) {
        screen.VLine(480 + i, 0, 480, 255 - 64 * i, 255 - 64 * i, 255 - 64 * i);
        screen.VLine(639 - i, 0, 480, 255 - 64 * i, 255 - 64 * i, 255 - 64 * i);
    }
    Fonts[1]->DrawTextTo(screen, "Level", 560, 116, 1);
    Fonts[1]->DrawTextTo(screen, "Score", 560, 136, 1);
    Fonts[0]->DrawTextTo(screen, "000042", 560, 160, 1);
    Fonts[1]->DrawTextTo(screen, "Time", 560, 224, 1);
    Fonts[0]->DrawTextTo(screen, "001800", 560, 256, 1);
    const char* icons[] = {"S4", "B", "=", "1", "2"};
    const char* values[] = {"05", "08", "0500", "01", "00"};
    for (int i = 0; i < 5; ++i) {
        int y = 312 + 32 * i;
        screen.FillRect(492, y + 4, 135, 1, 32, 32, 32);
        screen.FillRect(492, y + 5, 135, 26, 16, 16, 16);
        screen.Draw(496, y, *Images->FindImage(icons[i]));
        Fonts[0]->DrawTextTo(screen, values[i], 623 - Fonts[0]->TextWidth(values[i]), y + 8, 0);
    }
    FreeAllFonts();
    Images->Clear();
    EXPECT_TRUE(Save(screen, "screen-level"));
}
