/*
 * Checks that choose_takeout simulates on a copy: the callback compares its input with the live
 * state and then overwrites it, so a trial starting from the previous one's leftovers counts as a
 * mismatch.
 */
#include "rules/takeout_chooser.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const GameState* live = nullptr;
int simulations = 0;
int mismatches = 0;

int make_hit(ShotTarget target, float, ShotVector* out) {
    *out = ShotVector{target.x, target.y, target.spin, {}};
    return 1;
}

// Checks that each trial starts from the live bytes, then wrecks the whole
// scratch record, padding included, with the target stone sent far away.
int scramble(GameState* state, ShotVector, float, SimFrame*, int) {
    ++simulations;
    // The address is tested too, because the live record would match itself byte for byte.
    if (state == live || std::memcmp(state, live, sizeof *state) != 0) ++mismatches;
    std::memset(state, 0x7f, sizeof *state);
    return 0;
}

TEST(TakeoutChooser, TrialsNeverTouchTheLiveState) {
    GameState state{};
    state.shot_index = 3;
    state.current_end = 2;
    state.end_scores[1] = -1;
    state.stones[0] = StonePos{2.3f, 4.9f};
    state.stones[2] = StonePos{1.0f, 7.0f};
    GameState before;
    // memcpy carries the padding over as well, which the closing memcmp also compares.
    std::memcpy(&before, &state, sizeof state);
    live = &state;

    SimulatorApi api{};
    api.CreateHitShot = make_hit;
    api.Simulation = scramble;
    const TakeoutChoice choice = choose_takeout(api, state, 0);
    EXPECT_EQ(choice.count[0], 100u);
    EXPECT_EQ(choice.count[1], 100u);
    // Both candidates succeed in all 100 trials, and the tie goes to the first.
    EXPECT_EQ(choice.best_num, 0u);

    EXPECT_EQ(simulations, 200);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0);
    EXPECT_EQ(choice.vec.x, 2.3f);
    EXPECT_EQ(choice.vec.spin, 0);
}

} // namespace
