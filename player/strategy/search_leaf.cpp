/*
 * Values a leaf by playing a local copy of its state to the end's finish, so the caller's state
 * stays unchanged, and scoring the result.
 */
#include "strategy/search_leaf.h"

#include "strategy/end_rules.h"

#include <cstring>

LeafValue value_leaf(const LeafContext& context, const GameState& state, SearchRng& rng,
                     uint64_t& simulations) {
    GameState s;
    std::memcpy(&s, &state, sizeof s);
    play_out_end(*context.api, s, context.spread, rng, simulations);
    const int32_t points = end_points(s, context.root_parity);
    return LeafValue{outlook_value(context.root, points), static_cast<double>(points)};
}
