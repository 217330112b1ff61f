// The game's last stone, where nothing follows but an extra end: the value
// of every shot is known by playing it many times. Each search's choice,
// played as often, must be worth nearly as much as the best of a dense set
// of shots so valued, whether one or two down, tied or ahead.
#include "test_search_support.h"

#include "eval/game_outlook.h"
#include "search/candidates.h"
#include "search/search.h"
#include "search/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The mean game value of `vec` for the side to deliver the last stone.
double last_stone_value(const GameState& state, const ShotVector& vec, int trials) {
    const GameOutlook outlook = game_outlook(state);
    uint64_t sims = 0;
    double sum = 0.0;
    for (int t = 0; t < trials; ++t) {
        GameState s;
        std::memcpy(&s, &state, sizeof s);
        play_shot(real_simulator(), s, vec, SPREAD, sims);
        sum += outlook_value(outlook, end_points(s, state.shot_index & 1));
    }
    return sum / trials;
}

// Draws on a 0.1 m grid over the house and hits on every stone in play at
// many weights and offsets, both spins: far more than either search weighs.
std::vector<ShotVector> dense_shots(const GameState& state) {
    std::vector<Candidate> out;
    const SimulatorApi& api = real_simulator();
    for (float x = 0.5f; x <= 4.3f; x += 0.1f)
        for (float y = 3.0f; y <= 7.2f; y += 0.1f)
            add_candidate_both_spins(api, out, ShotKind::draw, x, y, 0.0f);
    for (int32_t i = 0; i < 15; ++i) {
        if (!stone_in_play(state, i)) continue;
        const StonePos& p = state.stones[i];
        for (float off = -0.24f; off <= 0.25f; off += 0.06f)
            for (float power : {0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f})
                add_candidate_both_spins(api, out, ShotKind::take_out, p.x + off, p.y, power);
    }
    std::vector<ShotVector> shots;
    for (const Candidate& c : out)
        shots.push_back(c.vec);
    return shots;
}

TEST(SearchLastEnd, LastStoneNearlyAsGoodAsTheBestOfADenseSet) {
    struct Case {
        const char* what;
        GameState state;
    };
    // The side to deliver holds the odd stones and the hammer.
    const Case cases[] = {
        {"one down, a stone of ours in the house, theirs on the button",
         position(15, 9, -1, {{13, 2.0f, 5.4f}, {14, 2.375f, 4.88f}})},
        {"one down, theirs biting the twelve-foot, ours behind the tee",
         position(15, 9, -1, {{13, 2.45f, 4.3f}, {14, 3.9f, 5.6f}, {12, 2.3f, 8.2f}})},
        {"two down, two of ours in the house, theirs between",
         position(15, 9, -2, {{13, 2.2f, 4.5f}, {11, 2.7f, 5.5f}, {14, 2.5f, 5.0f}})},
        {"tied, theirs on the button behind a centre guard",
         position(15, 9, 0, {{14, 2.375f, 4.88f}, {12, 2.4f, 7.9f}})},
        {"one up, two of theirs in the house",
         position(15, 9, 1, {{14, 2.3f, 4.9f}, {12, 2.8f, 5.3f}})},
    };
    constexpr int TRIALS_BEST = 300;
    for (const Case& c : cases) {
        seed_simulator(51);
        // The best of thousands of shots by a few hundred trials each is
        // flattered by its luck: the twenty best are valued again, afresh.
        std::vector<std::pair<double, ShotVector>> valued;
        for (const ShotVector& v : dense_shots(c.state))
            valued.emplace_back(last_stone_value(c.state, v, TRIALS_BEST), v);
        std::partial_sort(valued.begin(), valued.begin() + 20, valued.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        double best = 0.0;
        for (size_t k = 0; k < 20; ++k)
            best = std::max(best, last_stone_value(c.state, valued[k].second, 4000));
        const SearchLimits limits{100000, 0.0, 2e5, SPREAD, SearchEval::rollout};
        const SearchResult flat = run_search(real_simulator(), c.state, limits);
        const SearchResult tree =
            run_tree_search({&real_simulator()}, c.state, 100000, 60.0, SPREAD);
        // Within the sampling error of the two estimates.
        EXPECT_GT(last_stone_value(c.state, flat.best.vec, 2000), best - 0.04)
            << c.what << ": flat " << shot_kind_name(flat.best.kind) << ", best " << best;
        EXPECT_GT(last_stone_value(c.state, tree.best.vec, 2000), best - 0.04)
            << c.what << ": tree " << shot_kind_name(tree.best.kind) << ", best " << best;
    }
}

} // namespace
