// The player's entry points to the rules, over the plain record, for the test
// that holds every program's rules against each other: the player declares
// the library's records itself, so its side lives in a file of its own.
#pragma once

#include "curling/rules.h"

namespace player_side {

int32_t end_points(const physics::EndLie& lie, int32_t parity);
bool stone_in_play(const physics::EndLie& lie, int32_t i);
bool guard_is_protected(const physics::EndLie& lie, int32_t i);
// The player's five-rock rule; `after` is changed as the player's record is.
bool apply_free_guard_zone(const physics::EndLie& before, physics::EndLie& after);

} // namespace player_side
