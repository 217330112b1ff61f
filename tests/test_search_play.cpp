// The search on positions whose right answer is plain, each checked by
// playing the chosen shot many times under the referee's delivery error.
#include "test_search_support.h"

#include "search/search.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

SearchResult search(const GameState& state, uint64_t nodes) {
    return run_search(real_simulator(), state, SearchLimits{nodes, 0.0, 0.0, SPREAD});
}

TEST(SearchPlay, LastStoneTiedWithTheHammerOnAnEmptyHouseScores) {
    seed_simulator(11);
    const GameState state = position(15, 9, 0, {});
    const SearchResult r = search(state, 20000);
    EXPECT_GT(share_scoring(state, r.best.vec, 1), 0.97);
    EXPECT_GT(r.win, 0.95);
}

TEST(SearchPlay, LastStoneTiedAgainstAStoneOnTheButtonHitsAndStays) {
    seed_simulator(12);
    const GameState state = position(15, 9, 0, {{14, 2.375f, 4.88f}});
    const SearchResult r = search(state, 40000);
    // A draw beside the stone on the button scores far less often; the best
    // hit scores about three times in four under this error.
    EXPECT_GT(share_scoring(state, r.best.vec, 1), 0.6);
    EXPECT_NE(r.best.power, 0.0f);
}

TEST(SearchPlay, ALostGameStillPlaysForTheEndsPoints) {
    seed_simulator(14);
    // Nine down in the last end: no shot wins, so every estimate is 0 and
    // only the end's points tell the shots apart; the hit that stays scores.
    const GameState state = position(15, 9, -9, {{14, 2.375f, 4.88f}});
    const SearchResult r = search(state, 40000);
    EXPECT_EQ(r.win, 0.0);
    EXPECT_GT(share_scoring(state, r.best.vec, 1), 0.6);
}

TEST(SearchPlay, TwoUpWithoutTheHammerDoesNotLeaveTwoCounting) {
    seed_simulator(13);
    // The opponent lies two in the house, open; its last stone is to come.
    const GameState state =
        position(14, 9, 2, {{13, 2.2f, 4.7f}, {11, 2.7f, 5.3f}, {12, 0.9f, 9.5f}});
    const SearchResult r = search(state, 60000);
    EXPECT_LT(times_conceding(state, r.best.vec, 2), TRIALS / 3);
    EXPECT_GT(r.win, 0.6);
}

TEST(SearchPlay, FixedWorkGivesTheSameShotFromTheSameSeed) {
    const GameState state = busy_position();
    seed_simulator(21);
    const SearchResult a = search(state, 30000);
    seed_simulator(21);
    const SearchResult b = search(state, 30000);
    EXPECT_EQ(0, std::memcmp(&a.best.vec, &b.best.vec, sizeof a.best.vec));
    EXPECT_EQ(a.simulations, b.simulations);
    EXPECT_EQ(a.win, b.win);
}

} // namespace
