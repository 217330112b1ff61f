// The statistics of a match against values worked out by hand for small
// tables, the sequential test's decisions, and how games are counted into
// the per-player table and the pairs (voids, faults, partners missing).
#include "referee/match/match_results.h"
#include "referee/match/statistics.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace referee;

namespace {

constexpr double inf = INFINITY;

// Counts scaled by k: the same mean and variance over k times the pairs.
Pentanomial times(Pentanomial c, int k) {
    for (int& v : c)
        v *= k;
    return c;
}

} // namespace

TEST(MatchStatistics, EloIntervalAndLosOfSmallTables) {
    struct Case {
        const char* name;
        Pentanomial counts;
        double score, elo, low, high, los;
    } cases[] = {
        // Every pair 1-1: no difference and no spread.
        {"all draws", {0, 0, 3, 0, 0}, 0.5, 0.0, 0.0, 0.0, 0.5},
        // A took both games of every pair: no finite estimate, and certain.
        {"one-sided for A", {0, 0, 0, 0, 4}, 1.0, inf, inf, inf, 1.0},
        {"one-sided for B", {2, 0, 0, 0, 0}, 0.0, -inf, -inf, -inf, 0.0},
        // Pair scores per game .25 .5 .75 .75: mean 2.25/4 = .5625, variance
        // (.3125^2 + .0625^2 + 2 * .1875^2) / 4 = .04296875, standard error
        // sqrt(.04296875 / 4) = .103645; Elo 400 log10(.5625/.4375) = 43.66,
        // bounds at .5625 -+ 1.96 * .103645 = .35936 and .76564, LOS
        // Phi(.0625 / .103645) = Phi(.60302).
        {"mixed", {0, 1, 1, 2, 0}, 0.5625, 43.6578, -100.4334, 205.6560, 0.72675},
        // Sum of scores 6.5 over 10: mean .65, variance 1.025/10 = .1025.
        {"mixed, wider", {1, 1, 2, 3, 3}, 0.65, 107.5381, -33.7593, 299.2028, 0.93078},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EloEstimate e = estimate_elo(c.counts);
        ASSERT_TRUE(e.valid);
        EXPECT_EQ(e.pairs, pair_count(c.counts));
        EXPECT_NEAR(e.score, c.score, 1e-9);
        for (auto [got, want] : {std::pair{e.elo, c.elo}, {e.low, c.low}, {e.high, c.high}}) {
            if (std::isinf(want)) {
                EXPECT_EQ(got, want);
            } else {
                EXPECT_NEAR(got, want, 1e-3);
            }
        }
        EXPECT_NEAR(e.los, c.los, 1e-4);
    }
    EXPECT_FALSE(estimate_elo({}).valid);
    EXPECT_EQ(format_elo(estimate_elo({0, 0, 3, 0, 0}).elo), "+0.0");
    EXPECT_EQ(format_elo(-inf), "-inf");
}

TEST(MatchStatistics, SprtDecisions) {
    SprtSettings settings{0.0, 10.0, 0.05, 0.05};
    SprtState none = sprt({}, settings);
    EXPECT_NEAR(none.lower, std::log(0.05 / 0.95), 1e-12);
    EXPECT_NEAR(none.upper, std::log(0.95 / 0.05), 1e-12);
    EXPECT_EQ(none.decision, SprtDecision::undecided);

    // {1,1,2,3,3}: mean .65, variance .1025; s0 = .5, s1 = 1/(1+10^(-10/400))
    // = .514387, so LLR = 10 * .014387 * (1.3 - 1.014387) / .205 = .20045 for
    // ten pairs, and twenty times that for twenty times the pairs.
    Pentanomial mixed{1, 1, 2, 3, 3}, mirrored{3, 3, 2, 1, 1};
    SprtState few = sprt(mixed, settings);
    EXPECT_NEAR(few.llr, 0.200447, 1e-5);
    EXPECT_EQ(few.decision, SprtDecision::undecided);
    SprtState many = sprt(times(mixed, 20), settings);
    EXPECT_NEAR(many.llr, 20 * 0.200447, 1e-3);
    EXPECT_EQ(many.decision, SprtDecision::h1);
    EXPECT_EQ(sprt(times(mirrored, 20), settings).decision, SprtDecision::h0);

    // Tables with no spread stay undecided, however many pairs: the
    // approximation would otherwise decide on a single pair.
    for (Pentanomial flat : {Pentanomial{0, 0, 0, 0, 1}, Pentanomial{0, 0, 0, 0, 500},
                             Pentanomial{500, 0, 0, 0, 0}, Pentanomial{0, 0, 500, 0, 0}}) {
        SprtState s = sprt(flat, settings);
        EXPECT_EQ(s.decision, SprtDecision::undecided);
        EXPECT_EQ(s.llr, 0.0);
    }
}

TEST(MatchStatistics, TallyCountsGamesPairsAndVoids) {
    auto game = [](Result r, EndedBy by, int a, int b) {
        GameOutcome g;
        g.result = r;
        g.ended_by = by;
        g.total_a = a;
        g.total_b = b;
        return std::optional<GameOutcome>(g);
    };
    std::optional<GameOutcome> fault_of_b = game(Result::a_wins, EndedBy::fault, 1, 0);
    fault_of_b->faults = {{Side::B, FaultKind::shot_time_limit}};
    std::optional<GameOutcome> both = game(Result::void_game, EndedBy::both_failed, 0, 0);
    both->faults = {{Side::A, FaultKind::illegal_reply}, {Side::B, FaultKind::illegal_reply}};
    std::vector<std::optional<GameOutcome>> games = {
        game(Result::a_wins, EndedBy::score, 5, 3), // pair 0: A 1 + 0.5
        game(Result::draw, EndedBy::score, 4, 4),
        fault_of_b, // pair 1: A 1 + 0
        game(Result::b_wins, EndedBy::score, 2, 6),
        both, // pair 2: void, its partner unpaired
        game(Result::b_wins, EndedBy::score, 1, 2),
        std::nullopt, // pair 3: not played, its partner unpaired
        game(Result::draw, EndedBy::score, 3, 3),
        game(Result::a_wins, EndedBy::score, 7, 1), // pair 4 of one game (odd match)
    };
    MatchTally t = tally_match(games);
    EXPECT_EQ(t.games, 8);
    EXPECT_EQ(t.voids, 1);
    EXPECT_EQ(t.void_by[static_cast<int>(EndedBy::both_failed)], 1);
    EXPECT_EQ(t.side[0].wins, 3);
    EXPECT_EQ(t.side[0].losses, 2);
    EXPECT_EQ(t.side[0].draws, 2);
    EXPECT_EQ(t.side[1].wins, 2);
    EXPECT_EQ(t.side[1].losses, 3);
    EXPECT_EQ(t.side[0].scored, 5 + 4 + 1 + 2 + 1 + 3 + 7);
    EXPECT_EQ(t.score_wins[0], 2);
    EXPECT_EQ(t.score_wins[1], 2);
    EXPECT_EQ(t.score_draws, 2);
    EXPECT_EQ(t.fault_losses[1][static_cast<int>(FaultKind::shot_time_limit)], 1);
    EXPECT_EQ(t.pairs, (Pentanomial{0, 0, 1, 1, 0}));
    EXPECT_EQ(t.unpaired, 3);

    EXPECT_EQ(pair_points(games, 0), 3);
    EXPECT_EQ(pair_points(games, 1), 2);
    for (int unpaired : {2, 3, 4})
        EXPECT_EQ(pair_points(games, unpaired), -1);

    std::string table = format_match_table(t, 10, std::nullopt);
    EXPECT_NE(table.find("Games: 8 of 10, 7 scored, 1 void (both_failed 1)"), std::string::npos)
        << table;
    EXPECT_NE(table.find("fault of B: shot_time_limit"), std::string::npos) << table;
    EXPECT_NE(table.find("3 scored games unpaired"), std::string::npos) << table;
    EXPECT_NE(table.find("from 2 pairs"), std::string::npos) << table;

    MatchTally lone = tally_match({game(Result::a_wins, EndedBy::score, 2, 0)});
    EXPECT_NE(format_match_table(lone, 1, std::nullopt).find("Elo A-B: not computed"),
              std::string::npos);
}
