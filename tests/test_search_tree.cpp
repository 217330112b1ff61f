// The tree search on the plain-answer positions of the flat search's tests,
// each checked by playing the chosen shot many times under the error, on a
// position where only the opponent's reply tells two shots apart, and its
// fixed amount of work repeating exactly from the same seed.
#include "test_search_support.h"

#include "model/end_rules.h"
#include "search/calls.h"
#include "search/play_out.h"
#include "search/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

SearchResult tree(const GameState& state, uint64_t nodes) {
    return run_tree_search({&real_simulator()}, state, nodes, 60.0, SPREAD);
}

TEST(SearchTree, LastStonesWithAPlainAnswer) {
    seed_simulator(31);
    // Tied with the hammer, an empty house: draw for one.
    GameState state = position(15, 9, 0, {});
    SearchResult r = tree(state, 20000);
    EXPECT_GT(share_scoring(state, r.best.vec, 1), 0.97);
    EXPECT_GT(r.win, 0.95);
    // Against a stone on the button: the hit that stays.
    state = position(15, 9, 0, {{14, 2.375f, 4.88f}});
    r = tree(state, 40000);
    EXPECT_GT(share_scoring(state, r.best.vec, 1), 0.6);
    EXPECT_NE(r.best.power, 0.0f);
}

TEST(SearchTree, ALostGameStillPlaysForTheEndsPoints) {
    seed_simulator(14);
    // Nine down in the last end: no shot wins, so only the end's points
    // tell the shots apart; the hit that stays scores.
    const GameState state = position(15, 9, -9, {{14, 2.375f, 4.88f}});
    const SearchResult r = tree(state, 40000);
    EXPECT_EQ(r.win, 0.0);
    EXPECT_GT(share_scoring(state, r.best.vec, 1), 0.6);
}

TEST(SearchTree, TwoUpWithoutTheHammerDoesNotLeaveTwoCounting) {
    seed_simulator(33);
    const GameState state =
        position(14, 9, 2, {{13, 2.2f, 4.7f}, {11, 2.7f, 5.3f}, {12, 0.9f, 9.5f}});
    const SearchResult r = tree(state, 60000);
    EXPECT_LT(times_conceding(state, r.best.vec, 2), TRIALS / 3);
    EXPECT_GT(r.win, 0.6);
    // The opponent's replies were searched: the tree kept positions.
    EXPECT_GT(r.nodes, 1u);
    EXPECT_EQ(r.depth, 1u);
}

// `vec` played on `state` without error: the shot as aimed.
GameState at_rest(const GameState& state, const ShotVector& vec) {
    GameState after;
    std::memcpy(&after, &state, sizeof after);
    uint64_t sims = 0;
    play_shot(real_simulator(), after, vec, 0.0f, sims);
    return after;
}

// The best chance of scoring of the side to deliver the last stone in
// `after`: the best of its calls, each played many times under the error.
double best_reply_scores(const GameState& after) {
    std::vector<Candidate> replies;
    curler_calls(real_simulator(), after, game_outlook(after), replies);
    double best = 0.0;
    for (const Candidate& reply : replies)
        best = std::max(best, share_scoring(after, reply.vec, 1));
    return best;
}

TEST(SearchTree, PrefersTheShotThatLeavesTheReplyNothing) {
    seed_simulator(3);
    // Tied in the last end without the hammer, one stone on the button. A
    // draw beside it and a cover stone in front both lie two as they rest,
    // but beside it the hammer has an open hit that scores most of the
    // time; in front it has next to nothing.
    const GameState state = position(14, 9, 0, {{12, 2.375f, 4.88f}});
    Candidate beside{};
    beside.target.x = 2.775f;
    beside.target.y = 4.88f;
    make_shot(real_simulator(), beside);
    const GameState rest = at_rest(state, beside.vec);
    ASSERT_EQ(end_points(rest, 0), 2);
    ASSERT_GT(best_reply_scores(rest), 0.6);

    const SearchResult r = tree(state, 100000);
    EXPECT_LT(best_reply_scores(at_rest(state, r.best.vec)), 0.2);
    EXPECT_GT(r.win, 0.7);
}

TEST(SearchTree, FixedWorkGivesTheSameShotFromTheSameSeed) {
    const GameState state = busy_position();
    seed_simulator(21);
    const SearchResult a = tree(state, 30000);
    seed_simulator(21);
    const SearchResult b = tree(state, 30000);
    EXPECT_EQ(0, std::memcmp(&a.best.vec, &b.best.vec, sizeof a.best.vec));
    EXPECT_EQ(a.simulations, b.simulations);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.win, b.win);
}

} // namespace
