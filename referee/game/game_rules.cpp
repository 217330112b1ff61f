/*
 * Turns stone positions and points into the referee's rulings and the players' command text. Stone
 * parity stands for the side throughout, so delivery order, scoring and the guard zone check must
 * agree on it. Nothing is kept between calls: the caller carries hammer, totals and state.
 */
#include "referee/game/game_rules.h"

#include "curling/physics.h"
#include "curling/sheet.h"

#include <charconv>

namespace referee {

Side side_to_deliver(Side hammer, int shot) {
    return shot % 2 == 1 ? hammer : other(hammer);
}

Side next_hammer(Side hammer, int points_a, int points_b) {
    if (points_a > 0) return Side::B;
    if (points_b > 0) return Side::A;
    return hammer;
}

bool game_is_over(int ends, int extra_ends, int ends_played, int total_a, int total_b) {
    if (ends_played < ends) return false;
    // With 8 ends and 2 extra, a tie after 9 plays on; after 10 it stands.
    return total_a != total_b || ends_played >= ends + extra_ends;
}

EndScore score_end(const GameState& state, Side hammer) {
    int score = physics::get_score(&state);
    // With B holding the hammer, a score of -2 becomes odd_points 2, credited to B.
    int even_points = score > 0 ? score : 0;
    int odd_points = score < 0 ? -score : 0;
    EndScore out;
    if (hammer == Side::B) {
        out.a = even_points, out.b = odd_points;
    } else {
        out.b = even_points, out.a = odd_points;
    }
    return out;
}

bool in_play(StonePos p) {
    return physics::in_play(p.x, p.y);
}

bool in_free_guard_zone(StonePos p) {
    return physics::in_free_guard_zone(p.x, p.y);
}

bool apply_free_guard_zone(const GameState& before, GameState& after) {
    int shot = before.shot_index;
    if (shot < 0 || shot > 4) return false;
    bool removed = false;
    // Starts at the parity opposite to the shot's, so only the other side's earlier stones are
    // checked: shot 3 looks at 0 and 2, shot 0 at none.
    for (int i = 1 - shot % 2; i < shot; i += 2) {
        if (in_free_guard_zone(before.stones[i]) && !in_play(after.stones[i])) removed = true;
    }
    if (!removed) return false;
    // Only the stones go back; after.shot_index is left alone, so the delivery still counts.
    for (int i = 0; i < 16; ++i)
        after.stones[i] = before.stones[i];
    after.stones[shot] = {0.0f, 0.0f};
    return true;
}

GameState empty_end_state(int end) {
    GameState s{};
    s.current_end = end;
    return s;
}

std::string position_command(const GameState& state) {
    std::string out = "POSITION";
    char buf[32];
    for (const StonePos& p : state.stones) {
        for (float v : {p.x, p.y}) {
            // to_chars ignores the locale and writes no terminating null, so r.ptr marks the end.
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
    return "SCORE " + std::to_string(points_for - points_against) + '\n';
}

} // namespace referee
