// The rules of an end and of a game, once, as pure functions over plain
// records: which stones count, the score, the five-rock rule, who delivers,
// the next end's hammer and the game's end. The library's GetScore, the
// referee, the player's search and the Python package all call these. Header
// only and built on curling/sheet.h alone, so that a program with its own
// declaration of the library's records (the player) uses it as the library
// does: end_lie() reads any record laid out as the game-state record.
#pragma once

#include "curling/sheet.h"

#include <cstdint>

namespace physics {

// A stone's centre as both declarations of the game-state record hold it.
struct StoneSpot {
    float x = 0.0f;
    float y = 0.0f;
};

// An end as the stones lie: the sixteen slots, stone i delivered as shot i,
// and how many have been delivered (any value: below 0 is none, above 16 all).
struct EndLie {
    int32_t shot_index = 0;
    StoneSpot stones[16] = {};
};

// The lie of any record with `shot_index` and sixteen `stones` of x and y:
// the library's GameState and the player's alike, so neither copies a rule.
template <class State> constexpr EndLie end_lie(const State& state) {
    EndLie lie;
    lie.shot_index = state.shot_index;
    for (int i = 0; i < 16; ++i)
        lie.stones[i] = {state.stones[i].x, state.stones[i].y};
    return lie;
}

// Slot `i` of an end of `shot_index` delivered stones holds a delivered stone,
// at `s`, that lies in play. Only such a stone counts for anything: one wholly
// past a back line is out of play even before the simulator has set its slot
// to (0, 0).
constexpr bool counts(int32_t shot_index, int32_t i, StoneSpot s) {
    return i >= 0 && i < 16 && i < shot_index && in_play(s.x, s.y);
}
constexpr bool counts(const EndLie& lie, int32_t i) {
    return i >= 0 && i < 16 && counts(lie.shot_index, i, lie.stones[i]);
}

// The end's score as the stones lie: +n when the side of the even slots has n
// stones in the house nearer the tee than every stone of the other side in
// the house, -n for the odd side, 0 for an empty house or two nearest stones
// exactly level. Distances are compared squared in double, where the float
// positions are exact.
constexpr int32_t end_score(const EndLie& lie) {
    const double house2 = HOUSE_RADIUS * HOUSE_RADIUS;
    double nearest[2] = {house2, house2};
    double d2[16] = {};
    bool in[16] = {};
    for (int32_t i = 0; i < 16; ++i) {
        if (!counts(lie, i)) continue;
        d2[i] = dist2_to_tee(lie.stones[i].x, lie.stones[i].y);
        in[i] = d2[i] < house2;
        if (in[i] && d2[i] < nearest[i & 1]) nearest[i & 1] = d2[i];
    }
    if (nearest[0] == nearest[1]) return 0;
    const int32_t side = nearest[0] < nearest[1] ? 0 : 1;
    int32_t points = 0;
    for (int32_t i = side; i < 16; i += 2)
        if (in[i] && d2[i] < nearest[1 - side]) ++points;
    return side == 0 ? points : -points;
}

// The score from the side of the slots of parity `parity` (0 or 1): positive
// when that side scores.
constexpr int32_t score_for_parity(int32_t score, int32_t parity) {
    return parity == 0 ? score : -score;
}

// The sides of a game are 0 and 1. In every end the side without the hammer
// throws first and so delivers the even-numbered stones, the hammer the odd.
constexpr int side_to_deliver(int hammer, int shot) {
    return shot % 2 == 1 ? hammer : 1 - hammer;
}

// The points of `side` in an end of score `score` (end_score) with the
// hammer at `hammer`: only the side owning the counting stones scores.
constexpr int32_t points_of_side(int32_t score, int hammer, int side) {
    const int32_t even = score > 0 ? score : 0, odd = score < 0 ? -score : 0;
    return side == hammer ? odd : even;
}

// The hammer of the next end after an end of `points0` and `points1`: the
// side that scored throws first, so the other has the hammer; after a blank
// end it stays.
constexpr int next_hammer(int hammer, int32_t points0, int32_t points1) {
    if (points0 > 0) return 1;
    if (points1 > 0) return 0;
    return hammer;
}

// Whether a game of `ends` regular ends and at most `extra_ends` extra ones is
// over after `ends_played`, the sides at `total0` and `total1`: all regular
// ends played and the score not tied, or the last extra end played (then
// tied, a draw).
constexpr bool game_is_over(int ends, int extra_ends, int ends_played, int32_t total0,
                            int32_t total1) {
    if (ends_played < ends) return false;
    return total0 != total1 || ends_played >= ends + extra_ends;
}

// The five-rock rule holds while shots 0 to 4 of an end are delivered.
inline constexpr int32_t FREE_GUARD_ZONE_SHOTS = 5;

// The shot about to be played with `shot_index` stones delivered may not
// remove stone `i`, at `s`, from play: while the rule holds, a stone of the
// side not delivering that lies in the free guard zone.
constexpr bool is_protected_guard(int32_t shot_index, int32_t i, StoneSpot s) {
    if (shot_index < 0 || shot_index >= FREE_GUARD_ZONE_SHOTS) return false;
    return i >= 0 && i < shot_index && (i & 1) != (shot_index & 1) && in_free_guard_zone(s.x, s.y);
}
constexpr bool is_protected_guard(const EndLie& before, int32_t i) {
    return i >= 0 && i < 16 && is_protected_guard(before.shot_index, i, before.stones[i]);
}

// The shot from `before` that left `after` broke the five-rock rule: a
// protected guard no longer lies in play.
constexpr bool breaks_free_guard_zone(const EndLie& before, const EndLie& after) {
    for (int32_t i = 0; i < 16; ++i)
        if (is_protected_guard(before, i) && !in_play(after.stones[i].x, after.stones[i].y))
            return true;
    return false;
}

// Applies the five-rock rule to `after`, the record the shot from `before`
// left (either declaration of the game-state record): when the shot broke the
// rule, every stone goes back where it lay and the delivered stone is out of
// play. Returns whether it did that; `after` keeps its other fields.
template <class State> constexpr bool apply_free_guard_zone(const State& before, State& after) {
    if (!breaks_free_guard_zone(end_lie(before), end_lie(after))) return false;
    for (int i = 0; i < 16; ++i)
        after.stones[i] = before.stones[i];
    after.stones[before.shot_index].x = 0.0f;
    after.stones[before.shot_index].y = 0.0f;
    return true;
}

} // namespace physics
