// A suite of start positions for a match: read from a file of JSON lines, a
// position a line, each played as a pair of games with the sides swapped,
// so that a claim about a chosen situation (the last end one down with the
// hammer, a crowded house) takes games from it, not whole games to reach it.
#pragma once

#include "referee/game/game_record.h"

#include <string>
#include <vector>

namespace referee {

// The most positions a suite may hold: each is a pair of a match's games.
inline constexpr int MAX_POSITIONS = 500000;

// The positions of the file at `path`, in the order of its lines (blank
// lines skipped), each as the record holds a start (see
// read_start_position), to be played under `rules`: the whole end alone
// when `end_only`, else the rest of the game. Empty, with `error` naming
// the line and what is wrong with it, for a file that cannot be read, holds
// no position, or holds a line that is not a position playable under
// `rules`.
std::vector<StartPosition> read_position_suite(const std::string& path, const GameRules& rules,
                                               bool end_only, std::string& error);

// The start of game `index` of a match from `positions`: position
// (index / 2) mod their number, as the file has it in the first game of a
// pair and with the sides swapped in the second.
StartPosition match_game_start(const std::vector<StartPosition>& positions, int index);

} // namespace referee
