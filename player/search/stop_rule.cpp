/*
 * Turns seconds into a steady-clock deadline and tests a search against its work limit and that
 * deadline.
 */
#include "search/stop_rule.h"

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_after(Clock::time_point start, double seconds) {
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool should_stop(const StopRule& rule, uint64_t simulations, bool read_clock) {
    // Tested first, so a spent work limit needs no clock read.
    if (rule.nodes && simulations >= rule.nodes) return true;
    return read_clock && Clock::now() >= rule.deadline;
}
