// The parts of the search that need no simulator: the win table, where the
// game stands, scoring and the free guard zone.
#include "eval/win_table.h"
#include "model/end_rules.h"
#include "search/search.h"

#include "test_search_support.h"

#include <gtest/gtest.h>

namespace {

TEST(WinTable, IsMonotoneInTheLeadAndValuesTheHammer) {
    for (int32_t n = 1; n <= WIN_TABLE_ENDS; ++n) {
        for (int32_t h = 0; h < 2; ++h) {
            for (int32_t d = -WIN_TABLE_MAX_DIFF; d < WIN_TABLE_MAX_DIFF; ++d)
                EXPECT_LE(win_probability(d, n, 2, h), win_probability(d + 1, n, 2, h))
                    << n << " ends left, lead " << d;
        }
        for (int32_t d = -3; d <= 3; ++d) {
            EXPECT_GT(win_probability(d, n, 2, true), win_probability(d, n, 2, false))
                << n << " ends left, lead " << d;
            // One side's win is the other's loss.
            EXPECT_NEAR(win_probability(d, n, 2, true) + win_probability(-d, n, 2, false), 1.0,
                        1e-9);
        }
    }
    EXPECT_GT(win_probability(0, 1, 2, true), 0.6);
    EXPECT_LT(win_probability(-2, 1, 2, true), 0.3);
    EXPECT_EQ(win_probability(1, 0, 2, false), 1.0);
    EXPECT_EQ(win_probability(-1, 0, 2, true), 0.0);
    EXPECT_EQ(win_probability(0, 0, 0, true), 0.5);
}

TEST(WinTable, StoredTableIsTheRecursionOfItsStoredEndScores) {
    double total = 0.0;
    for (double p : SELF_PLAY_END_SCORES.p)
        total += p;
    EXPECT_NEAR(total, 1.0, 1e-9);
    const WinTable built = build_win_table(SELF_PLAY_END_SCORES);
    for (int32_t n = 0; n <= WIN_TABLE_ENDS; ++n)
        for (int32_t d = 0; d <= 2 * WIN_TABLE_MAX_DIFF; ++d)
            for (int32_t h = 0; h < 2; ++h)
                EXPECT_NEAR(built.regular[n][d][h], SELF_PLAY_WIN_TABLE.regular[n][d][h], 1e-12);
}

TEST(WinTable, RecursionOfAKnownEnd) {
    // The hammer always scores one: the lead swings by one each end.
    EndScoreDistribution one{};
    one.p[END_POINTS_MAX + 1] = 1.0;
    const WinTable t = build_win_table(one);
    // One end left, tied: the hammer wins.
    EXPECT_EQ(t.regular[1][WIN_TABLE_MAX_DIFF][1], 1.0);
    EXPECT_EQ(t.regular[1][WIN_TABLE_MAX_DIFF][0], 0.0);
    // Two ends left, tied: each side scores once, then an extra end with
    // the hammer back where it started.
    EXPECT_EQ(t.regular[2][WIN_TABLE_MAX_DIFF][1], 1.0);
}

TEST(GameOutlook, ReadsTheLeadTheEndsAndTheHammer) {
    GameState s = position(15, 3, 0, {});
    s.end_scores[0] = 2;
    s.end_scores[1] = -1;
    s.end_scores[2] = 3;
    GameOutlook o = game_outlook(s);
    EXPECT_EQ(o.diff, 4);
    EXPECT_EQ(o.ends_left_after, 6);
    EXPECT_TRUE(o.hammer);
    set_regular_ends(s, 0); // absurd: ten ends
    EXPECT_EQ(game_outlook(s).ends_left_after, 6);
    set_regular_ends(s, 4);
    s.current_end = 4; // the first extra end of a four-end game: tied
    o = game_outlook(s);
    EXPECT_EQ(o.diff, 0);
    EXPECT_EQ(o.ends_left_after, 0);
    EXPECT_EQ(o.extra_left_after, 1);
    // Last end, one up with the hammer: scoring or a blank wins, a steal ties.
    s = position(15, 9, 1, {});
    o = game_outlook(s);
    EXPECT_EQ(outlook_value(o, 0), 1.0);
    EXPECT_EQ(outlook_value(o, -2), 0.0);
    EXPECT_EQ(outlook_value(o, -1), win_probability(0, 0, 2, true));
}

TEST(EndRules, ScoresTheSideNearestTheTee) {
    const struct {
        const char* name;
        GameState state;
        int32_t even_points;
    } cases[] = {
        {"empty", position(16, 0, 0, {}), 0},
        {"one even stone", position(16, 0, 0, {{0, 2.4f, 4.9f}}), 1},
        {"odd nearer", position(16, 0, 0, {{0, 2.4f, 5.5f}, {2, 2.4f, 4.0f}, {1, 2.4f, 4.9f}}), -1},
        {"two even counting",
         position(16, 0, 0, {{0, 2.4f, 4.9f}, {2, 2.2f, 5.0f}, {1, 2.4f, 6.0f}}), 2},
        {"outside the house", position(16, 0, 0, {{0, 2.4f, 7.0f}, {1, 0.0f, 0.0f}}), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(end_points(c.state, 0), c.even_points) << c.name;
        EXPECT_EQ(end_points(c.state, 1), -c.even_points) << c.name;
    }
}

TEST(EndRules, FreeGuardZoneRestoresARemovedGuard) {
    // Shot 3 (odd to deliver): even stone 0 a centre guard, even stone 2 in the house.
    const GameState before = position(3, 0, 0, {{0, 2.4f, 7.5f}, {1, 2.3f, 4.8f}, {2, 2.4f, 4.5f}});
    EXPECT_TRUE(guard_is_protected(before, 0));
    EXPECT_FALSE(guard_is_protected(before, 2)); // in the house
    EXPECT_FALSE(guard_is_protected(before, 1)); // the delivering side's own
    GameState after = before;
    after.shot_index = 4;
    after.stones[0] = StonePos{0.0f, 0.0f};
    after.stones[3] = StonePos{2.4f, 5.0f};
    EXPECT_TRUE(apply_free_guard_zone(before, after));
    EXPECT_EQ(after.stones[0].y, 7.5f);
    EXPECT_EQ(after.stones[3].x, 0.0f);
    // The house stone may go.
    after = before;
    after.shot_index = 4;
    after.stones[2] = StonePos{0.0f, 0.0f};
    EXPECT_FALSE(apply_free_guard_zone(before, after));
    // From the fifth stone on, guards are fair game.
    GameState late = position(5, 0, 0, {{0, 2.4f, 7.5f}});
    EXPECT_FALSE(guard_is_protected(late, 0));
}

} // namespace
