// Playing out the rest of an end with a cheap policy for both sides: how the
// search looks past its own shot at the replies it will meet.
#pragma once

#include "model/game_state.h"
#include "model/shot_records.h"
#include "sim/simulator_api.h"

#include <cstdint>

// A small generator of the search's own choices (splitmix64). Only integer
// and exact float arithmetic, so a seed gives the same numbers everywhere.
struct SearchRng {
    uint64_t state;
    uint64_t next();
    float uniform(); // in [0, 1)
};

// Plays `vec` with error `spread` on `state` in place, with the free guard
// zone applied as the referee does. Counts the simulation in `simulations`.
void play_shot(const SimulatorApi& api, GameState& state, const ShotVector& vec, float spread,
               uint64_t& simulations);

// The policy's shot for the side about to deliver: a firm take-out of the
// opponent's shot stone (every time, at the parameters' defaults), else a
// draw into the house or a guard, with some randomness so the play-outs
// spread over the likely replies.
ShotVector rollout_shot(const SimulatorApi& api, const GameState& state, SearchRng& rng);

// A draw to rest at (x, y), and a hit through (x, y) at `power` (metres
// beyond it), both with `spin`, made through the library.
ShotVector draw_shot(const SimulatorApi& api, float x, float y, uint8_t spin);
ShotVector hit_shot(const SimulatorApi& api, float x, float y, float power, uint8_t spin);

// Plays the end out from `state` to its sixteenth stone with the policy.
void play_out_end(const SimulatorApi& api, GameState& state, float spread, SearchRng& rng,
                  uint64_t& simulations);
