// Plays out one shot: stones move on their closed-form paths from event to
// event (a collision or a stone leaving play), each event found as the
// earliest contact among the pairs and lines that can still meet.
#pragma once

#include "shot_stones.h"
#include "trace_sink.h"

namespace physics {

// More events than this is an endless sequence: the shot ends with every stone where it is.
inline constexpr int MAX_EVENTS = 10000;

struct ShotOutcome {
    double end_time = 0; // when the last stone stopped, or the last event
    int events = 0;
    bool stopped_by_guard = false;
};

// Runs the shot from t = 0 to rest. On return each active stone's motion is at
// rest at its final position; stones that left play are inactive.
ShotOutcome play_shot(ShotStones& stones, TraceSink* trace);

} // namespace physics
