// The simulator for the project's own programs: the computations behind the
// library's entry points, with the random generator passed in. No hidden
// state, so several games can run on several threads, one Rng per game.
#pragma once

#include <climits>
#include <vector>

#include "curling/curling_simulator.h"
#include "curling/rng.h"

namespace physics {

// As Simulation, drawing the random error from `rng`.
int simulate(GameState* state, ShotVector shot, float spread, Rng& rng, SimFrame* trace,
             int trace_capacity);

// A shot played with its trace, as simulate_traced returns it.
struct TracedShot {
    // As simulate returns it with a trace: the number of frames the whole
    // trace has (which may exceed the frames kept), or -1 for bad input.
    int result = 0;
    std::vector<SimFrame> frames; // the trace's first frames, up to the limit asked
};

// As simulate, with the trace returned whole, or its first `max_frames`
// frames where it has more: the state and the generator end as simulate
// leaves them, however long the trace.
TracedShot simulate_traced(GameState* state, ShotVector shot, float spread, Rng& rng,
                           int max_frames = INT_MAX);
// As CreateShot.
int create_shot(ShotTarget target, ShotVector* out);
// As CreateHitShot.
int create_hit_shot(ShotTarget target, float power, ShotVector* out);
// As GetScore.
int get_score(const GameState* state);

} // namespace physics
