// The simulator for the project's own programs: the computations behind the
// library's entry points, with the random generator passed in. No hidden
// state, so several games can run on several threads, one Rng per game.
#pragma once

#include "curling/curling_simulator.h"
#include "curling/rng.h"

namespace physics {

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
