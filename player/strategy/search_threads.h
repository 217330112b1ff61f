// The tree search on several threads: one tree per thread, each on its own
// instance of the simulator library (never one instance from two threads),
// their root statistics merged for the choice.
#pragma once

#include "model/game_state.h"
#include "sim/simulator_api.h"
#include "strategy/search_candidates.h"

#include <cstdint>
#include <vector>

struct TreeSearchResult {
    Candidate best;
    double win;    // its estimated win probability
    double points; // the end's expected points for the side with it
    uint32_t candidates;
    uint64_t visits; // descents of the merged root
    uint64_t simulations;
    uint32_t nodes; // positions kept, over every tree
    uint32_t depth; // the deepest of them
    double seconds;
};

// Searches `state` with one tree per entry of `apis` (the first on the
// calling thread), `nodes` simulations shared among them (0: by time), for
// at most `seconds`.
TreeSearchResult run_tree_search(const std::vector<const SimulatorApi*>& apis,
                                 const GameState& state, uint64_t nodes, double seconds,
                                 float spread);
