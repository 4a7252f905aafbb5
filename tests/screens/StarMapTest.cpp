// The two star-map screens over the built game archive, on SDL's dummy
// video driver: construction, selection, scrolling, drawing and results.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <set>

#include "common/TestSupport.h"
#include "core/QVToolbox.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "platform/HeadlessPlatformUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "starmap/ISBInterpreterUnit.h"
#include "screens/KVLStarMap1Unit.h"
#include "screens/KVLStarMap2Unit.h"
#include "screens/ScreenTestSupport.h"
#include "storage/MAD4HighLevelUnit.h"

namespace {

// The archive the build makes; the suite mounts it once, and each SetUp checks that it is mounted
// before anything reads from it.
const std::string ArchiveName = std::string(QM_BINARY_DIR) + "/Quillmoor.data";
// The bracketed prefix that the star-map constructor puts on its log lines; the tests below match
// the logged text as "[" + CreateTag + "] ...".
const std::string CreateTag = "KVLStarMapUnit, TStarMap.Create";

// A map for a pack of our own: a name and extra lines.
std::string MapText(const std::string& name, const std::vector<std::string>& extra) {
    // The grid is kept at 1 x 1 because the tests that use this look only at the map's name and
    // its extra lines, such as "MapX=700".
    TXMap map;
    map.SetSize(1, 1);
    map.MapName = name;
    for (const std::string& line : extra) map.ExtraLines->Add(line);
    TMemoryStream stream;
    // 'T' saves the map as text, so the result can be pasted straight after a section header of a
    // text pack in Pack below.
    map.Save(stream, 'T');
    return stream.AsString();
}

// A text pack of the given maps, named by their index.
std::unique_ptr<TXMapPack> Pack(const std::vector<std::string>& maps) {
    // For two maps the text is "MPKT\r\n[0]\r\n<map 0>[1]\r\n<map 1>". The sections are named by
    // index, so map i of the pack is the i-th map given.
    std::string text = "MPKT\r\n";
    for (size_t i = 0; i < maps.size(); ++i) text += "[" + std::to_string(i) + "]\r\n" + maps[i];
    TMemoryStream stream(text);
    auto pack = std::make_unique<TXMapPack>();
    // Loading parses the whole text into the pack. After that the stream is no longer needed and
    // goes out of scope.
    pack->Load(stream);
    return pack;
}

// Sets every entry of the global key table to up. A move the screen acts on clears its key, but a
// blocked move leaves the key down, so state would otherwise carry from one case into the next.
void ClearKeys() {
    for (bool& key : KeyDown) key = false;
}

// The steps of a dotted path at which a dot is drawn, as the four cases of
// the stamp line give them: every ninth step from the fourth.
std::vector<std::pair<int, int>> DotSteps(int x1, int y1, int x2, int y2) {
    // Dots are kept where the step index i gives i % 9 == 4. For (0, 0) to (20, 5), x is the major
    // axis with d = 20. Step 4 gives (4, 1), and step 13 gives (13, 3), because 13 * 5 / 20
    // truncates to 3.
    std::vector<std::pair<int, int>> out;
    auto put = [&](int i, int x, int y) {
        if (i % 9 == 4) out.push_back({x, y});
    };
    // The axis with the larger change is stepped one pixel at a time. A tie goes to the y
    // branches. Equal end points take the last branch, whose loop runs zero times, so nothing is
    // divided by zero.
    if (std::abs(x2 - x1) > std::abs(y2 - y1)) {
        // Stepping forward counts i from 0 to d - 1, so the start point is included. Stepping
        // backward counts from 1 to d, so the end point is included instead.
        if (x1 < x2)
            for (int i = 0, d = x2 - x1; i < d; ++i) put(i, x1 + i, y1 + i * (y2 - y1) / d);
        else
            for (int i = 1, d = x1 - x2; i <= d; ++i) put(i, x1 - i, y1 + i * (y2 - y1) / d);
    } else if (y1 < y2) {
        for (int i = 0, d = y2 - y1; i < d; ++i) put(i, x1 + i * (x2 - x1) / d, y1 + i);
    } else {
        for (int i = 1, d = y1 - y2; i <= d; ++i) put(i, x1 + i * (x2 - x1) / d, y1 - i);
    }
    return out;
}

// A fixture that loads the archive, the window, the game fonts and the game's map pack once per
// suite. Every test then builds its own screens over that shared pack.
class StarMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!GameDataBuilt) return;
        VolumeManager->Mount(ArchiveName, 100, true);
        QV_SDL::Initialize(640, 480, 32, 0);
        QV_SDL::SetFrameRate(60);
        // These are the game fonts rather than the menu fonts that TGameDataScreen loads. The
        // tests read Fonts[0] for the save-failure line and Fonts[2] for the strip.
        LoadFontsFromFile("Quillmoor.ini", "Game.Fonts");
        // The pack is static, and screens get only a raw pointer to it. It must therefore outlive
        // every screen, and it is released first in TearDownTestSuite.
        GamePack = std::make_unique<TXMapPack>();
        GamePack->Load(std::string("Quillmoor.mpk"));
    }
    static void TearDownTestSuite() {
        if (!GameDataBuilt) return;
        GamePack.reset();
        FreeAllFonts();
        QV_SDL::Finalize();
        VolumeManager->Unmount(ArchiveName);
    }
    void SetUp() override {
        // Without game data, SetUpTestSuite returned early and GamePack is null. The skip must
        // come before the check of GamePack->Entries.
        QM_SKIP_WITHOUT_GAME_DATA();
        ASSERT_NE(VolumeManager->GetVolume(ArchiveName), nullptr) << "build the gamedata target";
        // The galaxy uses maps 0 to 16 and the solar system maps 17 to 29. The tests below depend
        // on exactly this count of 30.
        ASSERT_EQ(GamePack->Entries.size(), 30u);
        ClearKeys();
        // Clears any frame callback that another test may have left, so it cannot run during this
        // test's frames.
        TestPlatform().OnFrameShown = nullptr;
    }
    void TearDown() override {
        TestPlatform().OnFrameShown = nullptr;
        ClearKeys();
    }

    // Runs the screen with the keys pressed after the given frames were
    // shown (counted from 1 within this run): the next frame's event poll
    // reads them. Escape after 1000 frames ends a stuck run.
    static int32_t RunWithKeys(TStarMap& screen, const std::vector<std::pair<uint32_t, SDLKey>>& keys,
                               uint32_t* frames = nullptr) {
        // The global frame counter, read again at the end so that the caller can learn how many
        // frames the run took.
        const uint32_t first = FrameCount;
        THeadlessPlatform& platform = TestPlatform();
        const uint32_t firstShown = platform.FramesShown;
        // Only key-down events are posted. A key given for frame f goes in at platform frame
        // firstShown + f and is read by the event poll of the frame after it; for example, {1,
        // SDLK_RETURN} is seen in the run's second frame.
        for (const auto& [frame, key] : keys) platform.PostKey(firstShown + frame, key, true);
        // Without this Escape, a screen that never answers would run to RunScreen's cap of a
        // million frames.
        platform.PostKey(firstShown + 1000, SDLK_ESCAPE, true);
        const int32_t result = RunScreen(screen);
        // Drops any posted keys not yet read, such as the safety Escape, so they cannot reach the
        // next run.
        platform.ClearPosted();
        if (frames) *frames = FrameCount - first;
        return result;
    }

    // The sky as the picture program draws it with the stars of a screen
    // whose entries below Reached are visited: what the screen's sky is
    // without any path.
    static std::unique_ptr<TImage> SkyWithoutPaths(const TStarMap& screen, const std::string& program) {
        // The sky image comes from running the picture program; the star stamps are then added by
        // hand.
        TISBInterpreter isb;
        isb.Load(program);
        auto sky = isb.Run();
        auto stars = TImage::LoadImage("stars.tga");
        for (size_t i = 0; i < screen.Entries.size(); ++i) {
            // Each star cell of stars.tga is 16 pixels wide. Visited entries take cell 2, the
            // entry at Reached takes cell 1, and later entries take cell 0. With Reached = 2,
            // entries 0 and 1 are drawn from source x 32, entry 2 from x 16, and the rest from x
            // 0.
            const int n = static_cast<int>(i), frame = n < screen.Reached ? 2 : n == screen.Reached ? 1 : 0;
            // The -8 offsets centre the 16 x 16 cell on the entry's star position.
            sky->DrawPart(screen.Entries[i].X - 8, screen.Entries[i].Y - 8, frame * 16, 0, 16, 16, *stars);
        }
        return sky;
    }

    // Star map 1 or 2 over the game's pack.
    static std::unique_ptr<TStarMap> MakeScreen(int Screen, int32_t Reached, int32_t Current) {
        // Any screen number other than 1 gives the solar-system screen.
        if (Screen == 1) return std::make_unique<TStarMap1>(GamePack.get(), Reached, Current);
        return std::make_unique<TStarMap2>(GamePack.get(), Reached, Current);
    }

    static uint32_t ScreenPixel(int x, int y) { return ScreenImage->GetPixel(x, y); }
    // Maps a colour into the window's pixel format, so it can be compared with ScreenPixel
    // exactly.
    static uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return ScreenImage->MapRGB(r, g, b); }

    static inline std::unique_ptr<TXMapPack> GamePack;
};

}  // namespace

// With no progress (-1, -1), both Reached and Current are brought to entry 0.
TEST_F(StarMapTest, GalaxyWithoutProgressStartsOnPleiadesWithNoPath) {
    TStarMap1 screen(GamePack.get(), -1, -1);
    EXPECT_EQ(screen.Current, 0);
    EXPECT_EQ(screen.Reached, 0);
    ASSERT_EQ(screen.Entries.size(), 18u);
    EXPECT_EQ(screen.Entries[0].Name, "PLEIADES");
    EXPECT_EQ(screen.Entries[0].X, 1237);
    EXPECT_EQ(screen.Entries[0].Y, 39);
    EXPECT_EQ(screen.Entries[17].Name, "WARP");
    EXPECT_EQ(screen.Entries[17].X, 50);
    EXPECT_EQ(screen.Entries[17].Y, 260);
    // 1237 - 320 is cut to 1280 - 640.
    EXPECT_EQ(screen.MapScroll, 640);
    EXPECT_EQ(screen.MapScrollTarget, 640);
    ASSERT_NE(screen.Cursor, nullptr);
    // The cursor stands 16 up and left of the star, with the sky drawn from screen row 139. Its x
    // is 1237 - 16 - 640 = 581, and its y is 39 - 16 + 139 = 162.
    EXPECT_EQ(screen.Cursor->X, 581);
    EXPECT_EQ(screen.Cursor->Y, 162);
    EXPECT_EQ(screen.Cursor->Image, screen.Circle.get());
    // No path: the sky is the program's picture with the stars alone.
    auto expected = SkyWithoutPaths(screen, "starmap.isb");
    // Every one of the 1280 x 320 sky pixels is compared, so even a single stray pixel of path
    // fails the test.
    ASSERT_EQ(screen.Sky->Width(), 1280);
    ASSERT_EQ(screen.Sky->Height(), 320);
    int differing = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 1280; ++x) differing += screen.Sky->GetPixel(x, y) != expected->GetPixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(StarMapTest, DottedPathsRunThroughTheVisitedEntries) {
    // Entries 0 and 1 visited, entry 2 the next target: the dots of the
    // paths 0 -> 1 and 1 -> 2 are the only change to the sky with stars.
    TStarMap1 screen(GamePack.get(), 2, 2);
    // Reached is 2, so stars 0 and 1 use the visited cell and star 2 the reached cell, matching
    // what the screen draws.
    auto expected = SkyWithoutPaths(screen, "starmap.isb");
    std::vector<SDL_Rect> dots;
    for (int i = 0; i < 2; ++i) {
        const TMapData &a = screen.Entries[i], &b = screen.Entries[i + 1];
        for (auto [x, y] : DotSteps(a.X, a.Y, b.X, b.Y))
            dots.push_back(SDL_Rect{Sint16(x - 3), Sint16(y - 3), 7, 7});
    }
    // Guards against a path so short that the checks below would pass with almost nothing to test.
    ASSERT_GT(dots.size(), 10u);
    auto inside = [](const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; };
    std::vector<int> changedIn(dots.size(), 0);
    // Counts changed pixels that lie outside every 7 x 7 dot box, centred on its dot step; any
    // such pixel means the path was drawn somewhere it should not be.
    int stray = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 1280; ++x) {
            if (screen.Sky->GetPixel(x, y) == expected->GetPixel(x, y)) continue;
            bool found = false;
            for (size_t k = 0; k < dots.size(); ++k)
                if (inside(dots[k], x, y)) found = true, ++changedIn[k];
            stray += !found;
        }
    EXPECT_EQ(stray, 0);
    // Every dot clear of the stars shows.
    for (size_t k = 0; k < dots.size(); ++k) {
        bool nearStar = false;
        for (const TMapData& e : screen.Entries)
            nearStar |= std::abs(dots[k].x + 3 - e.X) < 12 && std::abs(dots[k].y + 3 - e.Y) < 12;
        if (!nearStar) {
            EXPECT_GT(changedIn[k], 0) << "dot at " << dots[k].x << ", " << dots[k].y;
        }
    }
}

TEST_F(StarMapTest, LevelsAreBroughtIntoEachScreensRange) {
    struct Case {
        int Screen;
        int32_t Reached, Current;
        int32_t ExpectReached, ExpectCurrent;
    };
    // Each row reads: screen, given Reached and Current, expected Reached and Current. On the
    // solar screen, entry e stands for level e + 16, so {2, 29, 20} gives 13 and 4. Levels outside
    // the solar range, other than 29 and 30 for Reached, fall to entry 1. On the galaxy screen, 29
    // and 30 both count as all 17 entries reached, while 31 falls back to 0.
    const Case cases[] = {
        {1, -1, -1, 0, 0},   {1, 5, 3, 5, 3},     {1, 31, 31, 0, 0},   {1, 17, 17, 17, 17},
        {1, 30, 16, 17, 16},  // every level done: the whole galaxy visited
        {1, 29, 16, 17, 16},  // a level reached beyond the galaxy: all its stars visited
        {1, 29, 29, 17, 17},
        {2, 30, 30, 13, 1},  // every level done: all visited, the selection on level 17
        {2, 31, 31, 1, 1},  {2, -1, -1, 1, 1},  {2, 17, 17, 1, 1},
        {2, 29, 20, 13, 4},   {2, 16, 5, 1, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TStarMap> screen = MakeScreen(c.Screen, c.Reached, c.Current);
        EXPECT_EQ(screen->Reached, c.ExpectReached) << c.Screen << ": " << c.Reached << ", " << c.Current;
        EXPECT_EQ(screen->Current, c.ExpectCurrent) << c.Screen << ": " << c.Reached << ", " << c.Current;
    }
}

TEST_F(StarMapTest, SolarSystemEntriesAndLink) {
    TStarMap2 screen(GamePack.get(), 30, 30);
    ASSERT_EQ(screen.Entries.size(), 14u);
    EXPECT_EQ(screen.Entries[0].Name, "WARP");
    EXPECT_EQ(screen.Entries[0].X, 1261);
    EXPECT_EQ(screen.Entries[0].Y, 267);
    // Entry 1 is map 17 of the pack, entry 13 map 29.
    for (int entry : {1, 13}) {
        // Solar entry e comes from map e + 16 of the pack. Entry 0, WARP, has a fixed place of its
        // own.
        auto map = GamePack->GetMap(entry + 16);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(screen.Entries[entry].X, StrToInt(map->ExtraLines->Values("MapX")));
        EXPECT_EQ(screen.Entries[entry].Y, StrToInt(map->ExtraLines->Values("MapY")));
        // Names are shown trimmed and in capitals.
        EXPECT_EQ(screen.Entries[entry].Name, UpperCase(TrimBlanks(map->MapName)));
    }
}

TEST_F(StarMapTest, KeysAndResults) {
    struct Case {
        const char* Name;
        int Screen;
        int32_t Reached, Current;
        std::vector<std::pair<uint32_t, SDLKey>> Keys;
        int32_t Result;
    };
    // A result is the level chosen. The galaxy's link entry answers 273, the solar screen's link
    // back answers 272, and Escape answers -1. Left moves toward later entries and Right toward
    // earlier ones.
    const Case cases[] = {
        {"galaxy: confirm the current level", 1, 5, 3, {{1, SDLK_RETURN}}, 3},
        {"galaxy: Space confirms too", 1, 5, 3, {{2, SDLK_SPACE}}, 3},
        {"galaxy: Left moves on to a later level", 1, 5, 3, {{1, SDLK_LEFT}, {3, SDLK_RETURN}}, 4},
        {"galaxy: Right goes back", 1, 5, 3, {{1, SDLK_RIGHT}, {2, SDLK_RIGHT}, {3, SDLK_RETURN}}, 1},
        {"galaxy: the link entry once reached", 1, 17, 16, {{1, SDLK_LEFT}, {2, SDLK_RETURN}}, 273},
        {"galaxy: back through the link after level 17", 1, 29, 16, {{1, SDLK_LEFT}, {2, SDLK_RETURN}}, 273},
        {"galaxy: back through the link with every level done", 1, 30, 16, {{1, SDLK_LEFT}, {2, SDLK_RETURN}}, 273},
        {"solar: entry 1 is level 17", 2, 17, 17, {{1, SDLK_RETURN}}, 17},
        {"solar: every level done, the last one can be chosen again", 2, 30, 30,
         {{1, SDLK_LEFT}, {2, SDLK_LEFT}, {3, SDLK_LEFT}, {4, SDLK_LEFT}, {5, SDLK_LEFT}, {6, SDLK_LEFT}, {7, SDLK_LEFT},
          {8, SDLK_LEFT}, {9, SDLK_LEFT}, {10, SDLK_LEFT}, {11, SDLK_LEFT}, {12, SDLK_LEFT}, {13, SDLK_LEFT},
          {14, SDLK_RETURN}},
         29},
        {"solar: the link back", 2, 17, 17, {{1, SDLK_RIGHT}, {2, SDLK_RETURN}}, 272},
        {"solar: a later level", 2, 25, 20, {{1, SDLK_LEFT}, {2, SDLK_LEFT}, {3, SDLK_SPACE}}, 22},
        {"galaxy: Escape", 1, 5, 3, {{1, SDLK_LEFT}, {2, SDLK_ESCAPE}}, -1},
        {"solar: Escape wins over Return", 2, 20, 20, {{2, SDLK_ESCAPE}, {2, SDLK_RETURN}}, -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TStarMap> screen = MakeScreen(c.Screen, c.Reached, c.Current);
        EXPECT_EQ(RunWithKeys(*screen, c.Keys), c.Result) << c.Name;
        // RunWithKeys posts no key-up events. This check therefore holds only if the screen itself
        // clears Return, Space and Escape once it has acted on them.
        EXPECT_FALSE(KeyDown[SDLK_RETURN] || KeyDown[SDLK_SPACE] || KeyDown[SDLK_ESCAPE]) << c.Name;
        ClearKeys();
    }
}

TEST_F(StarMapTest, MovesAndConfirmationHaveSounds) {
    std::vector<std::string> played;
    // Records each sound effect the screen plays, by name, in the order played.
    OnSoundPlayed = [&](TSoundEffect e) { played.push_back(SoundEffectName(e)); };
    std::unique_ptr<TStarMap> screen = MakeScreen(1, 5, 3);
    EXPECT_EQ(RunWithKeys(*screen, {{1, SDLK_RIGHT}, {2, SDLK_RIGHT}, {3, SDLK_RETURN}}), 1);
    // Each move plays MapMove and the confirmation plays MapConfirm. The second run shows that
    // Escape plays no sound.
    EXPECT_EQ(played, (std::vector<std::string>{"MapMove", "MapMove", "MapConfirm"}));
    ClearKeys();
    played.clear();
    screen = MakeScreen(1, 5, 3);
    EXPECT_EQ(RunWithKeys(*screen, {{1, SDLK_LEFT}, {2, SDLK_ESCAPE}}), -1);
    EXPECT_EQ(played, std::vector<std::string>{"MapMove"});
    ClearKeys();
    // The hook captures the local vector by reference, so it must be removed before that vector
    // goes away.
    OnSoundPlayed = nullptr;
}

TEST_F(StarMapTest, MovesPastEitherEndDoNothingAndKeepTheirFlags) {
    struct Case {
        int Screen;
        int32_t Reached, Current;
        SDLKey Key;
    };
    // Each case starts at an end the move cannot pass. Right at entry 0 has nothing before it.
    // Left at Reached has nothing visited after it; solar Reached 20 and 17 become entries 4 and
    // 1.
    for (const Case& c : {Case{1, 4, 0, SDLK_RIGHT}, Case{1, 4, 4, SDLK_LEFT}, Case{2, 20, 20, SDLK_LEFT},
                          Case{1, 0, 0, SDLK_LEFT}, Case{2, 17, 17, SDLK_LEFT}}) {
        std::unique_ptr<TStarMap> screen = MakeScreen(c.Screen, c.Reached, c.Current);
        const int32_t current = screen->Current, stripTarget = screen->StripScrollTarget;
        const int32_t mapTarget = screen->MapScrollTarget;
        KeyDown[c.Key] = true;
        // Update is called directly here, without Step, so only the key table drives it; no posted
        // events are involved.
        for (int frame = 0; frame < 3; ++frame) screen->Update();
        EXPECT_EQ(screen->Current, current) << c.Screen << ", " << c.Current;
        EXPECT_EQ(screen->StripScrollTarget, stripTarget);
        EXPECT_EQ(screen->MapScrollTarget, mapTarget);
        // A blocked move leaves its key down. A move that succeeds clears it, as the next test
        // shows.
        EXPECT_TRUE(KeyDown[c.Key]) << c.Screen << ", " << c.Current;
        ClearKeys();
    }
}

TEST_F(StarMapTest, MovingTheSelectionSetsTargetsAndTheCursor) {
    TStarMap1 screen(GamePack.get(), 16, 8);
    const TMapData& next = screen.Entries[9];
    KeyDown[SDLK_LEFT] = true;
    screen.Update();
    EXPECT_EQ(screen.Current, 9);
    EXPECT_FALSE(KeyDown[SDLK_LEFT]);
    // Taking 320 from a centre puts that point in the middle of the 640-wide view. The sky's
    // target is held within 0 to 640, the 1280-wide sky less one view.
    EXPECT_EQ(screen.StripScrollTarget, next.TextX - 320);
    EXPECT_EQ(screen.MapScrollTarget, std::clamp(next.X - 320, 0, 640));
    // The cursor's y jumps; its x follows the sky as it scrolls.
    EXPECT_EQ(screen.Cursor->Y, next.Y - 16 + 139);
    // 200 frames is enough for both scrolls to reach their targets from this start. Throughout,
    // the cursor's x must follow the current MapScroll.
    for (int frame = 0; frame < 200; ++frame) {
        EXPECT_EQ(screen.Cursor->X, next.X - 16 - screen.MapScroll);
        screen.Update();
    }
    EXPECT_EQ(screen.MapScroll, screen.MapScrollTarget);
    EXPECT_EQ(screen.StripScroll, screen.StripScrollTarget);
}

TEST_F(StarMapTest, ScrollSpeedsStepWithTheDistance) {
    TStarMap1 screen(GamePack.get(), 5, 3);
    struct Case {
        int32_t Distance, Strip, Map;
    };
    // Each row gives a distance to the target and the expected strip and map speeds. The strip
    // moves by 32 beyond 128, 16 for 65 to 128, 8 for 33 to 64, 4 for 17 to 32, 2 for 9 to 16 and
    // 1 for 1 to 8. The map takes the same steps but never more than 8.
    const Case cases[] = {{300, 32, 8}, {129, 32, 8}, {128, 16, 8}, {65, 16, 8}, {64, 8, 8}, {33, 8, 8},
                          {32, 4, 4},   {17, 4, 4},   {16, 2, 2},   {9, 2, 2},   {8, 1, 1},  {1, 1, 1}};
    for (const Case& c : cases)
        for (int sign : {1, -1}) {
            // Both positions are reset for every case and sign, so each Update is measured from
            // the exact distance in the table.
            screen.StripScrollTarget = 1000;
            screen.StripScroll = 1000 + sign * c.Distance;
            screen.MapScrollTarget = 300;
            screen.MapScroll = 300 + sign * c.Distance;
            screen.Update();
            EXPECT_EQ(screen.StripScrollSpeed, c.Strip) << c.Distance;
            EXPECT_EQ(screen.StripScroll, 1000 + sign * (c.Distance - c.Strip)) << c.Distance;
            EXPECT_EQ(screen.MapScrollSpeed, c.Map) << c.Distance;
            EXPECT_EQ(screen.MapScroll, 300 + sign * (c.Distance - c.Map)) << c.Distance;
        }
    // At the target nothing moves.
    screen.Update();
    screen.Update();
    const int32_t strip = screen.StripScroll, map = screen.MapScroll;
    screen.StripScrollTarget = strip;
    screen.MapScrollTarget = map;
    screen.Update();
    EXPECT_EQ(screen.StripScroll, strip);
    EXPECT_EQ(screen.MapScroll, map);
}

TEST_F(StarMapTest, StripListsLaterStarsToTheLeft) {
    TStarMap1 screen(GamePack.get(), 3, 2);
    // The strip's names are measured with font 2, the font the checks below assume.
    TFont& font = *Fonts[2];
    const int32_t separator = font.TextWidth("    <<<    ");
    int32_t x = 480;
    // Names are laid out from x = 480 rightward, starting with entry 17, so later stars stand
    // further left. Each TextX is the middle of its name. A separator follows every name except
    // entry 0's.
    for (int i = 17; i >= 0; --i) {
        const int32_t w = font.TextWidth(screen.Entries[i].Name);
        EXPECT_EQ(screen.Entries[i].TextX, x + w / 2) << i;
        x += w + (i != 0 ? separator : 0);
    }
    ASSERT_NE(screen.Strip, nullptr);
    // A 480-pixel blank margin on each side lets any name be centred in the 640 view (StripScroll
    // = TextX - 320) without the view leaving the strip.
    EXPECT_EQ(screen.Strip->Width(), x + 480);
    EXPECT_EQ(screen.Strip->Height(), 19);
    EXPECT_EQ(screen.StripScroll, screen.Entries[2].TextX - 320);
    // The margins are blank; the names are drawn.
    auto lit = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < 19; ++y)
            for (int xx = x0; xx < x1; ++xx) n += screen.Strip->GetPixel(xx, y) != 0;
        return n;
    };
    EXPECT_EQ(lit(0, 480), 0);
    EXPECT_EQ(lit(x, x + 480), 0);
    EXPECT_GT(lit(480, x), 0);
}

TEST_F(StarMapTest, TitleBarShadesBothEnds) {
    TStarMap1 screen(GamePack.get(), 0, 0);
    ASSERT_NE(screen.TitleBar, nullptr);
    ASSERT_EQ(screen.TitleBar->Width(), 640);
    ASSERT_EQ(screen.TitleBar->Height(), 19);
    EXPECT_TRUE(screen.TitleBar->HasAlpha());
    for (int x : {0, 1, 160, 320, 480, 639}) {
        // The alpha in the top byte is 255 - trunc(255 sin(pi x / 640)), and the colour is black.
        // At x = 160 it is 255 - trunc(180.3) = 75. The ends are opaque and the middle, x = 320,
        // is clear.
        const uint32_t alpha = 255 - static_cast<uint32_t>(std::trunc(255 * std::sin(M_PI * x / 640)));
        for (int y : {0, 18}) EXPECT_EQ(screen.TitleBar->GetPixel(x, y), alpha << 24) << x;
    }
    EXPECT_EQ(screen.TitleBar->GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(screen.TitleBar->GetPixel(320, 0), 0u);
}

TEST_F(StarMapTest, DrawPutsEachPartInPlaceAndDestroyClearsTheScreen) {
    QV_SDL::ClearScreen(0, 0, 0);
    {
        TStarMap2 screen(GamePack.get(), 20, 18);
        screen.Draw();
        // Grey lines stand at rows 138, 459 and 479. The sky fills rows 139 to 458, and the strip
        // fills rows 460 to 478.
        const uint32_t grey = Rgb(160, 160, 160);
        for (int x : {0, 320, 639}) {
            EXPECT_EQ(ScreenPixel(x, 138), grey);
            EXPECT_EQ(ScreenPixel(x, 459), grey);
            EXPECT_EQ(ScreenPixel(x, 479), grey);
        }
        // The sky view, away from the cursor.
        const int cx = screen.Cursor->X, cy = screen.Cursor->Y;
        int checked = 0;
        for (int y = 0; y < 320; y += 7)
            for (int x = 0; x < 640; x += 5) {
                // Skips the cursor's 32 x 32 square with a one-pixel border, since the cursor is
                // drawn over the sky there.
                if (x >= cx - 1 && x < cx + 33 && y + 139 >= cy - 1 && y + 139 < cy + 33) continue;
                ASSERT_EQ(ScreenPixel(x, 139 + y), screen.Sky->GetPixel(screen.MapScroll + x, y)) << x << ", " << y;
                ++checked;
            }
        EXPECT_GT(checked, 5000);
        // The strip shows under the clear middle of the title bar, which is
        // black at both ends (the blend leaves at most 1 of what is under).
        for (int y = 460; y < 479; ++y) {
            const uint32_t p = ScreenPixel(0, y);
            // At x = 0 the title bar is fully opaque black over the strip.
            EXPECT_LE(PixelRed(p) + PixelGreen(p) + PixelBlue(p), 3);
            EXPECT_EQ(ScreenPixel(320, y), screen.Strip->GetPixel(screen.StripScroll + 320, y - 460));
        }
        // The title text above the line.
        int text = 0;
        for (int y = 100; y < 138; ++y)
            for (int x = 200; x < 440; ++x) text += ScreenPixel(x, y) != 0;
        EXPECT_GT(text, 100);
    }
    // The screen left scope at the closing brace, so its destructor has run. Every third pixel in
    // each direction is checked for black.
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3) ASSERT_EQ(ScreenPixel(x, y), 0u) << x << ", " << y;
}

// A progress that could not be saved is told on a dark red band at the
// foot of the sky, in white letters centred within the text's own width;
// without it the sky shows there.
TEST_F(StarMapTest, SaveFailureLineAtTheFootOfTheSky) {
    TStarMap1 screen(GamePack.get(), 3, 3);
    // The band covers sky rows 436 to 458, the last sky row being 458. The sky check also takes
    // row 435, where the band brings a grey line.
    const int top = 436, bottom = 458;
    auto skyShown = [&] {
        int same = 0;
        for (int y = top - 1; y <= bottom; ++y)
            for (int x = 0; x < 640; ++x) same += ScreenPixel(x, y) == screen.Sky->GetPixel(screen.MapScroll + x, y - 139);
        // That is 24 rows of 640 pixels: the 23 band rows plus the row above them.
        return same == 640 * (bottom - top + 2);
    };
    screen.Draw();
    EXPECT_TRUE(skyShown());
    screen.SaveFailed = true;
    screen.Draw();
    EXPECT_FALSE(skyShown());
    // The message is measured with font 0. Letters may stand only within this half-width, plus one
    // pixel, of the centre at x = 320.
    const int half = Fonts[0]->TextWidth("Progress could not be saved") / 2;
    ASSERT_GT(half, 50);
    const uint32_t band = Rgb(96, 16, 16), white = Rgb(255, 255, 255);
    int letters = 0, outside = 0;
    for (int x = 0; x < 640; ++x) {
        EXPECT_EQ(ScreenPixel(x, top - 1), Rgb(160, 160, 160)) << x;
        for (int y = top; y <= bottom; ++y) {
            const uint32_t p = ScreenPixel(x, y);
            if (p == white) {
                ++letters;
                // Counts white pixels outside the text's own span; any such pixel means the
                // message was not centred within its width.
                outside += x < 320 - half - 1 || x > 320 + half + 1;
            } else if (x < 320 - half - 1 || x > 320 + half + 1) {
                EXPECT_EQ(p, band) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(letters, 300);
    EXPECT_EQ(outside, 0);
    // The sky above the band and the strip below it are as before.
    for (int x = 0; x < 640; x += 3) {
        // Row top - 2 is still sky, and row 459 is still the grey line above the strip.
        EXPECT_EQ(ScreenPixel(x, top - 2), screen.Sky->GetPixel(screen.MapScroll + x, top - 2 - 139)) << x;
        EXPECT_EQ(ScreenPixel(x, 459), Rgb(160, 160, 160)) << x;
    }
}

TEST_F(StarMapTest, RunScrollsTowardTheSelectionFrameByFrame) {
    // From entry 3 to entry 9 in six presses: the views glide there.
    TStarMap1 screen(GamePack.get(), 16, 3);
    std::vector<std::pair<uint32_t, SDLKey>> keys;
    // Six Left presses at frames 1 to 6 move the selection from 3 to 9, which is within Reached
    // 16. Return waits until frame 80, when both views have settled.
    for (uint32_t f = 1; f <= 6; ++f) keys.push_back({f, SDLK_LEFT});
    keys.push_back({80, SDLK_RETURN});
    uint32_t frames = 0;
    EXPECT_EQ(RunWithKeys(screen, keys, &frames), 9);
    EXPECT_EQ(frames, 81u);  // Return pressed after frame 80 ends frame 81
    EXPECT_EQ(screen.MapScroll, screen.MapScrollTarget);
    EXPECT_EQ(screen.StripScroll, screen.StripScrollTarget);
    EXPECT_EQ(screen.StripScroll, screen.Entries[9].TextX - 320);
}

TEST_F(StarMapTest, PacksWithMissingOrOddMapsStillGiveAScreen) {
    // Map 0 well formed, map 1 without MapX, map 2 with a MapY that is no
    // number, map 3 with a padded lower-case name; the pack ends there.
    auto pack = Pack({MapText("  first  ", {"MapX=700", "MapY=40"}), MapText("second", {"MapY=50"}),
                      MapText("third", {"MapX=300", "MapY=abc"}), MapText(" vega star ", {"MapX=200", "MapY=60"})});
    // The capture is created before the screen so that it catches the constructor's log lines.
    TLogCapture log;
    TStarMap1 screen(pack.get(), 3, 0);
    ASSERT_EQ(screen.Entries.size(), 18u);
    EXPECT_EQ(screen.Entries[0].Name, "FIRST");
    EXPECT_EQ(screen.Entries[0].X, 700);
    EXPECT_EQ(screen.Entries[0].Y, 40);
    for (int i : {1, 2}) {
        // Map 1, which has no MapX, and map 2, whose MapY is not a number, both get (0, 0). This
        // holds even though map 1 has a valid MapY.
        EXPECT_EQ(screen.Entries[i].X, 0) << i;
        EXPECT_EQ(screen.Entries[i].Y, 0) << i;
    }
    EXPECT_EQ(screen.Entries[1].Name, "SECOND");
    EXPECT_EQ(screen.Entries[3].Name, "VEGA STAR");
    // Maps 4 to 16 are not in the pack. Each of their entries has no name, stands at (0, 0) and is
    // logged.
    for (int i = 4; i < 17; ++i) {
        EXPECT_EQ(screen.Entries[i].X, 0);
        EXPECT_EQ(screen.Entries[i].Name, "");
        EXPECT_TRUE(log.Contains("[" + CreateTag + "] Map " + std::to_string(i) +
                                 " is missing from the map pack: its star stands at (0, 0) without a name."))
            << i;
    }
    // Three Left presses from entry 0 reach entry 3, which is Reached, so the run answers 3.
    EXPECT_EQ(RunWithKeys(screen, {{1, SDLK_LEFT}, {2, SDLK_LEFT}, {3, SDLK_LEFT}, {4, SDLK_RETURN}}), 3);
    // Without any pack at all.
    TStarMap2 empty(nullptr, 20, 20);
    EXPECT_EQ(empty.Entries[4].X, 0);
    EXPECT_EQ(RunWithKeys(empty, {{1, SDLK_RETURN}}), 20);
}

TEST_F(StarMapTest, NamesTooLongForOneSurfaceAreShortened) {
    // Eighteen names of 2000 letters would need a strip far wider than SDL
    // makes: they are cut to fit, with a warning, and the screen runs.
    std::vector<std::string> maps;
    for (int i = 0; i < 17; ++i)
        maps.push_back(MapText(std::string(2000, char('A' + i)), {"MapX=" + std::to_string(1200 - 60 * i), "MapY=100"}));
    auto pack = Pack(maps);
    TLogCapture log;
    TStarMap1 screen(pack.get(), 17, 5);
    ASSERT_NE(screen.Strip, nullptr);
    // The strip must fit within the largest surface allowed, yet still be far wider than the
    // screen.
    EXPECT_LE(screen.Strip->Width(), MaxSurfaceSize);
    EXPECT_GT(screen.Strip->Width(), 10000);
    EXPECT_NE(log.Text().find("[" + CreateTag + "] The star names need a strip of "), std::string::npos) << log.Text();
    for (int i = 0; i < 17; ++i) {
        EXPECT_GT(screen.Entries[i].Name.size(), 10u) << i;
        EXPECT_LT(screen.Entries[i].Name.size(), 2000u) << i;
        // A cut name keeps only its own letter, so the names are shortened rather than replaced.
        EXPECT_EQ(screen.Entries[i].Name, std::string(screen.Entries[i].Name.size(), char('A' + i)));
    }
    EXPECT_EQ(screen.Entries[17].Name, "WARP");
    // Every name still has its middle on the strip, in order.
    for (int i = 0; i < 17; ++i) {
        EXPECT_LT(screen.Entries[i].TextX, screen.Strip->Width() - 480) << i;
        // Centres must still fall right to left in entry order, with entry 17 (WARP) leftmost.
        EXPECT_GT(screen.Entries[i].TextX, screen.Entries[i + 1].TextX) << i;
    }
    // One Left from 5 reaches 6. Return comes at frame 40, after the long strip's scroll has had
    // time to move.
    EXPECT_EQ(RunWithKeys(screen, {{1, SDLK_LEFT}, {40, SDLK_RETURN}}), 6);
}
