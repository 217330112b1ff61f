// A game from a start position: how many ends it is played to, the game
// state its first end goes on from, and the same position with the sides
// swapped, so that a pair of games from it gives each player each seat.
#pragma once

#include "referee/game/game_record.h"

#include <optional>

namespace referee {

// The ends a game is played to: its regular ends (the players are told
// them) and the most extra ends while tied. A game of one end from a start
// position has that end as its last and no extra end.
struct EndsToPlay {
    int ends = 0;
    int extra_ends = 0;
};
EndsToPlay ends_to_play(const GameRules& rules, const std::optional<StartPosition>& start);

// The state the start's end goes on from: its stones, its next shot.
GameState start_state(const StartPosition& start);

// The position with A and B exchanged: the hammer and the score go to the
// other side, the stones stay in their slots (which follow the hammer).
StartPosition swapped_sides(StartPosition start);

// Why the game under `rules` cannot be played from `start`, or empty: a
// start past the game's last end, or in an extra end with the score not
// tied (the game would be over).
std::string unplayable_start(const GameRules& rules, const StartPosition& start);

} // namespace referee
