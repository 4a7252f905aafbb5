// The level runner with the real game data, headless: frames run back to
// back, keys come through SDL's queue or the key table.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "screens/KVLPlay1MapUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "game/KVLSpriteUnit.h"
#include "game/LevelTestSupport.h"
#include "screens/ScreenTestSupport.h"
#include "graphics/ImageUnit.h"
#include "graphics/ImageTestSupport.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "platform/HeadlessPlatformUnit.h"
#include "platform/QV_SDL.h"
#include "platform/SoundUnit.h"
#include "storage/MAD4HighLevelUnit.h"

namespace {

const std::string& ArchiveName = GameArchiveName;


// An open window at 640 x 480 with frames that never wait, the game data
// mounted and the game's fonts loaded.
class LevelRunner : public GameWindowSuite {
protected:
    void SetUp() override {
        QM_SKIP_WITHOUT_GAME_DATA();
        ASSERT_NE(VolumeManager->GetVolume(ArchiveName), nullptr) << "build the gamedata target";
        ASSERT_NE(ScreenImage, nullptr);
        Frames = 0;
        TestPlatform().OnFrameShown = [this](uint32_t) {
            ++Frames;
            if (Each) Each(Frames);
        };
    }
    void TearDown() override {
        TestPlatform().OnFrameShown = nullptr;
        Each = nullptr;
        for (bool& k : KeyDown) k = false;
    }

    // Runs the level of these rows; Each is called after every frame shown,
    // Prepare before the first.
    int32_t Play(const std::vector<std::string>& rows, const std::function<void(TPlay1Map&)>& prepare = nullptr) {
        std::unique_ptr<TXMap> tiles = TileMapFromRows(rows);
        TPlay1Map play(*tiles);
        if (prepare) prepare(play);
        Runner = &play;
        int32_t result = RunScreen(play);
        Runner = nullptr;
        return result;
    }

    int Frames = 0;
    std::function<void(int)> Each;
    TPlay1Map* Runner = nullptr;
};

// A trigon boxed in by walls keeps a level running.
const std::vector<std::string> PlayerAndBoxedTrigon = {"SXX", "X1X", "XXX"};

// A won level tells the flow at once, then stays under its panel for
// CompleteFrames frames, or until a key pressed after the win.
TEST_F(LevelRunner, WonLevelShowsItsPanelThenEnds) {
    int wonAt = 0;
    const auto watchWin = [&](TPlay1Map& play) { play.OnWon = [&] { wonAt = wonAt ? -1 : Frames; }; };
    EXPECT_EQ(Play({"S..", "XXX"}, watchWin), TPlay1Map::ResultWon);
    EXPECT_EQ(wonAt, 1);
    EXPECT_EQ(Frames, 1 + TPlay1Map::CompleteFrames);

    // A key held through the win does not end the panel; one pressed after it does.
    wonAt = 0;
    Frames = 0;
    KeyDown[SDLK_RIGHT] = true;
    Each = [&](int frame) {
        if (frame == 5) PushKey(SDLK_SPACE, true);
    };
    EXPECT_EQ(Play({"S..", "XXX"}, watchWin), TPlay1Map::ResultWon);
    EXPECT_EQ(wonAt, 1);
    EXPECT_EQ(Frames, 5);  // the press after frame 5 is read by that frame's poll
    EXPECT_FALSE(KeyDown[SDLK_SPACE]);  // taken: the star map does not see it
}

TEST_F(LevelRunner, FirstTickOnTheTenthFrame) {
    std::vector<int> trigonColumn;
    Each = [&](int frame) {
        for (int32_t c = 0; c < 4; ++c)
            if (Map->GetTile(c, 0) == '1') trigonColumn.push_back(c);
        EXPECT_EQ(Scoreboard->Time, 1800 - frame / 10);
        if (frame == 20) PushKey(SDLK_ESCAPE, true);
    };
    EXPECT_EQ(Play({"1   ", "XXXX", "S   "}), -1);
    ASSERT_EQ(trigonColumn.size(), 20u);
    EXPECT_EQ(trigonColumn[8], 0);    // frame 9
    EXPECT_EQ(trigonColumn[9], 1);    // frame 10
    EXPECT_EQ(trigonColumn[18], 1);   // frame 19
    EXPECT_EQ(trigonColumn[19], 2);   // frame 20
    EXPECT_FALSE(KeyDown[SDLK_ESCAPE]);  // cleared before returning
}

TEST_F(LevelRunner, EscapeWinsOverTheLastEnemyFalling) {
    // The trigon walks into the explosion on the first tick (frame 10).
    Each = [&](int frame) {
        if (frame == 10) PushKey(SDLK_ESCAPE, true);
    };
    EXPECT_EQ(Play({"1%", "XX", "S "}), -1);
    EXPECT_EQ(Frames, 10);
    EXPECT_EQ(Scoreboard, nullptr);

    Each = nullptr;
    Frames = 0;
    EXPECT_EQ(Play({"1%", "XX", "S "}), 0);
    EXPECT_EQ(Frames, 10 + TPlay1Map::CompleteFrames);
}

// Under the won panel the ticks go on (the last explosion burns out) while
// the player stands, and a recording ends with the winning tick. Left held
// through the win is taken from the key table: still held, it neither moves
// the player nor ends the panel.
TEST_F(LevelRunner, TicksGoOnUnderTheWonPanel) {
    std::vector<uint8_t> keys;
    int32_t column = -1, timeAtWin = 0, timeLater = 0;
    KeyDown[SDLK_LEFT] = true;
    Each = [&](int frame) {
        if (frame == 10) timeAtWin = Scoreboard->Time;
        if (frame == 60) {
            column = Runner->Session.Player->Column;
            timeLater = Scoreboard->Time;
        }
    };
    EXPECT_EQ(Play({"1%  S", "XXXXX"}, [&](TPlay1Map& play) { play.Recording = &keys; }), 0);
    EXPECT_EQ(keys, std::vector<uint8_t>{rkLeft});  // the trigon met the explosion at the first tick
    EXPECT_EQ(column, 3);                           // one step in the winning tick, none after
    EXPECT_EQ(timeLater, timeAtWin - 5);
    EXPECT_EQ(Frames, 10 + TPlay1Map::CompleteFrames);
}

namespace {

// Red + green + blue over screen rows Y0..Y1 of the level window.
uint64_t WindowBrightness(int32_t Y0, int32_t Y1) {
    uint64_t sum = 0;
    for (int32_t y = Y0; y <= Y1; ++y)
        for (int32_t x = 0; x < 480; ++x) {
            const uint32_t p = ScreenImage->GetPixel(x, y);
            sum += PixelRed(p) + PixelGreen(p) + PixelBlue(p);
        }
    return sum;
}

}  // namespace

// P pauses: no ticks, the time stands, the dimmed window stays as it was
// while frames go on; P again resumes with the tick that was due.
TEST_F(LevelRunner, PauseStopsTicksAndTimeUntilPressedAgain) {
    struct TSeen {
        int32_t Time, Score, Trigon;
        uint64_t Top;
    };
    std::vector<TSeen> seen(1);
    std::string pausedScreen;
    Each = [&](int frame) {
        int32_t trigon = -1;
        for (int32_t c = 0; c < 4; ++c)
            if (Map->GetTile(c, 0) == '1') trigon = c;
        seen.push_back({Scoreboard->Time, Scoreboard->Score, trigon, WindowBrightness(0, 200)});
        // A press and its release reach the key table in frames of their own.
        if (frame == 15 || frame == 115) PushKey(SDLK_p, true);
        if (frame == 16 || frame == 116) PushKey(SDLK_p, false);
        const std::string screen = GreySnapshot(ScreenImage.get())->AsString();
        if (frame == 16) pausedScreen = screen;
        if (frame > 16 && frame <= 115) {
            EXPECT_TRUE(screen == pausedScreen) << "the paused screen changed at frame " << frame;
        }
        if (frame == 140) PushKey(SDLK_ESCAPE, true);
    };
    EXPECT_EQ(Play({"1   ", "XXXX", "S   "}), -1);
    ASSERT_EQ(Frames, 140);
    EXPECT_FALSE(KeyDown[SDLK_p]);
    for (int f = 16; f <= 115; ++f) {
        EXPECT_EQ(seen[f].Time, seen[15].Time) << f;
        EXPECT_EQ(seen[f].Score, seen[15].Score) << f;
        EXPECT_EQ(seen[f].Trigon, seen[15].Trigon) << f;
    }
    EXPECT_EQ(seen[15].Time, 1799);
    EXPECT_EQ(seen[119].Time, 1799);  // the five frames left of the tick
    EXPECT_EQ(seen[120].Time, 1798);
    EXPECT_NE(seen[120].Trigon, seen[15].Trigon);
    EXPECT_LT(seen[16].Top * 2, seen[15].Top);  // dimmed to well under half
    EXPECT_EQ(seen[116].Top, seen[15].Top);
    EXPECT_EQ(Runner, nullptr);
}

// Escape leaves a paused level; with pausing switched off P does nothing.
TEST_F(LevelRunner, EscapeLeavesAPausedLevelAndPauseCanBeSwitchedOff) {
    bool paused = false;
    Each = [&](int frame) {
        if (frame == 3) PushKey(SDLK_p, true);
        if (frame == 5) paused = Runner->Paused;
        if (frame == 30) PushKey(SDLK_ESCAPE, true);
    };
    EXPECT_EQ(Play(PlayerAndBoxedTrigon), -1);
    EXPECT_TRUE(paused);

    PauseEnabled = false;
    Frames = 0;
    int32_t time = 0;
    Each = [&](int frame) {
        if (frame == 3) PushKey(SDLK_p, true);
        if (frame == 5) paused = Runner->Paused;
        if (frame == 30) {
            time = Scoreboard->Time;
            PushKey(SDLK_ESCAPE, true);
        }
    };
    EXPECT_EQ(Play(PlayerAndBoxedTrigon), -1);
    PauseEnabled = true;
    EXPECT_FALSE(paused);
    EXPECT_EQ(time, 1800 - 3);
}

// Every effect of the game data loads onto the audio device the window opened.
TEST_F(LevelRunner, SoundEffectsLoadFromTheGameData) {
    TLogCapture log;
    ASSERT_TRUE(StartSound(60));
    EXPECT_TRUE(SoundRunning());
    EXPECT_EQ(log.Text().find("Sound effect"), std::string::npos) << log.Text();
    PlaySound(sfxExplosion);  // reaches the device's mixer
    StopSound();
    EXPECT_FALSE(SoundRunning());
}

// A won level ends with its sound; one left with Escape does not.
TEST_F(LevelRunner, WonLevelPlaysItsSound) {
    std::vector<std::string> played;
    OnSoundPlayed = [&](TSoundEffect e) { played.push_back(SoundEffectName(e)); };
    ForgetPlayedSounds();
    EXPECT_EQ(Play({"1%", "XX", "S "}), 0);
    EXPECT_EQ(played, (std::vector<std::string>{"EnemyDestroyed", "LevelWon"}));

    played.clear();
    ForgetPlayedSounds();
    Frames = 0;
    Each = [&](int frame) {
        if (frame == 10) PushKey(SDLK_ESCAPE, true);
    };
    EXPECT_EQ(Play({"1%", "XX", "S "}), -1);
    EXPECT_EQ(played, (std::vector<std::string>{"EnemyDestroyed"}));
    OnSoundPlayed = nullptr;
}

// The window scrolls two pixels a frame toward the player and stops at 352;
// once the player is gone it stays where it was heading.
TEST_F(LevelRunner, ViewFollowsThePlayerAndStopsAtTheEdge) {
    std::vector<std::string> rows(26, std::string(26, ' '));
    rows[0] = std::string("X1X") + std::string(23, 'X');  // keeps the level running
    rows[12][12] = 'S';
    std::vector<int32_t> scroll;
    KeyDown[SDLK_RIGHT] = true;
    Each = [&](int frame) {
        scroll.push_back(Runner->Window.ScrollX);
        if (frame == 300) PushKey(SDLK_ESCAPE, true);
    };
    EXPECT_EQ(Play(rows), -1);
    ASSERT_EQ(scroll.size(), 300u);
    EXPECT_EQ(scroll.front(), 160);  // 12 * 32 - 224
    for (size_t i = 1; i < scroll.size(); ++i) {
        EXPECT_LE(std::abs(scroll[i] - scroll[i - 1]), 2);
        EXPECT_LE(scroll[i], 352);
    }
    EXPECT_EQ(scroll.back(), 352);
}

TEST_F(LevelRunner, ViewStaysWhenThePlayerIsGone) {
    // The player steps right, drops a bomb beside him; it falls one cell,
    // lands and explodes, and its spread reaches him diagonally.
    std::vector<std::string> rows(26, std::string(26, ' '));
    rows[0] = std::string("X1X") + std::string(23, 'X');
    rows[21] = std::string(26, 'X');
    rows[21][13] = ' ';
    rows[22] = std::string(26, 'X');
    rows[20][11] = 'S';
    int32_t lastTarget = -1;
    KeyDown[SDLK_RIGHT] = true;
    Each = [&](int frame) {
        if (frame == 10) {
            KeyDown[SDLK_RIGHT] = false;
            KeyDown[SDLK_SPACE] = true;
        }
        if (frame == 20) KeyDown[SDLK_SPACE] = false;
        if (frame == 40) {
            EXPECT_NE(Runner->Session.Player, nullptr);
        }
        if (frame == 50) {
            EXPECT_EQ(Runner->Session.Player, nullptr);
            lastTarget = Runner->Window.TargetX;
        }
        if (frame == 200) {
            EXPECT_EQ(Runner->Window.TargetX, lastTarget);
            EXPECT_EQ(Runner->Window.TargetY, 352);
            PushKey(SDLK_ESCAPE, true);
        }
    };
    EXPECT_EQ(Play(rows), -1);
    EXPECT_EQ(lastTarget, 12 * 32 - 224);
}

// The panel: numbers padded with zeros (a minus sign after the zeros),
// centred or standing with their right edge at x 623, over black boxes and
// strips. The drawn screen is compared with the font's own drawing.
TEST_F(LevelRunner, PanelShowsPaddedNumbers) {
    EXPECT_EQ(PanelDigits(42, 6), "000042");
    EXPECT_EQ(PanelDigits(-1, 4), "00-1");
    EXPECT_EQ(PanelDigits(123456, 2), "123456");
    ASSERT_NE(Fonts[0], nullptr);

    struct Region {
        const char* Text;
        int32_t X, Y, Align;       // where the text stands
        int32_t X1, Y1, X2, Y2;    // the region compared
    };
    const Region regions[] = {
        {"000042", 560, 160, 1, 484, 160, 635, 179},  // score
        {"001799", 560, 256, 1, 484, 256, 635, 275},  // time after one tick
        {"05", 623, 320, 2, 528, 312, 623, 343},      // lives
        {"07", 623, 352, 2, 528, 344, 623, 375},      // bombs
        {"0-12", 623, 384, 2, 528, 376, 623, 407},    // energy
        {"01", 623, 416, 2, 528, 408, 623, 439},      // trigons
        {"00", 623, 448, 2, 528, 440, 623, 471},      // circsaws
    };
    std::vector<std::string> mismatches;
    Each = [&](int frame) {
        if (frame == 1) {
            Scoreboard->SetScore(42);
            Scoreboard->SetBombs(7);
            Scoreboard->SetEnergy(-12);
        }
        if (frame != 10) return;
        TImage expected(640, 480);
        for (const Region& r : regions) {
            expected.FillRect(r.X1, r.Y1, r.X2 - r.X1 + 1, r.Y2 - r.Y1 + 1, 0, 0, 0);
            if (r.Align == 2) {
                // The whole strip (drawn once at x 492), then its columns
                // from x 528 to 623 again behind the number: nothing of the
                // number shown before is left.
                expected.Draw(492, r.Y1, *Scoreboard->Strip);
                expected.DrawPart(528, r.Y1, 0, 0, 96, 32, *Scoreboard->Strip);
            }
            Fonts[0]->DrawTextTo(expected, r.Text, r.X, r.Y, r.Align);
            for (int32_t y = r.Y1; y <= r.Y2; ++y)
                for (int32_t x = r.X1; x <= r.X2; ++x)
                    if (RGBAt(expected, x, y) != RGBAt(*ScreenImage, x, y)) {
                        mismatches.push_back(std::string(r.Text) + " at " + std::to_string(x) + "," + std::to_string(y));
                        x = r.X2, y = r.Y2;
                    }
        }
        // The text really shows: the score box is not blank.
        bool lit = false;
        for (int32_t x = 484; x <= 635 && !lit; ++x)
            for (int32_t y = 160; y <= 179 && !lit; ++y) lit = RGBAt(*ScreenImage, x, y) != TRGB{0, 0, 0};
        EXPECT_TRUE(lit);
        PushKey(SDLK_ESCAPE, true);
    };
    EXPECT_EQ(Play(PlayerAndBoxedTrigon), -1);
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
}

// The panel frame: the four grey borders on both sides, the strips of the
// five counter rows.
TEST_F(LevelRunner, PanelFrameIsDrawnOnce) {
    Each = [&](int) {
        for (int i = 0; i < 4; ++i) {
            const int g = 255 - 64 * i;
            EXPECT_EQ(RGBAt(*ScreenImage, 480 + i, 240), (TRGB{g, g, g}));
            EXPECT_EQ(RGBAt(*ScreenImage, 639 - i, 5), (TRGB{g, g, g}));
        }
        // Strip rows 4 and 5..30 at x 492 (left of the icon) and the right end.
        EXPECT_EQ(RGBAt(*ScreenImage, 493, 312 + 4), (TRGB{32, 32, 32}));
        EXPECT_EQ(RGBAt(*ScreenImage, 493, 312 + 20), (TRGB{16, 16, 16}));
        EXPECT_EQ(RGBAt(*ScreenImage, 492 + 134, 440 + 30), (TRGB{16, 16, 16}));
        EXPECT_EQ(RGBAt(*ScreenImage, 492 + 135, 440 + 30), (TRGB{0, 0, 0}));
        PushKey(SDLK_ESCAPE, true);
    };
    EXPECT_EQ(Play(PlayerAndBoxedTrigon), -1);
}

TEST_F(LevelRunner, MapsWithoutAUsableTimeAreRefused) {
    for (const char* time : {"", "soon"}) {
        SCOPED_TRACE(time);
        std::unique_ptr<TXMap> tiles = TileMapFromRows({"S1"}, time);
        tiles->MapName = "Broken level";
        TLogCapture log;
        TPlay1Map play(*tiles);
        EXPECT_FALSE(play.Valid);
        EXPECT_EQ(RunScreen(play), -1);
        EXPECT_EQ(Frames, 0);
        EXPECT_EQ(Map, nullptr);
        EXPECT_TRUE(log.Contains("{KVLPlay1MapUnit, TPlay1Map.Create} Map \"Broken level\" is not a level: its "
                                 "\"Time\" line is missing or not a number"))
            << log.Text();
    }
}

// Map 0 of the game's own pack plays 100 frames with arrows and bombs held
// and nothing logs a warning or an error.
TEST_F(LevelRunner, FirstLevelOfTheGamePlaysCleanly) {
    TXMapPack pack;
    pack.Load("Quillmoor.mpk");
    std::unique_ptr<TXMap> level = pack.GetMap(0);
    ASSERT_NE(level, nullptr);
    TLogCapture log;
    Each = [&](int frame) {
        if (frame == 1) PushKey(SDLK_RIGHT, true);
        if (frame == 40) PushKey(SDLK_SPACE, true);
        if (frame == 60) PushKey(SDLK_DOWN, true);
        if (frame == 100) PushKey(SDLK_ESCAPE, true);
    };
    int32_t result;
    {
        TPlay1Map play(*level);
        ASSERT_TRUE(play.Valid);
        ASSERT_NE(play.Session.Player, nullptr);
        EXPECT_GT(Scoreboard->Trigons + Scoreboard->Circsaws, 0);
        result = RunScreen(play);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Frames, 100);
    for (const std::string& line : log.Lines()) {
        EXPECT_NE(line.rfind("[", 0), 0u) << line;
        EXPECT_NE(line.rfind("{", 0), 0u) << line;
    }
    EXPECT_EQ(Map, nullptr);
    EXPECT_EQ(Scoreboard, nullptr);
    EXPECT_EQ(Images->Count(), 0);
}

// The level drawn through the window: objects with DrawInView, tiles with
// their pictures, clipped at the window's left edge; a character without a
// picture draws nothing.
TEST_F(LevelRunner, MapDrawsCellsThroughTheWindow) {
    FillTestPictures();
    auto halves = std::make_unique<TImage>(32, 32);
    halves->FillRect(0, 0, 16, 32, 255, 0, 0);
    halves->FillRect(16, 0, 16, 32, 0, 255, 0);
    Images->Insert(0, "S", new TImageCollectionItem("S", std::move(halves)));
    {
        TTestLevel level({"S.", "?X"});
        QV_SDL::ClearScreen(0, 0, 0);
        Map->Draw(16, 0);
        const TRGB dot = RGBAt(*Images->FindImage("."), 0, 0), wall = RGBAt(*Images->FindImage("X"), 0, 0);
        EXPECT_EQ(RGBAt(*ScreenImage, 0, 5), (TRGB{0, 255, 0}));   // the player's right half
        EXPECT_EQ(RGBAt(*ScreenImage, 15, 31), (TRGB{0, 255, 0}));
        EXPECT_EQ(RGBAt(*ScreenImage, 16, 5), dot);
        EXPECT_EQ(RGBAt(*ScreenImage, 47, 31), dot);
        EXPECT_EQ(RGBAt(*ScreenImage, 48, 5), wall);  // beyond the grid's text: "X" walls
        EXPECT_EQ(RGBAt(*ScreenImage, 10, 40), (TRGB{0, 0, 0}));    // "?" has no picture
        EXPECT_EQ(RGBAt(*ScreenImage, 30, 40), wall);
    }
    Images->Clear();
}

// Cells and sprites through the window: a cell half outside the left edge
// shows from the column where the window starts; one at the right edge is
// cut at 480.
TEST(LevelView, CellClipping) {
    struct Case {
        int32_t X, VX;
        bool Visible;
        int32_t Dest, Src, Width;
    };
    const Case cases[] = {
        {0, 0, true, 0, 0, 32},     {0, 16, true, 0, 16, 16},    {0, 32, false, 0, 0, 0},
        {448, 0, true, 448, 0, 32}, {460, 0, true, 460, 0, 20},  {480, 0, false, 0, 0, 0},
        {800, 352, true, 448, 0, 32}, {350, 352, true, 0, 2, 30}, {-32, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + " in " + std::to_string(c.VX));
        TViewClip clip;
        ASSERT_EQ(ClipCellToView(c.X, 100, c.VX, 100, clip), c.Visible);
        if (!c.Visible) continue;
        EXPECT_EQ(clip.DestX, c.Dest);
        EXPECT_EQ(clip.SrcX, c.Src);
        EXPECT_EQ(clip.Width, c.Width);
        // The same rule vertically.
        ASSERT_TRUE(ClipCellToView(100, c.X, 100, c.VX, clip));
        EXPECT_EQ(clip.DestY, c.Dest);
        EXPECT_EQ(clip.SrcY, c.Src);
        EXPECT_EQ(clip.Height, c.Width);
    }
}

}  // namespace

// The player gone, once its explosion has burned out, the level says so
// and offers Return (the same level again) and Escape (the star map).
TEST_F(LevelRunner, LostLevelOffersRetryAndLeave) {
    // The rock falls at the first tick and crushes the player at the
    // second; the explosion burns for two more.
    const std::vector<std::string> rows = {"@ XXX", "  X1X", "S XXX", "XXXXX"};
    for (const SDLKey key : {SDLK_RETURN, SDLK_ESCAPE}) {
        std::vector<TLevelPhase> phases;
        Frames = 0;
        Each = [&](int frame) {
            phases.push_back(Runner->Phase);
            if (frame == 60) PushKey(key, true);
        };
        EXPECT_EQ(Play(rows), key == SDLK_RETURN ? TPlay1Map::ResultRetry : TPlay1Map::ResultLeft) << key;
        ASSERT_EQ(phases.size(), 60u);
        EXPECT_EQ(phases[39], TLevelPhase::Playing);  // frame 40: the explosion ends with the tick
        EXPECT_EQ(phases[40], TLevelPhase::Lost);
        EXPECT_FALSE(KeyDown[key]);
    }
}

// Walking onto the last trigon takes it uncounted (as designed): the level
// can no longer be won and says so, while the player goes on moving.
TEST_F(LevelRunner, LevelThatCanNoLongerBeWonSaysSo) {
    int32_t column = -1;
    TLevelPhase phase = TLevelPhase::Playing;
    KeyDown[SDLK_RIGHT] = true;
    Each = [&](int frame) {
        if (frame == 15) phase = Runner->Phase;
        if (frame == 25) column = Runner->Session.Player->Column;
        if (frame == 30) PushKey(SDLK_RETURN, true);
    };
    EXPECT_EQ(Play({"S1  ", "XXXX"}), TPlay1Map::ResultRetry);
    EXPECT_EQ(phase, TLevelPhase::Stuck);
    EXPECT_EQ(column, 2);
}

// There the controller's first button drops a bomb without trying the
// level again, though it confirms (Return) too; Return alone tries again.
TEST_F(LevelRunner, ControllerBombInAStuckLevelIsNoRetry) {
    std::vector<std::string> played;
    OnSoundPlayed = [&](TSoundEffect e) { played.push_back(SoundEffectName(e)); };
    auto button = [](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        e.jbutton.button = 0;
        SDL_PushEvent(&e);
    };
    KeyDown[SDLK_RIGHT] = true;
    Each = [&](int frame) {
        if (frame == 20) KeyDown[SDLK_RIGHT] = false;
        if (frame == 30) button(true);
        if (frame == 45) button(false);
        if (frame == 50) PushKey(SDLK_RETURN, true);
    };
    EXPECT_EQ(Play({"S1  ", "XXXX"}), TPlay1Map::ResultRetry);
    OnSoundPlayed = nullptr;
    EXPECT_EQ(Frames, 50);
    EXPECT_NE(std::find(played.begin(), played.end(), "BombDropped"), played.end());
}

// A key pressed and released between two ticks counts once at the next
// tick; a key held across ticks counts at each of them.
TEST_F(LevelRunner, TapsBetweenTicksCountOnce) {
    const struct {
        const char* What;
        std::vector<std::pair<int, bool>> Right;  // frame, down
        int32_t Column;                           // after three ticks
    } cases[] = {
        {"a tap of one frame", {{3, true}, {4, false}}, 1},
        {"two taps before one tick", {{2, true}, {3, false}, {5, true}, {6, false}}, 1},
        {"a tap right after a tick", {{11, true}, {12, false}}, 1},
        {"held over two ticks", {{3, true}, {25, false}}, 2},
        {"no key", {}, 0},
    };
    for (const auto& c : cases) {
        Frames = 0;
        int32_t column = -1;
        Each = [&](int frame) {
            for (const auto& [at, down] : c.Right)
                if (at == frame) PushKey(SDLK_RIGHT, down);
            if (frame == 35) {
                column = Runner->Session.Player->Column;
                PushKey(SDLK_ESCAPE, true);
            }
        };
        EXPECT_EQ(Play({"S    XXX", "XXXXXX1X", "XXXXXXXX"}), TPlay1Map::ResultLeft) << c.What;
        EXPECT_EQ(column, c.Column) << c.What;
    }
}
