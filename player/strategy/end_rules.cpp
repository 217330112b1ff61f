/*
 * Judges an end from its stone positions: which stones count, who scores, and whether a shot broke
 * the free guard zone. A slot's parity names its side, and slots at or past shot_index are ignored
 * as not yet delivered. Scoring and the guard tests share that check, while apply_free_guard_zone
 * compares the positions before and after a shot.
 */
#include "strategy/end_rules.h"

#include "curling/sheet.h"

#include <algorithm>

namespace {

// Slot `i` holds a stone delivered in this end.
bool delivered(const GameState& state, int32_t i) {
    return i >= 0 && i < 16 && i < state.shot_index;
}

} // namespace

bool stone_in_play(const GameState& state, int32_t i) {
    return delivered(state, i) && physics::in_play(state.stones[i].x, state.stones[i].y);
}

int32_t end_points(const GameState& state, int32_t parity) {
    const double house2 = physics::HOUSE_RADIUS * physics::HOUSE_RADIUS;
    // Starting from the house edge means a side with no stone there leaves all the other side's
    // house stones counting. With side 0 at squared distances 0.25 and 1.0 and side 1 at 0.49,
    // side 0 scores 1, so parity 1 gets -1.
    double nearest[2] = {house2, house2};
    double d2[16];
    bool counts[16];
    for (int32_t i = 0; i < 16; ++i) {
        counts[i] = stone_in_play(state, i);
        if (!counts[i]) continue;
        d2[i] = physics::dist2_to_tee(state.stones[i].x, state.stones[i].y);
        counts[i] = d2[i] < house2;
        if (counts[i]) nearest[i & 1] = std::min(nearest[i & 1], d2[i]);
    }
    if (nearest[0] == nearest[1]) return 0; // an empty house, or an exact tie
    const int32_t winner = nearest[0] < nearest[1] ? 0 : 1;
    int32_t points = 0;
    for (int32_t i = winner; i < 16; i += 2)
        if (counts[i] && d2[i] < nearest[1 - winner]) ++points;
    return winner == parity ? points : -points;
}

bool in_free_guard_zone(const GameState& state, int32_t i) {
    return delivered(state, i) && physics::in_free_guard_zone(state.stones[i].x, state.stones[i].y);
}

bool guard_is_protected(const GameState& state, int32_t i) {
    const int32_t shot = state.shot_index;
    if (shot < 0 || shot > 4) return false;
    return (i & 1) != (shot & 1) && in_free_guard_zone(state, i);
}

bool apply_free_guard_zone(const GameState& before, GameState& after) {
    const int32_t shot = before.shot_index;
    if (shot < 0 || shot > 4) return false;
    bool removed = false;
    // Visits the other side's slots only: shot 3 checks 0 and 2, shot 4 checks 1 and 3.
    for (int32_t i = 1 - shot % 2; i < shot; i += 2)
        if (in_free_guard_zone(before, i) &&
            !physics::in_play(after.stones[i].x, after.stones[i].y))
            removed = true;
    if (!removed) return false;
    // Only the stones go back; shot_index in `after` is kept, so the turn stays used.
    std::copy(before.stones, before.stones + 16, after.stones);
    after.stones[shot] = StonePos{0.0f, 0.0f};
    return true;
}
