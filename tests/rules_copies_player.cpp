// The player's side of the rules' agreement test: its record filled from the
// plain one and its rules called as the search calls them.
#include "model/end_rules.h"
#include "model/game_state.h"
#include "rules_copies.h"

namespace player_side {

namespace {

GameState player_state(const physics::EndLie& lie) {
    GameState s{};
    s.shot_index = lie.shot_index;
    for (int i = 0; i < 16; ++i)
        s.stones[i] = StonePos{lie.stones[i].x, lie.stones[i].y};
    return s;
}

} // namespace

int32_t end_points(const physics::EndLie& lie, int32_t parity) {
    return ::end_points(player_state(lie), parity);
}

bool stone_in_play(const physics::EndLie& lie, int32_t i) {
    return ::stone_in_play(player_state(lie), i);
}

bool guard_is_protected(const physics::EndLie& lie, int32_t i) {
    return ::guard_is_protected(player_state(lie), i);
}

bool apply_free_guard_zone(const physics::EndLie& before, physics::EndLie& after) {
    GameState a = player_state(after);
    const bool restored = ::apply_free_guard_zone(player_state(before), a);
    after = physics::end_lie(a);
    return restored;
}

} // namespace player_side
