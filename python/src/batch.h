// Many shots from many states in one call, on plain arrays: the loop behind
// the Python batch form. No Python here, so it runs with the interpreter's
// lock released.
#pragma once

#include "curling/rng.h"

#include <cstdint>

namespace pycurling {

// Arrays in C order. `stones` holds `states` records of 16 x 2 floats and
// `shot_index` one value per state; `shots` holds `shot_count` rows of
// (vx, vy, spin). Row k of the result plays shot k (or the one shot) from
// state k (or the one state); `count` is the larger of the two counts.
struct BatchArgs {
    const float* stones = nullptr;
    const int32_t* shot_index = nullptr;
    int64_t states = 0;
    const float* shots = nullptr;
    int64_t shot_count = 0;
    float spread = 0.0f;
    int64_t count = 0;
    float* out_stones = nullptr; // count x 16 x 2
};

// Plays every row, drawing the random error from `rng` in row order, so the
// same generator state gives the same results as the rows played one by one.
void simulate_batch(const BatchArgs& args, physics::Rng& rng);

// The score of each of `count` states (stones and shot_index as above).
void score_batch(const float* stones, const int32_t* shot_index, int64_t count, int32_t* out);

// The five-rock rule on each of `count` states `after` (16 x 2 floats each),
// all left by a shot from `before` with `shot_index` stones delivered:
// changes the rows that broke it in place and marks them in `restored`.
void free_guard_zone_batch(const float* before, int32_t shot_index, float* after, int64_t count,
                           bool* restored);

} // namespace pycurling
