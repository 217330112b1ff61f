/*
 * Turns the motions of a shot's stones into trace frames at multiples of TRACE_INTERVAL, and
 * counts how many such times a shot spans. TraceSink::written carries the position between calls,
 * so successive calls with a growing `until` continue where the last one stopped. Sampling stops
 * at the capacity, while the count does not depend on it.
 */
#include "trace_sink.h"

#include <cmath>

namespace physics {

namespace {

// Fits a 32-bit int, and is compared before the cast in samples_before, which a huge or infinite
// `end` would overflow.
constexpr long long MAX_SAMPLES = 1000000000LL;

// A stone in play as a frame shows it: rounded to single precision, and kept
// inside the playing area where the rounding would put it on a line.
StonePos to_pos(double x, double y) {
    StonePos p = {static_cast<float>(x), static_cast<float>(y)};
    // The side lines themselves are pushed inward, hence <= and >=, while a y exactly on a limit
    // is kept.
    if (p.x <= LEFT_LINE) p.x = std::nextafter(static_cast<float>(LEFT_LINE), 5.0f);
    if (p.x >= RIGHT_LINE) p.x = std::nextafter(static_cast<float>(RIGHT_LINE), 0.0f);
    if (p.y < BACK_LIMIT) p.y = std::nextafter(static_cast<float>(BACK_LIMIT), 50.0f);
    if (p.y > FAR_LIMIT) p.y = std::nextafter(static_cast<float>(FAR_LIMIT), 0.0f);
    return p;
}

} // namespace

void write_samples(const ShotStones& st, TraceSink* trace, double until) {
    while (trace->written < trace->capacity) {
        const double t = static_cast<double>(trace->written) * TRACE_INTERVAL;
        // A sample at exactly `until` is left to the next call, with the motions that hold from
        // then on.
        if (!(t < until)) break;
        SimFrame& f = trace->frames[trace->written];
        f.t = static_cast<float>(t);
        for (int i = 0; i < MAX_STONES; ++i)
            f.stones[i] = trace->base[i];
        for (int i = 0; i < MAX_STONES; ++i) {
            if (!st.active[i]) continue;
            const StoneState s = motion_at(st.motion[i], t);
            f.stones[i] = to_pos(s.x, s.y);
        }
        ++trace->written;
    }
}

long long samples_before(double end) {
    if (!(end > 0)) return 0;
    if (end / TRACE_INTERVAL > static_cast<double>(MAX_SAMPLES)) return MAX_SAMPLES;
    long long k = static_cast<long long>(std::ceil(end / TRACE_INTERVAL));
    // The division may have rounded either way, so k is settled with the same product that gives
    // the sample times: (k - 1) * TRACE_INTERVAL < end <= k * TRACE_INTERVAL.
    while (k > 0 && static_cast<double>(k - 1) * TRACE_INTERVAL >= end)
        --k;
    while (static_cast<double>(k) * TRACE_INTERVAL < end)
        ++k;
    return k;
}

} // namespace physics
