// The firm take-out in the searches' vocabulary: where removing a lone stone
// of the opponent's from the house is plainly best, the shot each search
// chooses removes it nearly every time under the delivery error.
#include "test_search_support.h"

#include "search/search.h"
#include "search/threads.h"

#include "curling/sheet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct RemovalCase {
    const char* what;
    GameState state;
    int32_t target; // the opponent's stone to remove
};

// In how many of `trials` deliveries of `vec` the stone `target` ends out of
// the house.
double share_removing(const GameState& state, const ShotVector& vec, int32_t target, int trials) {
    uint64_t sims = 0;
    int removed = 0;
    for (int t = 0; t < trials; ++t) {
        GameState s;
        std::memcpy(&s, &state, sizeof s);
        play_shot(real_simulator(), s, vec, SPREAD, sims);
        const StonePos p = s.stones[target];
        if (!physics::in_play(p.x, p.y) || !physics::in_house(p.x, p.y)) ++removed;
    }
    return static_cast<double>(removed) / trials;
}

TEST(SearchVocabulary, RemovesALoneStoneWhenThatIsPlainlyBest) {
    // The end's last stone with the game on it, where a draw cannot beat the
    // stone and one up: it must go.
    const RemovalCase cases[] = {
        {"one up, the stone on the tee", position(15, 9, 1, {{14, 2.375f, 4.88f}}), 14},
        {"one up, the stone at the back of the four-foot", position(15, 9, 1, {{14, 2.5f, 4.6f}}),
         14},
        {"one up, the stone on the tee, a corner guard of theirs",
         position(15, 9, 1, {{14, 2.375f, 4.88f}, {12, 1.5f, 8.6f}}), 14},
    };
    constexpr int TRIALS_REMOVING = 1000;
    for (const RemovalCase& c : cases) {
        seed_simulator(41);
        const SearchLimits limits{40000, 0.0, 2e5, SPREAD, SearchEval::rollout};
        const SearchResult flat = run_search(real_simulator(), c.state, limits);
        EXPECT_GE(share_removing(c.state, flat.best.vec, c.target, TRIALS_REMOVING), 0.99)
            << c.what << " (flat: " << shot_kind_name(flat.best.kind) << ")";
        seed_simulator(41);
        const SearchResult tree =
            run_tree_search({&real_simulator()}, c.state, 40000, 60.0, SPREAD);
        EXPECT_GE(share_removing(c.state, tree.best.vec, c.target, TRIALS_REMOVING), 0.99)
            << c.what << " (tree: " << shot_kind_name(tree.best.kind) << ")";
    }
}

} // namespace
