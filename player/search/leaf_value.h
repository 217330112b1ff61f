// The value of a leaf of the tree: one function from a position and the
// game's outlook to a win probability, so that another valuation (a learned
// one) can take the play-out's place behind the same call.
#pragma once

#include "eval/game_outlook.h"
#include "model/game_state.h"
#include "search/play_out.h"
#include "sim/simulator_api.h"

#include <cstdint>

// How the searches value the position after a sampled outcome: by playing
// the end out, or by the value network's end-score distribution.
enum class SearchEval { rollout, net };

// What the tree needs to value positions from the root side's view.
struct LeafContext {
    const SimulatorApi* api;
    GameOutlook root;    // the outlook of the side to deliver at the root
    int32_t root_parity; // its stones' parity
    float spread;        // the delivery error assumed
    SearchEval eval = SearchEval::rollout;
};

// A leaf's value for the root side: its probability of winning the game and
// the end's points that led there (the tie-break between equal chances).
struct LeafValue {
    double win;
    double points;
};

// The value of `state` for the root side: exact when the end is over, else
// the end played out by the quick policy of search_rollout.h and its result
// valued by the win table, or with --eval net the value network's end-result
// distribution so valued (its points then 0). Counts its simulations in
// `simulations`.
LeafValue value_leaf(const LeafContext& context, const GameState& state, SearchRng& rng,
                     uint64_t& simulations);
