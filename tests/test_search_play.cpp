// The search on positions whose right answer is plain, each checked by
// playing the chosen shot many times under the referee's delivery error.
#include "test_search_support.h"

#include "strategy/end_rules.h"
#include "strategy/search.h"
#include "strategy/search_rollout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr float SPREAD = 0.145f;
constexpr int TRIALS = 400;

SearchResult search(const GameState& state, uint64_t nodes) {
    return run_search(real_simulator(), state, SearchLimits{nodes, 0.0, 0.0, SPREAD});
}

// How often the shot leaves the side that played it with at least `points`.
double share_scoring(const GameState& state, const ShotVector& vec, int32_t points) {
    uint64_t sims = 0;
    int scored = 0;
    for (int t = 0; t < TRIALS; ++t) {
        GameState s;
        std::memcpy(&s, &state, sizeof s);
        play_shot(real_simulator(), s, vec, SPREAD, sims);
        if (end_points(s, state.shot_index & 1) >= points) ++scored;
    }
    return static_cast<double>(scored) / TRIALS;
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
    uint64_t sims = 0;
    int two_counting = 0;
    for (int t = 0; t < TRIALS; ++t) {
        GameState s;
        std::memcpy(&s, &state, sizeof s);
        play_shot(real_simulator(), s, r.best.vec, SPREAD, sims);
        if (end_points(s, 0) <= -2) ++two_counting;
    }
    EXPECT_LT(two_counting, TRIALS / 3);
    EXPECT_GT(r.win, 0.6);
}

TEST(SearchPlay, FixedWorkGivesTheSameShotFromTheSameSeed) {
    const GameState state = position(6, 3, -1,
                                     {{0, 2.1f, 5.2f},
                                      {1, 2.6f, 4.6f},
                                      {2, 2.3f, 7.9f},
                                      {3, 1.5f, 4.0f},
                                      {4, 3.0f, 6.0f},
                                      {5, 2.4f, 8.5f}});
    seed_simulator(21);
    const SearchResult a = search(state, 30000);
    seed_simulator(21);
    const SearchResult b = search(state, 30000);
    EXPECT_EQ(0, std::memcmp(&a.best.vec, &b.best.vec, sizeof a.best.vec));
    EXPECT_EQ(a.simulations, b.simulations);
    EXPECT_EQ(a.win, b.win);
}

} // namespace
