#include "shot_engine.h"

#include <algorithm>
#include <bit>

#include "collision.h"
#include "event_choice.h"
#include "reach.h"
#include "search_list.h"

namespace physics {

namespace {

// Leaves a stone that moved at rest where it is at t, as rest_motion would
// make it, with its fields written in place rather than copied from a new record.
void settle(StoneMotion& m, double t) {
    if (m.v0 == 0.0) return;
    const StoneState s = motion_at(m, t);
    m.t0 = t;
    m.x0 = s.x;
    m.y0 = s.y;
    m.wx = m.wy = m.v0 = m.stop = m.kx = m.ky = m.accel = m.rate = 0.0;
}

} // namespace

ShotOutcome play_shot(ShotStones& st, TraceSink* trace) {
    ShotOutcome out;
    double t = 0.0;
    Roster roster;
    roster.mask = flags_as_bits(st.active);
    Reach reach[MAX_STONES];
    Boxes boxes;
    unsigned moving = 0;
    for_each_slot(roster.mask, [&](int i) {
        const StoneMotion& m = st.motion[i];
        if (m.v0 > 0) {
            fill_reach(reach[i], m);
            boxes.set(i, reach[i]);
            moving |= 1u << i;
            return;
        }
        // Most stones start at rest: their reach as fill_reach sets it, and
        // their box as set_reach makes it, without the reach's own box,
        // which nothing reads for a stone at rest.
        Reach& p = reach[i];
        p.moving = false;
        p.x = m.x0;
        p.y = m.y0;
        p.rest_x = m.x0 + m.kx;
        p.rest_y = m.y0 + m.ky;
        boxes.set_point(i, p.x, p.y);
    });
    if (std::has_single_bit(roster.mask)) {
        // A stone alone whose path reaches no line just comes to rest.
        const int i = std::countr_zero(roster.mask);
        const Reach& r = reach[i];
        if (reaches_no_line(r)) {
            const double end = r.moving ? st.motion[i].stop : 0.0;
            sample_until(st, trace, end);
            settle(st.motion[i], end);
            out.end_time = end;
            return out;
        }
    }
    for_each_slot(moving, [&](int i) { aim_chord(reach[i]); });
    // The stones that have moved in the shot: the others are at rest where
    // they were given, with nothing to settle.
    unsigned moved = moving;
    SearchList list;
    // Pairs of two stones at rest need no search.
    for_each_slot(moving, [&](int i) {
        list.drop_stone(i);
        add_searches(list, st, roster, reach, boxes, i, -1, t, false);
    });
    for (;;) {
        const EventChoice next = earliest_event(list, st);
        if (next.kind == Chosen::guard) out.stopped_by_guard = true;
        if (next.kind != Chosen::event) break;
        const Search e = list.items[next.index];
        sample_until(st, trace, e.time);
        t = e.time;
        list.next_event(e.time);
        if (e.j < 0) {
            list.change(e.i);
            st.active[e.i] = false;
            roster.mask &= ~(1u << e.i);
            boxes.clear(e.i);
            list.drop_stone(e.i);
        } else {
            StoneState a = motion_at(st.motion[e.i], t);
            StoneState b = motion_at(st.motion[e.j], t);
            const bool a_rested = !moving_at(st.motion[e.i], t);
            const bool b_rested = !moving_at(st.motion[e.j], t);
            collide(a, b);
            // A stone struck while at rest slides straight.
            if (a_rested) st.curl[e.i] = 0;
            if (b_rested) st.curl[e.j] = 0;
            st.motion[e.i] = start_motion(t, a.x, a.y, a.vx, a.vy, sigma_for_curl(st.curl[e.i]));
            st.motion[e.j] = start_motion(t, b.x, b.y, b.vx, b.vy, sigma_for_curl(st.curl[e.j]));
            st.collided[e.i] = st.collided[e.j] = true;
            moved |= 1u << e.i | 1u << e.j;
            set_reach(reach, boxes, e.i, st.motion[e.i]);
            set_reach(reach, boxes, e.j, st.motion[e.j]);
            list.drop_stones(e.i, e.j);
            list.change(e.i);
            list.change(e.j);
            // The pair itself is added with the second stone's searches.
            add_searches(list, st, roster, reach, boxes, e.i, e.j, t);
            add_searches(list, st, roster, reach, boxes, e.j, -1, t);
        }
        if (++out.events > MAX_EVENTS) {
            out.stopped_by_guard = true;
            break;
        }
    }
    if (!out.stopped_by_guard) {
        // No more events: the shot ends when the last stone stops.
        double last_stop = t;
        for_each_slot(roster.mask & moved, [&](int i) {
            const StoneMotion& m = st.motion[i];
            if (moving_at(m, t)) last_stop = std::max(last_stop, m.stop);
        });
        sample_until(st, trace, last_stop);
        t = last_stop;
    }
    for_each_slot(roster.mask & moved, [&](int i) { settle(st.motion[i], t); });
    out.end_time = t;
    return out;
}

} // namespace physics
