// The simulator for the project's own programs: the computations behind the
// library's entry points, with the random generator passed in. No hidden
// state, so several games can run on several threads, one Rng per game.
#pragma once

#include "curling_simulator.h"

#include <cstdint>

namespace physics {

// A small, fast generator whose sequence is the same on every platform.
struct Rng {
    uint64_t s[4];
};

// Seeds the generator from one number (the same number, the same sequence).
void seed_rng(Rng& rng, uint64_t seed);
// The next 64 random bits.
uint64_t next_u64(Rng& rng);
// A standard normal draw.
double normal(Rng& rng);

// As Simulation, drawing the random error from `rng`.
int simulate(GameState* state, ShotVector shot, float spread, Rng& rng, SimFrame* trace,
             int trace_capacity);
// As CreateShot.
int create_shot(ShotTarget target, ShotVector* out);
// As CreateHitShot.
int create_hit_shot(ShotTarget target, float power, ShotVector* out);
// As GetScore.
int get_score(const GameState* state);

} // namespace physics
