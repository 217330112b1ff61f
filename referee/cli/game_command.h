// curling-match for one game: the game from its options to its scoreboard,
// result line, pictures and record.
#pragma once

#include "referee/cli/options.h"

namespace referee {

// Plays the game and prints its scoreboard and result; returns the exit
// status (0 played to a result, 1 void or an output lost, 2 bad arguments).
// `interrupt_fd` becomes readable when the referee is to stop.
int run_game_command(const MatchOptions& options, int interrupt_fd);

} // namespace referee
