/*
 * Adapts the shared curling rules to GameState: questions about one stone pass the shot index, the
 * slot and its position, while scoring and the free guard zone take the whole record.
 */
#include "model/end_rules.h"

#include "curling/rules.h"

// Each rule is curling/rules.h's, read from the player's own record.

namespace {

// An index outside 0 to 15 gives a default spot instead of reading past the array; the callers
// still pass the index itself on to the rule.
physics::StoneSpot spot(const GameState& state, int32_t i) {
    return i >= 0 && i < 16 ? physics::StoneSpot{state.stones[i].x, state.stones[i].y}
                            : physics::StoneSpot{};
}

} // namespace

bool stone_in_play(const GameState& state, int32_t i) {
    return physics::counts(state.shot_index, i, spot(state, i));
}

int32_t end_points(const GameState& state, int32_t parity) {
    return physics::score_for_parity(physics::end_score(physics::end_lie(state)), parity);
}

bool in_free_guard_zone(const GameState& state, int32_t i) {
    const physics::StoneSpot s = spot(state, i);
    return physics::counts(state.shot_index, i, s) && physics::in_free_guard_zone(s.x, s.y);
}

bool guard_is_protected(const GameState& state, int32_t i) {
    return physics::is_protected_guard(state.shot_index, i, spot(state, i));
}

bool apply_free_guard_zone(const GameState& before, GameState& after) {
    return physics::apply_free_guard_zone(before, after);
}
