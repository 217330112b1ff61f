// The frames of a shot's trace: the stones sampled every TRACE_INTERVAL from
// t = 0 as the event loop moves from event to event.
#pragma once

#include "curling/curling_simulator.h"
#include "shot_stones.h"

namespace physics {

// Where trace frames go. Slots that take no part show `base`; slots that
// left play show (0, 0).
struct TraceSink {
    SimFrame* frames = nullptr;
    int capacity = 0;
    long long written = 0; // samples taken so far (may exceed capacity)
    const StonePos* base = nullptr;
};

// Writes the samples whose times lie before `until`, with the motions as
// they are. Kept out of the event loop, which most shots run without a trace.
[[gnu::noinline]] void write_samples(const ShotStones& st, TraceSink* trace, double until);

// As write_samples, for a shot that may have no trace: the test is made
// where the events are, without a call for each.
inline void sample_until(const ShotStones& st, TraceSink* trace, double until) {
    if (trace && trace->frames) write_samples(st, trace, until);
}

// Number of sample times k * TRACE_INTERVAL below `end`, capped for the return value.
long long samples_before(double end);

} // namespace physics
