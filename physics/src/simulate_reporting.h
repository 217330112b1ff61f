// The simulator's shot with a report of how its event search went, for the
// benchmarks that tell a shot's cost by its events.
#pragma once

#include "curling/curling_simulator.h"
#include "curling/rng.h"
#include "shot_engine.h"

namespace physics {

// As simulate, also reporting how the shot's event search went (`outcome`
// may be null).
int simulate_reporting(GameState* state, ShotVector shot, float spread, Rng& rng, SimFrame* trace,
                       int trace_capacity, ShotOutcome* outcome);

} // namespace physics
