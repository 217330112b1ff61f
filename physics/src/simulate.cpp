#include <bit>
#include <climits>
#include <cmath>
#include <new>

#include "curling/physics.h"
#include "curling/sheet.h"
#include "motion_law.h"
#include "overlap.h"
#include "reach.h"
#include "shot_aim.h"
#include "simulate_reporting.h"

namespace physics {

namespace {

// Where a stone at rest ends in the record: its position rounded to single
// precision, or (0, 0) when that lies off the playing area. Checked after
// rounding, so no stone is left outside the area; a point that is not a
// number or is infinite fails the area's test too.
StonePos recorded(double x, double y) {
    const StonePos f = {static_cast<float>(x), static_cast<float>(y)};
    return in_playing_area(f.x, f.y) ? f : StonePos{0.0f, 0.0f};
}

// Fills `m` with the motion `make` returns, built in place: assigning the
// returned record instead makes GCC build it aside and copy it, a dozen
// instructions a stone.
template <class Make> void build_in(StoneMotion& m, Make make) {
    ::new (static_cast<void*>(&m)) StoneMotion(make());
}

} // namespace

int simulate(GameState* state, ShotVector shot, float spread, Rng& rng, SimFrame* trace,
             int trace_capacity) {
    return simulate_reporting(state, shot, spread, rng, trace, trace_capacity, nullptr);
}

int simulate_reporting(GameState* state, ShotVector shot, float spread, Rng& rng, SimFrame* trace,
                       int trace_capacity, ShotOutcome* report) {
    if (!state || state->shot_index < 0 || state->shot_index > 15) return -1;
    if (!std::isfinite(shot.x) || !std::isfinite(shot.y)) return -1;
    const int slot = state->shot_index;

    ShotStones st;
    unsigned given_mask = 0; // bit i: slot i in play when given, whatever the shot does to it
    for (int i = 0; i < slot; ++i) {
        const StonePos g = state->stones[i];
        // in_play without its test for the out-of-play marker (0, 0), which
        // lies off the playing area anyway.
        static_assert(!in_playing_area(0.0, 0.0));
        if (!in_playing_area(g.x, g.y)) continue;
        given_mask |= 1u << i;
        st.active[i] = true;
        build_in(st.motion[i], [&] { return rest_motion(0.0, g.x, g.y, 0.0); });
    }
    const int curl = curl_sign(shot.spin);
    const double sigma = sigma_for_curl(curl);
    // The error moves the shot's unobstructed rest point; the stone is then
    // played as the draw to the moved point. An infinite spread is no error.
    const double s = spread;
    StoneMotion& delivered = st.motion[slot];
    if (s > 0 && std::isfinite(s)) {
        const double g1 = normal(rng);
        const double g2 = normal(rng);
        build_in(delivered, [&] {
            return moved_draw(RELEASE_X, RELEASE_Y, shot.x, shot.y, sigma, s * g1, s * g2);
        });
    } else {
        build_in(delivered,
                 [&] { return start_motion(0.0, RELEASE_X, RELEASE_Y, shot.x, shot.y, sigma); });
    }
    if (given_mask == 0 && !trace && rests_alone(delivered)) {
        // Alone on the sheet and reaching no line: the stone stops at its
        // rest point, as the event loop would leave it, with nothing to search.
        StonePos p = recorded(delivered.x0 + delivered.kx, delivered.y0 + delivered.ky);
        if (p.y + STONE_RADIUS >= HOG_LINE_Y) p = {0.0f, 0.0f};
        state->stones[slot] = p;
        state->shot_index = slot + 1;
        if (report) *report = ShotOutcome{delivered.v0 > 0 ? delivered.stop : 0.0, 0, false};
        return 0;
    }
    st.active[slot] = true;
    st.curl[slot] = curl;

    // Frames show a slot that takes no part as it lies when that is on the
    // playing area, else at (0, 0), as they show a stone that left play.
    StonePos base[MAX_STONES];
    if (trace) {
        for (int i = 0; i < MAX_STONES; ++i) {
            const StonePos given = state->stones[i];
            base[i] = !st.active[i] && in_playing_area(given.x, given.y) ? given : StonePos{0, 0};
        }
    }
    const int sweeps = given_mask != 0 ? separate_overlaps(st, slot) : 0;
    TraceSink sink;
    sink.frames = trace;
    sink.capacity = trace && trace_capacity > 0 ? trace_capacity : 0;
    sink.base = base;
    const ShotOutcome outcome = play_shot(st, trace ? &sink : nullptr);
    if (report) *report = outcome;

    const unsigned took_part = given_mask | 1u << slot;
    const unsigned in_play = flags_as_bits(st.active);
    for (unsigned left = took_part & ~in_play; left != 0; left &= left - 1)
        state->stones[std::countr_zero(left)] = {0.0f, 0.0f};
    // A given stone that no sweep pushed and no stone struck lies where it
    // was given, which its record says already: its point went through
    // double precision and back unchanged, and passed the area's test.
    const unsigned moved = sweeps > 0 ? ~0u : flags_as_bits(st.collided) | 1u << slot;
    for (unsigned left = took_part & in_play & moved; left != 0; left &= left - 1) {
        const int i = std::countr_zero(left);
        state->stones[i] = recorded(st.motion[i].x0, st.motion[i].y0);
    }
    // Hog line: the delivered stone must cross it completely unless it struck a stone.
    if (!st.collided[slot] && state->stones[slot].y + STONE_RADIUS >= HOG_LINE_Y)
        state->stones[slot] = {0.0f, 0.0f};
    state->shot_index = slot + 1;

    if (!trace) return 0;
    const long long frames = samples_before(outcome.end_time) + 1;
    if (sink.written < sink.capacity) {
        SimFrame& last = trace[sink.written];
        last.t = static_cast<float>(outcome.end_time);
        for (int i = 0; i < MAX_STONES; ++i)
            last.stones[i] = i <= slot && (took_part >> i & 1) ? state->stones[i] : base[i];
    }
    return frames > INT_MAX ? INT_MAX : static_cast<int>(frames);
}

} // namespace physics
