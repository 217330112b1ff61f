// curling-match with --games or --resume: the match from its options to its
// table and exit status.
#pragma once

#include "referee/cli/options.h"

namespace referee {

// Reads the record being resumed, plays the match and prints the results
// table; returns the exit status (0 played, 1 not at all, 2 bad arguments).
// `interrupt_fd` becomes readable when the referee is to stop.
int run_match_command(const MatchOptions& options, int interrupt_fd);

} // namespace referee
