// The statistics of a match against values worked out by hand for small
// tables, the sequential test's decisions, and how games are counted into
// the per-player table and the pairs (voids, faults, partners missing).
#include "referee/match/match_results.h"
#include "referee/match/statistics.h"
#include "referee/report/match_table.h"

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
    // The variance is regularised by one pseudo-pair half at 0 and half at
    // 1, which adds (mean - .5)^2 + .25 to the sum of squares, over n + 1.
    struct Case {
        const char* name;
        Pentanomial counts;
        double score, elo, low, high, los;
    } cases[] = {
        // Every pair 1-1: variance .25 / 6, standard error sqrt(.041667 / 5)
        // = .091287, bounds at .5 -+ .178920: an interval of some width.
        {"all even", {0, 0, 5, 0, 0}, 0.5, 0.0, -130.0817, 130.0817, 0.5},
        // A took every game: variance .5 / 7, error .109109, a lower bound
        // at 1 - .213849 and no finite Elo or upper end.
        {"one-sided for A", {0, 0, 0, 0, 6}, 1.0, inf, 226.1589, inf, 0.999998},
        {"one-sided for B", {6, 0, 0, 0, 0}, 0.0, -inf, -inf, -226.1589, 0.000002},
        // Pair scores per game .25 .5 .75 .75 1: mean .65, sum of squares
        // .16 + .0225 + 2 * .01 + .1225 = .325, plus .0225 + .25, over 6:
        // .099583; error sqrt(.099583 / 5) = .141126; Elo 400 log10(.65/.35),
        // bounds at .65 -+ .276603, LOS Phi(.15 / .141126).
        {"mixed", {0, 1, 1, 2, 1}, 0.65, 107.5381, -89.9284, 440.4854, 0.856081},
        // Sum of squares 1.025 + .2725 over 11 = .117955.
        {"mixed, wider", {1, 1, 2, 3, 3}, 0.65, 107.5381, -43.9159, 319.5187, 0.916380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EloEstimate e = estimate_elo(c.counts);
        ASSERT_TRUE(e.valid);
        ASSERT_TRUE(e.interval);
        EXPECT_EQ(e.pairs, pair_count(c.counts));
        EXPECT_NEAR(e.score, c.score, 1e-9);
        for (auto [got, want] : {std::pair{e.elo, c.elo}, {e.low, c.low}, {e.high, c.high}}) {
            if (std::isinf(want)) {
                EXPECT_EQ(got, want);
            } else {
                EXPECT_NEAR(got, want, 1e-3);
            }
        }
        EXPECT_NEAR(e.los, c.los, 1e-5);
    }
    EXPECT_FALSE(estimate_elo({}).valid);
    EloEstimate few = estimate_elo({0, 0, 1, 2, 1});
    EXPECT_TRUE(few.valid);
    EXPECT_FALSE(few.interval);

    // As the table and the progress line say it: no interval of zero width,
    // no infinities.
    struct Text {
        Pentanomial counts;
        const char* text;
    } texts[] = {
        {{0, 0, 5, 0, 0}, "+0.0, 95% [-130.1, +130.1]"},
        {{0, 0, 0, 0, 6}, "above +226.2 at 95%"},
        {{6, 0, 0, 0, 0}, "below -226.2 at 95%"},
        {{0, 0, 0, 1, 5}, "+544.7, 95% above +183.4"},
        {{0, 0, 0, 0, 2}, "A took every point, too few pairs for a bound"},
        {{0, 0, 1, 2, 1}, "+190.8, too few pairs for an interval"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(format_elo_estimate(estimate_elo(t.counts)), t.text);
    EXPECT_EQ(format_elo(-inf), "-inf");
}

TEST(MatchStatistics, SprtDecisions) {
    SprtSettings settings{0.0, 10.0, 0.05, 0.05};
    SprtState none = sprt({}, settings);
    EXPECT_NEAR(none.lower, std::log(0.05 / 0.95), 1e-12);
    EXPECT_NEAR(none.upper, std::log(0.95 / 0.05), 1e-12);
    EXPECT_EQ(none.decision, SprtDecision::undecided);

    // {1,1,2,3,3}: mean .65, regularised variance .117955; s0 = .5, s1 =
    // 1/(1+10^(-10/400)) = .514387, so LLR = 10 * .014387 * (1.3 - 1.014387)
    // / .235909 = .174184 for ten pairs. Twenty times the pairs: the sum of
    // squares 20 * 1.025 + .2725 over 201, LLR 3.976132.
    Pentanomial mixed{1, 1, 2, 3, 3}, mirrored{3, 3, 2, 1, 1};
    SprtState few = sprt(mixed, settings);
    EXPECT_NEAR(few.llr, 0.174184, 1e-5);
    EXPECT_EQ(few.decision, SprtDecision::undecided);
    SprtState many = sprt(times(mixed, 20), settings);
    EXPECT_NEAR(many.llr, 3.976132, 1e-5);
    EXPECT_EQ(many.decision, SprtDecision::h1);
    EXPECT_EQ(sprt(times(mirrored, 20), settings).decision, SprtDecision::h0);

    // Pairs that all scored alike decide too, but only after a run of them:
    // won 2-0, LLR = n (n + 1) * .014387 * .985613 / 1, first above the
    // bound 2.944 at 14 pairs; every pair even accepts no difference.
    struct Flat {
        Pentanomial counts;
        SprtDecision decision;
    } flat[] = {
        {{0, 0, 0, 0, 1}, SprtDecision::undecided}, {{0, 0, 0, 0, 13}, SprtDecision::undecided},
        {{0, 0, 0, 0, 14}, SprtDecision::h1},       {{0, 0, 0, 0, 500}, SprtDecision::h1},
        {{500, 0, 0, 0, 0}, SprtDecision::h0},      {{0, 0, 500, 0, 0}, SprtDecision::h0},
        {{0, 0, 3, 0, 0}, SprtDecision::undecided},
    };
    for (const Flat& f : flat) {
        SprtState s = sprt(f.counts, settings);
        EXPECT_EQ(s.decision, f.decision)
            << f.counts[0] << " " << f.counts[2] << " " << f.counts[4];
        EXPECT_TRUE(std::isfinite(s.llr));
    }
    EXPECT_NEAR(sprt({0, 0, 0, 0, 14}, settings).llr, 2.977841, 1e-5);
}

TEST(MatchStatistics, TallyCountsGamesPairsAndVoids) {
    auto game = [](Result r, EndedBy by, int a, int b) {
        GameOutcome g;
        g.result = r;
        g.ended_by = by;
        g.total = {a, b};
        return std::optional<GameOutcome>(g);
    };
    // The known games of a list whose slot i is game i.
    auto known = [](const std::vector<std::optional<GameOutcome>>& slots) {
        MatchGames out;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]) out[static_cast<int>(i)] = *slots[i];
        return out;
    };
    std::optional<GameOutcome> fault_of_b = game(Result::a_wins, EndedBy::fault, 1, 0);
    fault_of_b->faults = {{Side::B, FaultKind::shot_time_limit}};
    std::optional<GameOutcome> both = game(Result::void_game, EndedBy::both_failed, 0, 0);
    both->faults = {{Side::A, FaultKind::illegal_reply}, {Side::B, FaultKind::illegal_reply}};
    MatchGames games = known({
        game(Result::a_wins, EndedBy::score, 5, 3), // pair 0: A 1 + 0.5
        game(Result::draw, EndedBy::score, 4, 4),
        fault_of_b, // pair 1: A 1 + 0
        game(Result::b_wins, EndedBy::score, 2, 6),
        both, // pair 2: void, its partner unpaired
        game(Result::b_wins, EndedBy::score, 1, 2),
        std::nullopt, // pair 3: not played, its partner unpaired
        game(Result::draw, EndedBy::score, 3, 3),
        game(Result::a_wins, EndedBy::score, 7, 1), // pair 4 of one game (odd match)
    });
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

    MatchTally one_pair = tally_match(known(
        {game(Result::a_wins, EndedBy::score, 2, 0), game(Result::b_wins, EndedBy::score, 0, 1)}));
    std::string one = format_match_table(one_pair, 2, std::nullopt);
    EXPECT_NE(one.find("0 0 1 0 0, 1 pair\n"), std::string::npos) << one;
    EXPECT_NE(one.find("too few pairs for an interval (A's score 50.0%, from 1 pair;"),
              std::string::npos)
        << one;

    MatchTally lone = tally_match(known({game(Result::a_wins, EndedBy::score, 2, 0)}));
    EXPECT_NE(format_match_table(lone, 1, std::nullopt).find("Elo A-B: not computed"),
              std::string::npos);
}
