// curling-match --tournament: the tournament from its options to its tables
// and exit status.
#pragma once

#include "referee/cli/options.h"

namespace referee {

// Reads the record being resumed, plays every pairing and prints each
// pairing's results table, the crosstable and the ratings; returns the exit
// status (0 played, 1 not at all, 2 bad arguments). `interrupt_fd` becomes
// readable when the referee is to stop.
int run_tournament_command(const MatchOptions& options, int interrupt_fd);

} // namespace referee
