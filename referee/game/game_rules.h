// The rules of a game as pure functions of the game's state: who delivers,
// who has the hammer next, the free guard zone, the score of an end (each
// curling/rules.h's, for the referee's sides and records), and the text of
// the commands the players are sent. No processes, no clock.
#pragma once

#include "curling/curling_simulator.h"

#include <string>

namespace referee {

// The two sides: A is the first player named, B the second.
enum class Side { A = 0, B = 1 };

inline Side other(Side s) {
    return s == Side::A ? Side::B : Side::A;
}
inline int index_of(Side s) {
    return static_cast<int>(s);
}
inline char letter(Side s) {
    return s == Side::A ? 'A' : 'B';
}

// The side that delivers shot `shot` (0..15) of an end: the side without the
// hammer throws the even-numbered stones, the hammer the odd ones.
Side side_to_deliver(Side hammer, int shot);

// The hammer of the next end: the side that scored throws first, so the
// other side gets the hammer; after a blank end it stays.
Side next_hammer(Side hammer, int points_a, int points_b);

// Whether a game is over after `ends_played` ends: all regular ends played
// and the score not tied, or the last extra end played (then tied, a draw).
bool game_is_over(int ends, int extra_ends, int ends_played, int total_a, int total_b);

// Points of an end as the stones lie, per side: the score of curling/rules.h,
// whose even stones are the side without the hammer's.
struct EndScore {
    int a = 0;
    int b = 0;
};
EndScore score_end(const GameState& state, Side hammer);

// Whether a stone lies in play: the sheet's rule (physics::in_play) for a
// record's stone.
bool in_play(StonePos p);

// Whether a stone lies in the free guard zone: in play, its centre between
// the tee line and the hog line, and not in the house.
bool in_free_guard_zone(StonePos p);

// The free guard zone rule after shot `before.shot_index` was played from
// `before` into `after`: while the first five stones of an end are delivered,
// a stone of the side not delivering that lay in the zone must not be taken
// out of play. If one was, every stone goes back where it lay and the
// delivered stone is taken out of play. Returns whether it did that.
bool apply_free_guard_zone(const GameState& before, GameState& after);

// The game state a new end starts from: every slot at 0 0, no stone delivered.
GameState empty_end_state(int end);

// "POSITION x0 y0 ... x15 y15\n", each coordinate with nine significant
// digits, so the player reads back the same single-precision value.
std::string position_command(const GameState& state);

// "SETSTATE shot end ends hammer\n"; `has_hammer` for the receiving player.
std::string setstate_command(int shot, int end, int ends, bool has_hammer);

// "SCORE n\n", n the points of the receiving player, negative when the other
// side scored.
std::string score_command(int points_for, int points_against);

} // namespace referee
