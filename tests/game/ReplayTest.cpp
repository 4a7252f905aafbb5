// Replays: the text form, and playing the committed solutions through the
// level runner with the game data (headless, frames back to back).
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/Random.h"
#include "screens/KVLPlay1MapUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "game/LevelTestSupport.h"
#include "graphics/QVFonts.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "platform/QV_SDL.h"
#include "storage/MAD4HighLevelUnit.h"

namespace {

// The same archive path the window suite mounts; SetUp asserts that it is mounted.
const std::string& ArchiveName = GameArchiveName;
// Solutions are named by the one-based level number, e.g. level index 9 reads "10.replay".
const std::string Solutions = std::string(QM_SOURCE_DIR) + "/data/solutions/";

// The keys are chosen to test run grouping: three plain rights, an R with fire, two empty ticks,
// every key at once, then down. The seed lies above the signed 32-bit range.
TReplay Sample() {
    TReplay r;
    r.Level = 7;
    r.MapChecksum = 0x0badf00d;
    r.Seed = 4000000000u;
    r.Version = "0.00";
    r.Keys = {rkRight, rkRight, rkRight, rkRight | rkFire, 0, 0, rkUp | rkDown | rkLeft | rkRight | rkFire, rkDown};
    return r;
}

}  // namespace

TEST(ReplayText, SavedFormAndRoundTrip) {
    const TReplay r = Sample();
    const std::string text = r.ToText();
    // The checksum prints as eight lowercase hex digits, and Ticks counts single ticks (8), not
    // runs (5).
    EXPECT_EQ(text,
              "QUILLMOOR REPLAY 1\nLevel 7\nMap 0badf00d\nSeed 4000000000\nVersion 0.00\nTicks 8\nKeys\n"
              "3 R\n1 RF\n2 -\n1 UDLRF\n1 D\nEnd\n");
    // Parsing the text must give an equal replay that prints the same text again, so the text form
    // loses nothing.
    TReplay back;
    std::string error;
    ASSERT_TRUE(TReplay::FromText(text, back, error)) << error;
    EXPECT_EQ(back, r);
    EXPECT_EQ(back.ToText(), text);

    // Runs may be split, lines may end with CR, comments and blank lines are skipped.
    const std::string loose =
        "# shared run\r\nQUILLMOOR REPLAY 1\r\nLevel 7\r\nMap 0BADF00D\r\n\r\nSeed 4000000000\r\nVersion 0.00\r\n"
        "Ticks 8\r\nKeys\r\n1 R\r\n2 R\r\n1 RF\r\n1 -\r\n1 -\r\n1 UDLRF\r\n1 D\r\nEnd\r\n";
    // Upper-case hex must parse too, and split runs such as "1 R" then "2 R" must merge back into
    // the same key list.
    ASSERT_TRUE(TReplay::FromText(loose, back, error)) << error;
    EXPECT_EQ(back, r);

    // And through a file.
    const std::string file = TestDir() + "sample.replay";
    // Save and Load use a file under the test directory.
    ASSERT_TRUE(r.Save(file, error)) << error;
    ASSERT_TRUE(TReplay::Load(file, back, error)) << error;
    EXPECT_EQ(back, r);
}

TEST(ReplayText, MalformedAndTruncatedAreRefused) {
    const std::string good = Sample().ToText();
    // cut keeps the text before a marker; replace changes the first match and needs that text to
    // occur in good.
    auto cut = [&](size_t n) { return good.substr(0, n); };
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        std::string Text, Message;
    } cases[] = {
        {"", "empty"},
        {"QUILLMOOR DEMO 1\n", "not a replay"},
        {cut(good.find("Seed")), "truncated: the \"Seed\" line is missing"},
        {cut(good.find("End")), "truncated after 8 of 8 ticks"},
        {cut(good.find("1 RF")), "truncated after 3 of 8 ticks"},
        {replace("Map 0badf00d", "Map 0badf0"), "bad map checksum"},
        {replace("Level 7", "Level seven"), "bad level index"},
        {replace("Seed 4000000000", "Seed 5000000000"), "bad seed"},
        {replace("Ticks 8", "Ticks 99999999"), "bad tick count"},
        {replace("Ticks 8", "Ticks 9"), "truncated: 8 of 9 ticks"},
        {replace("Ticks 8", "Ticks 7"), "more ticks than the 7 announced"},
        {replace("3 R", "3 X"), "expected \"COUNT KEYS\""},
        {replace("3 R", "3 RR"), "expected \"COUNT KEYS\""},
        {replace("3 R", "3 RU"), "expected \"COUNT KEYS\""},
        {replace("3 R", "0 R"), "expected \"COUNT KEYS\""},
        {replace("3 R", "3 R extra"), "expected \"COUNT KEYS\""},
        {replace("Version 0.00\n", ""), "expected \"Version ...\""},
        {good + "3 R\n", "text after \"End\""},
    };
    for (const Case& c : cases) {
        TReplay r;
        std::string error;
        EXPECT_FALSE(TReplay::FromText(c.Text, r, error)) << c.Message;
        // Only a part of the error message is checked, so wording around it may vary.
        EXPECT_NE(error.find(c.Message), std::string::npos) << "expected \"" << c.Message << "\", got \"" << error << "\"";
    }
    TReplay r;
    std::string error;
    // A missing file is reported as "cannot read".
    EXPECT_FALSE(TReplay::Load(TestDir() + "no-such.replay", r, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// The committed solutions with the game's own maps: played frame by frame
// through the level runner, on the level state alone, and recorded again.
class ReplayRunner : public GameWindowSuite {
protected:
    void SetUp() override {
        // Skips when the game data is not built. Otherwise the suite setup must have mounted the
        // archive.
        QM_SKIP_WITHOUT_GAME_DATA();
        ASSERT_NE(VolumeManager->GetVolume(ArchiveName), nullptr) << "build the gamedata target";
    }
    void TearDown() override {
        // Releases every key held in the global key table, so that none stays down into later
        // tests.
        for (bool& k : KeyDown) k = false;
    }

    // Reads the map pack from the mounted archive; callers assert that the map they get is not
    // null.
    static std::unique_ptr<TXMap> LevelMap(int32_t level) {
        TXMapPack pack;
        pack.Load("Quillmoor.mpk");
        return pack.GetMap(level);
    }
    // A failed load is reported as a test failure, and the default replay is still returned.
    static TReplay Solution(int32_t level) {
        TReplay r;
        std::string error;
        char name[32];
        std::snprintf(name, sizeof name, "%02d.replay", level + 1);
        EXPECT_TRUE(TReplay::Load(Solutions + name, r, error)) << error;
        return r;
    }
};

TEST_F(ReplayRunner, RunnerAndLevelStateAgree) {
    for (int32_t level : {0, 9}) {
        std::unique_ptr<TXMap> map = LevelMap(level);
        ASSERT_NE(map, nullptr);
        const TReplay replay = Solution(level);
        TReplayResult played, simulated;
        std::string error;
        // PlayReplay goes through the frame runner, SimulateReplay through the level state alone;
        // their result texts must match.
        ASSERT_TRUE(PlayReplay(replay, *map, played, error)) << error;
        ASSERT_TRUE(SimulateReplay(replay, *map, simulated, error)) << error;
        EXPECT_TRUE(played.Won) << ReplayResultText(played);
        EXPECT_EQ(played.Ticks, static_cast<int32_t>(replay.Keys.size()));
        EXPECT_EQ(ReplayResultText(played), ReplayResultText(simulated));
        EXPECT_TRUE(played.PlayerAlive);
        EXPECT_GT(played.BombsUsed, 0);
        // The global Scoreboard is null again once PlayReplay returns.
        EXPECT_EQ(Scoreboard, nullptr);  // the runner is gone again
    }
}

TEST_F(ReplayRunner, OneEditedTileIsAChecksumMismatch) {
    std::unique_ptr<TXMap> map = LevelMap(0);
    ASSERT_NE(map, nullptr);
    const TReplay replay = Solution(0);
    // The untouched map must match the solution's recorded checksum, so the refusal below comes
    // from the one edited tile.
    EXPECT_EQ(LevelChecksum(*map), replay.MapChecksum);
    // Row-major as in TileMapFromRows: column 1 of row 1. Wraps are applied again to match the
    // edited tiles.
    map->PhysicalTiles[1 * map->Width + 1] = 'x';  // one dot near the corner
    map->ApplyLogicalWraps();
    TReplayResult result;
    std::string error;
    EXPECT_FALSE(PlayReplay(replay, *map, result, error));
    EXPECT_NE(error.find("recorded on another map"), std::string::npos) << error;
    // Cleared so that the second check sees only SimulateReplay's message.
    error.clear();
    EXPECT_FALSE(SimulateReplay(replay, *map, result, error));
    EXPECT_NE(error.find("recorded on another map"), std::string::npos) << error;
}

// The runner records the keys held at each tick; the recording plays the
// same game again.
TEST_F(ReplayRunner, RecordingAPlayRepeatsIt) {
    std::unique_ptr<TXMap> map = LevelMap(1);
    ASSERT_NE(map, nullptr);
    const TReplay solution = Solution(1);
    TReplay recorded;
    recorded.Level = 1;
    recorded.MapChecksum = LevelChecksum(*map);
    // The seed differs from the solution's, yet the recorded keys must equal the solution's.
    recorded.Seed = 99;
    recorded.Version = GameVersion;
    int32_t score = 0;
    {
        // The level lives in this block, so it is gone before PlayReplay runs; the score is read
        // while it still exists.
        TPlay1Map level(*map, recorded.Seed);
        level.Recording = &recorded.Keys;
        // The keys as a person would hold them in the key table: changed
        // between frames.
        size_t tick = 0;
        // At most 2000 frames, ending once no trigons or circsaws remain.
        for (int frame = 0; frame < 2000 && (Scoreboard->Trigons + Scoreboard->Circsaws) > 0; ++frame) {
            // The table changes once every TickFrames frames, at offset 3, so each solution tick's
            // keys stay held for one whole tick period.
            if (frame % TickFrames == 3) {
                // Once the solution's keys run out, no key is held.
                const uint8_t keys = tick < solution.Keys.size() ? solution.Keys[tick++] : 0;
                KeyDown[SDLK_UP] = keys & rkUp;
                KeyDown[SDLK_DOWN] = keys & rkDown;
                KeyDown[SDLK_LEFT] = keys & rkLeft;
                KeyDown[SDLK_RIGHT] = keys & rkRight;
                KeyDown[SDLK_SPACE] = keys & rkFire;
            }
            level.Frame();
        }
        score = Scoreboard->Score;
    }
    EXPECT_EQ(recorded.Keys, solution.Keys);
    TReplayResult result;
    std::string error;
    ASSERT_TRUE(PlayReplay(recorded, *map, result, error)) << error;
    EXPECT_TRUE(result.Won);
    // The recording must win again with the score the recorded play reached.
    EXPECT_EQ(result.Score, score);
}
