/*
 * Turns the outcome gathered in a RunEnd into its closing messages and an exit status; an error
 * that stopped the run is reported alone, ahead of log and picture failures.
 */
#include "referee/cli/run_end.h"

#include "referee/cli/messages.h"

#include <cstdio>

namespace referee {

int finish_run(const RunEnd& end) {
    if (end.interrupted) {
        std::printf("Interrupted: %d of %d games counted; --resume plays the rest\n", end.counted,
                    end.planned);
    }
    std::fflush(stdout);
    if (!end.error.empty()) {
        report_error(end.error + "; " + end.what + " stopped");
        return 1;
    }
    if (!end.log_error.empty()) report_error("--log " + end.log_error + " (the results stand)");
    if (!end.picture_error.empty()) {
        report_error(end.picture_error);
        return 1;
    }
    if (end.interrupted || !end.log_error.empty()) return 1;
    // Of 4 games counted, 4 voids give 1 and 3 voids give 0; the first test keeps 0 of 0 from
    // passing for all void.
    return end.counted > 0 && end.voids == end.counted ? 1 : 0;
}

} // namespace referee
