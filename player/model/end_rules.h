// The rules of an end as the search needs them: which stones are in play,
// who scores, and the free guard zone that the referee enforces. Each is
// curling/rules.h's, read from the player's own record.
#pragma once

#include "model/game_state.h"

#include <cstdint>

// Stone `i` has been delivered and lies in play.
bool stone_in_play(const GameState& state, int32_t i);

// The points of the side that delivers the stones of parity `parity` (0 or
// 1) if the end ended as the stones lie: positive when it scores, negative
// when the other side does.
int32_t end_points(const GameState& state, int32_t parity);

// Stone `i` lies in the free guard zone: in play, between the tee line and
// the hog line, and not in the house.
bool in_free_guard_zone(const GameState& state, int32_t i);

// The five-rock rule forbids the shot about to be played from `state` to
// remove stone `i` from play: until the fifth stone of the end, the
// non-delivering side's stones in the free guard zone.
bool guard_is_protected(const GameState& state, int32_t i);

// After a shot from `before` to `after`: when it removed a protected guard,
// restores every stone as it lay before and takes the delivered stone out of
// play, as the referee does. True when it did.
bool apply_free_guard_zone(const GameState& before, GameState& after);
