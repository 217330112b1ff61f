// A game or a match with a person in one seat: the seat's server opened and
// its address printed before the first game, closed after the last.
#pragma once

#include "referee/cli/options.h"

#include <functional>

namespace referee {

// Opens the seat of `options.human`, runs `play` (the game or the match
// command) with it, and closes it; 2 when the seat cannot be opened.
int run_with_human_seat(MatchOptions options, int interrupt_fd,
                        const std::function<int(const MatchOptions&)>& play);

} // namespace referee
