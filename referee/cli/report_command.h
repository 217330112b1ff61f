// curling-match --report: the results of a match from its records, with no
// game played.
#pragma once

#include "referee/cli/options.h"

namespace referee {

// Merges the records named by --report and prints the match's table; returns
// the exit status (0 every game recorded or the test decided, 1 games still
// missing, 2 a record refused).
int run_report_command(const MatchOptions& options);

} // namespace referee
