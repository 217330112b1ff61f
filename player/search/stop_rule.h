// When a search stops: the one rule of both searches and of every thread.
#pragma once

#include <chrono>
#include <cstdint>

struct StopRule {
    uint64_t nodes; // the work in simulations; 0: none but the clock's
    std::chrono::steady_clock::time_point deadline;
};

// The time point `seconds` after `start`, as a deadline.
std::chrono::steady_clock::time_point deadline_after(std::chrono::steady_clock::time_point start,
                                                     double seconds);

// True once `simulations` reach a fixed amount of work, or, when the caller
// reads the clock this time (`read_clock`), once the deadline has passed: a
// fixed amount of work stops at the same point whatever the machine, and the
// clock bounds it still.
bool should_stop(const StopRule& rule, uint64_t simulations, bool read_clock);
