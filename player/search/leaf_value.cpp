/*
 * Values a position by the network without simulating, or by playing out a copy and scoring the
 * result.
 */
#include "search/leaf_value.h"

#include "eval/value_net.h"
#include "model/end_rules.h"

#include <cstring>

LeafValue value_leaf(const LeafContext& context, const GameState& state, SearchRng& rng,
                     uint64_t& simulations) {
    // After the sixteenth stone the points are known, so play_out_end returns at once and they are
    // scored directly.
    if (context.eval == SearchEval::net && state.shot_index < 16)
        return LeafValue{value_net_outlook_value(state, context.root, context.root_parity), 0.0};
    GameState s;
    std::memcpy(&s, &state, sizeof s);
    play_out_end(*context.api, s, context.spread, rng, simulations);
    const int32_t points = end_points(s, context.root_parity);
    return LeafValue{outlook_value(context.root, points), static_cast<double>(points)};
}
