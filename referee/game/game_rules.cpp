/*
 * Answers the referee's rule questions by handing them to the physics rules, turning Side into its
 * index 0 or 1 and back, and builds command text for the players. The functions keep no state
 * between calls.
 */
#include "referee/game/game_rules.h"

#include "curling/rules.h"

#include <charconv>

namespace referee {

// Each rule is curling/rules.h's, with the sides as the referee names them.

Side side_to_deliver(Side hammer, int shot) {
    return static_cast<Side>(physics::side_to_deliver(index_of(hammer), shot));
}

Side next_hammer(Side hammer, int points_a, int points_b) {
    return static_cast<Side>(physics::next_hammer(index_of(hammer), points_a, points_b));
}

bool game_is_over(int ends, int extra_ends, int ends_played, int total_a, int total_b) {
    return physics::game_is_over(ends, extra_ends, ends_played, total_a, total_b);
}

EndScore score_end(const GameState& state, Side hammer) {
    const int32_t score = physics::end_score(physics::end_lie(state));
    return {physics::points_of_side(score, index_of(hammer), index_of(Side::A)),
            physics::points_of_side(score, index_of(hammer), index_of(Side::B))};
}

bool in_play(StonePos p) {
    return physics::in_play(p.x, p.y);
}

bool in_free_guard_zone(StonePos p) {
    return physics::in_free_guard_zone(p.x, p.y);
}

bool apply_free_guard_zone(const GameState& before, GameState& after) {
    return physics::apply_free_guard_zone(before, after);
}

GameState empty_end_state(int end) {
    // The braces zero every field, shot_index included, which is where play_ends takes its first
    // shot number from.
    GameState s{};
    s.current_end = end;
    return s;
}

std::string position_command(const GameState& state) {
    std::string out = "POSITION";
    char buf[32];
    for (const StonePos& p : state.stones) {
        for (float v : {p.x, p.y}) {
            // Nine significant digits with sign and exponent take about 15 characters, well within
            // the buffer, so the error code is not looked at. to_chars writes no closing zero,
            // hence the append up to r.ptr.
            auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
            out += ' ';
            out.append(buf, r.ptr);
        }
    }
    out += '\n';
    return out;
}

std::string setstate_command(int shot, int end, int ends, bool has_hammer) {
    return "SETSTATE " + std::to_string(shot) + ' ' + std::to_string(end) + ' ' +
           std::to_string(ends) + ' ' + (has_hammer ? '1' : '0') + '\n';
}

std::string score_command(int points_for, int points_against) {
    // An end won 3 to 0 gives the scorer "SCORE 3" and the other player "SCORE -3"; a blank end
    // gives both 0.
    return "SCORE " + std::to_string(points_for - points_against) + '\n';
}

} // namespace referee
