/*
 * Runs the simulator and the rules over plain arrays, row by row: each row is copied into a local
 * record, handed to the physics code, and its stones copied out where they may have changed. Array
 * sizes are not checked here, so callers must get them right.
 */
#include "batch.h"

#include "curling/physics.h"
#include "curling/rules.h"

#include <cstring>

namespace pycurling {

namespace {

// The simulator's record for one row: the slots and the stones delivered.
GameState load_state(const float* stones, int32_t shot_index) {
    GameState s{};
    s.shot_index = shot_index;
    std::memcpy(s.stones, stones, sizeof s.stones);
    return s;
}

} // namespace

void simulate_batch(const BatchArgs& a, physics::Rng& rng) {
    constexpr int64_t floats_per_state = 32;
    for (int64_t k = 0; k < a.count; ++k) {
        // A lone state or shot serves every row: with 1 state and 5 shots, `si` stays 0 while
        // `row` advances 3 floats a time.
        const int64_t si = a.states == 1 ? 0 : k;
        const float* row = a.shots + 3 * (a.shot_count == 1 ? 0 : k);
        GameState s = load_state(a.stones + floats_per_state * si, a.shot_index[si]);
        ShotVector shot{};
        shot.x = row[0];
        shot.y = row[1];
        shot.spin = row[2] != 0.0f ? 1 : 0;
        physics::simulate(&s, shot, a.spread, rng, nullptr, 0);
        std::memcpy(a.out_stones + floats_per_state * k, s.stones, sizeof s.stones);
    }
}

void score_batch(const float* stones, const int32_t* shot_index, int64_t count, int32_t* out) {
    for (int64_t k = 0; k < count; ++k) {
        GameState s = load_state(stones + 32 * k, shot_index[k]);
        out[k] = physics::get_score(&s);
    }
}

void free_guard_zone_batch(const float* before, int32_t shot_index, float* after, int64_t count,
                           bool* restored) {
    const GameState was = load_state(before, shot_index);
    for (int64_t k = 0; k < count; ++k) {
        // The shot has been delivered by now, so 4 stones before it means 5 here.
        GameState now = load_state(after + 32 * k, shot_index + 1);
        restored[k] = physics::apply_free_guard_zone(was, now);
        // Rows that the rule did not restore keep their stones as given.
        if (restored[k]) std::memcpy(after + 32 * k, now.stones, sizeof now.stones);
    }
}

} // namespace pycurling
