// The editor's check: the level rules, then the solver, in words; on a
// thread of its own beside a level played on the test's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/Random.h"
#include "editor/EditorTestSupport.h"
#include "editor/LevelCheckUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLScoreboardUnit.h"

namespace {

// A small level the solver wins at once: a room of dots walled in, the
// start at (3, 3) and a trigon at (6, 8).
std::vector<std::string> WinnableRows() {
    std::vector<std::string> rows = SmallLevelRows(6);
    for (int r = 1; r < 25; ++r)
        for (int c = 1; c < 25; ++c)
            if (r > 9 || c > 9) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = 'X';
    rows[12][6] = 'X';
    rows[8][6] = '1';
    return rows;
}

TEST(LevelCheck, VerdictsInWords) {
    auto winnable = MapOfRows(WinnableRows(), "TEST", 1800);
    TCheckVerdict v = CheckEditedLevel(*winnable);
    EXPECT_EQ(v.Kind, TCheckVerdict::TKind::Winnable) << v.Text;
    EXPECT_EQ(v.Text.rfind("winnable in " + std::to_string(v.Ticks) + " ticks with ", 0), 0u) << v.Text;
    EXPECT_NE(v.Text.find(", tolerance "), std::string::npos) << v.Text;
    EXPECT_EQ(static_cast<int32_t>(v.Keys.size()), v.Ticks);

    // The solution wins when played on a session with the verdict's seed.
    TLevelSession session;
    std::string error;
    ASSERT_TRUE(session.Start(*winnable, v.Seed, error)) << error;
    for (uint8_t keys : v.Keys) session.Tick(keys);
    EXPECT_TRUE(session.Cleared());
    session.End();

    struct TCase {
        const char* Why;
        int Column, Row;
        char Character;
        const char* Says;
    };
    const TCase cases[] = {
        {"no player", 3, 3, ' ', "0 player starts \"S\""},
        {"a hole in the border", 10, 0, '.', "border cell (10, 0)"},
        {"a rock over an empty cell", 8, 8, '@', "\"@\" at (8, 8) stands over an empty cell"},
    };
    for (const TCase& c : cases) {
        auto rows = WinnableRows();
        rows[static_cast<size_t>(c.Row)][static_cast<size_t>(c.Column)] = c.Character;
        if (c.Character == '@') rows[static_cast<size_t>(c.Row + 1)][static_cast<size_t>(c.Column)] = ' ';
        auto map = MapOfRows(rows, "TEST", 1800);
        const TCheckVerdict broken = CheckEditedLevel(*map);
        EXPECT_EQ(broken.Kind, TCheckVerdict::TKind::RuleBroken) << c.Why;
        EXPECT_NE(broken.Text.find(c.Says), std::string::npos) << c.Why << ": " << broken.Text;
    }

    // Stopped in the search, or after it while its lines are measured.
    for (int32_t stopAt : {2, 0}) {
        int32_t calls = 0;
        const TCheckVerdict stopped = CheckEditedLevel(*winnable, [&](int32_t, int32_t round) {
            ++calls;
            return round != stopAt;
        });
        EXPECT_EQ(stopped.Kind, TCheckVerdict::TKind::Stopped) << stopAt;
        EXPECT_EQ(stopped.Text, "Check stopped");
        EXPECT_GT(calls, 0);
    }

    // Not enough time for any win.
    auto hurried = MapOfRows(WinnableRows(), "TEST", 3);
    const TCheckVerdict none = CheckEditedLevel(*hurried);
    EXPECT_EQ(none.Kind, TCheckVerdict::TKind::NoSolution) << none.Text;
    EXPECT_EQ(none.Text, "no solution found within the search budget");
}

TEST(LevelCheck, RunsBesideALevelOnTheGamesThreadAndStops) {
    // The game's thread plays a level while the check runs: its level
    // state and rules stream are its own.
    auto played = MapOfRows(SmallLevelRows(10), "PLAYED", 1800);
    TLevelSession session;
    std::string error;
    ASSERT_TRUE(session.Start(*played, 77, error)) << error;
    TMap* const mine = Map.get();

    TLevelCheck check;
    check.Start(MapOfRows(WinnableRows(), "TEST", 1800));
    for (int i = 0; i < 50; ++i) session.Tick(i % 2 ? rkRight : rkDown);
    EXPECT_EQ(Map.get(), mine);
    while (check.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    TCheckVerdict v;
    ASSERT_TRUE(check.TakeVerdict(v));
    EXPECT_EQ(v.Kind, TCheckVerdict::TKind::Winnable) << v.Text;
    EXPECT_FALSE(check.TakeVerdict(v)) << "a verdict is handed over once";
    EXPECT_GT(check.Progress(), 0);

    // The same 50 ticks without a check beside them end the same way.
    const TLevelSnapshot withCheck = session.Snapshot();
    ASSERT_TRUE(session.Start(*played, 77, error));
    for (int i = 0; i < 50; ++i) session.Tick(i % 2 ? rkRight : rkDown);
    const TLevelSnapshot alone = session.Snapshot();
    EXPECT_EQ(std::memcmp(withCheck.Tiles, alone.Tiles, sizeof alone.Tiles), 0);
    EXPECT_EQ(withCheck.RulesSeed, alone.RulesSeed);

    // Stopped: the thread ends at its next round with "Check stopped" (or
    // had its verdict already).
    check.Start(MapOfRows(WinnableRows(), "TEST", 1800));
    check.Stop();
    EXPECT_FALSE(check.Running());
    ASSERT_TRUE(check.TakeVerdict(v));
    EXPECT_TRUE(v.Kind == TCheckVerdict::TKind::Stopped || v.Kind == TCheckVerdict::TKind::Winnable) << v.Text;
    // Asked without waiting (the stop key): the thread ends by itself.
    check.Start(MapOfRows(WinnableRows(), "TEST", 1800));
    check.AskStop();
    while (check.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(check.TakeVerdict(v));
    EXPECT_TRUE(v.Kind == TCheckVerdict::TKind::Stopped || v.Kind == TCheckVerdict::TKind::Winnable) << v.Text;
}

}  // namespace
