#include "shot_engine.h"

#include <algorithm>
#include <cmath>

#include "collision.h"
#include "contact_search.h"
#include "sheet.h"

namespace physics {

namespace {

constexpr double LEFT_LINE = STONE_RADIUS;
constexpr double RIGHT_LINE = SHEET_WIDTH - STONE_RADIUS;
constexpr double BACK_LIMIT = BACK_LINE_Y - STONE_RADIUS;
constexpr long long MAX_SAMPLES = 1000000000LL;

// Everything the event search needs about one stone at the current time. The
// rest of its path lies inside the ellipse with foci at its position and its
// rest point whose distances sum to the path length left, v^2 / (2a).
struct Snapshot {
    StoneState s;
    bool moving;
    double rest_x, rest_y, path;
    double min_x, max_x, min_y, max_y; // bounding box of that ellipse
};

Snapshot snapshot(const StoneMotion& m, double t) {
    Snapshot p;
    p.s = motion_at(m, t);
    p.moving = moving_at(m, t);
    p.rest_x = m.x0 + m.kx;
    p.rest_y = m.y0 + m.ky;
    const double v2 = p.s.vx * p.s.vx + p.s.vy * p.s.vy;
    p.path = p.moving ? v2 / (2.0 * DECELERATION) : 0.0;
    const double dx = p.rest_x - p.s.x, dy = p.rest_y - p.s.y;
    // Half extents of the ellipse; the margin covers rounding in the path ends.
    const double half = p.path / 2.0, margin = 1e-9 + 1e-12 * p.path;
    const double hx = std::sqrt(std::max(0.0, half * half - dy * dy / 4.0)) + margin;
    const double hy = std::sqrt(std::max(0.0, half * half - dx * dx / 4.0)) + margin;
    const double cx = (p.s.x + p.rest_x) / 2.0, cy = (p.s.y + p.rest_y) / 2.0;
    p.min_x = cx - hx;
    p.max_x = cx + hx;
    p.min_y = cy - hy;
    p.max_y = cy + hy;
    return p;
}

double distance(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// False when the two stones provably cannot touch before both stop.
bool may_meet(const Snapshot& a, const Snapshot& b) {
    const double reach = 2.0 * STONE_RADIUS + 1e-9;
    if (a.min_x - b.max_x > reach || b.min_x - a.max_x > reach) return false;
    if (a.min_y - b.max_y > reach || b.min_y - a.max_y > reach) return false;
    const Snapshot* mover = &a;
    const Snapshot* still = &b;
    if (!a.moving) std::swap(mover, still);
    if (!still->moving) {
        // A touching point on the mover's path is within 2R of the resting stone.
        const double d1 = distance(still->s.x - mover->s.x, still->s.y - mover->s.y);
        const double d2 = distance(still->s.x - mover->rest_x, still->s.y - mover->rest_y);
        if (d1 + d2 > mover->path + 2.0 * reach) return false;
    }
    return true;
}

// A lower bound on the time two stones need to touch, from the current snapshot.
double contact_bound(const Snapshot& a, const Snapshot& b) {
    const double dx = a.s.x - b.s.x, dy = a.s.y - b.s.y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    const double g = dist - 2.0 * STONE_RADIUS;
    if (g <= CONTACT_GAP) return 0.0;
    const double rate = ((a.s.vx - b.s.vx) * dx + (a.s.vy - b.s.vy) * dy) / dist;
    const double accel =
        (a.moving ? DECELERATION * 1.01 : 0.0) + (b.moving ? DECELERATION * 1.01 : 0.0);
    return safe_advance(g, rate, accel);
}

StonePos to_pos(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Writes the samples whose times lie before `until`, with the motions as they are.
void sample_until(const ShotStones& st, TraceSink* trace, double until) {
    if (!trace || !trace->frames) return;
    while (trace->written < trace->capacity) {
        const double t = static_cast<double>(trace->written) * TRACE_INTERVAL;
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

void settle(StoneMotion& m, double t) {
    const StoneState s = motion_at(m, t);
    m = start_motion(t, s.x, s.y, 0.0, 0.0, m.sigma);
}

enum class EventKind { none, contact, leaves };

} // namespace

long long samples_before(double end) {
    if (!(end > 0)) return 0;
    if (end / TRACE_INTERVAL > static_cast<double>(MAX_SAMPLES)) return MAX_SAMPLES;
    long long k = static_cast<long long>(std::ceil(end / TRACE_INTERVAL));
    while (k > 0 && static_cast<double>(k - 1) * TRACE_INTERVAL >= end)
        --k;
    while (static_cast<double>(k) * TRACE_INTERVAL < end)
        ++k;
    return k;
}

ShotOutcome play_shot(ShotStones& st, TraceSink* trace) {
    ShotOutcome out;
    double t = 0.0;
    Snapshot snap[MAX_STONES];
    struct Candidate {
        double bound;
        int i, j;
    } cand[MAX_STONES * (MAX_STONES - 1) / 2];
    for (;;) {
        bool any_moving = false;
        double last_stop = t;
        for (int i = 0; i < MAX_STONES; ++i) {
            if (!st.active[i]) continue;
            snap[i] = snapshot(st.motion[i], t);
            if (snap[i].moving) {
                any_moving = true;
                last_stop = std::max(last_stop, st.motion[i].stop);
            }
        }
        if (!any_moving) break;

        double best = NEVER;
        EventKind kind = EventKind::none;
        int ei = -1, ej = -1;
        // Lines of the sheet: only those the stone's remaining path can reach.
        for (int i = 0; i < MAX_STONES; ++i) {
            if (!st.active[i] || !snap[i].moving) continue;
            const Snapshot& p = snap[i];
            const StoneMotion& m = st.motion[i];
            double when = NEVER;
            if (p.min_x <= LEFT_LINE)
                when = std::min(when, first_crossing(m, false, false, LEFT_LINE, t, best));
            if (p.max_x >= RIGHT_LINE)
                when = std::min(
                    when, first_crossing(m, false, true, RIGHT_LINE, t, std::min(best, when)));
            if (p.min_y <= BACK_LIMIT)
                when = std::min(
                    when, first_crossing(m, true, false, BACK_LIMIT, t, std::min(best, when)));
            if (when < best) {
                best = when;
                kind = EventKind::leaves;
                ei = i;
            }
        }
        // Pairs that can meet, searched in order of their lower bounds so the
        // search stops as soon as no later pair can beat the best event.
        int n = 0;
        for (int i = 0; i < MAX_STONES; ++i) {
            if (!st.active[i]) continue;
            for (int j = i + 1; j < MAX_STONES; ++j) {
                if (!st.active[j] || (!snap[i].moving && !snap[j].moving)) continue;
                if (!may_meet(snap[i], snap[j])) continue;
                cand[n++] = {t + contact_bound(snap[i], snap[j]), i, j};
            }
        }
        std::sort(cand, cand + n, [](const Candidate& a, const Candidate& b) {
            return a.bound < b.bound ||
                   (a.bound == b.bound && (a.i < b.i || (a.i == b.i && a.j < b.j)));
        });
        for (int c = 0; c < n && cand[c].bound <= best; ++c) {
            const double when = first_contact(st.motion[cand[c].i], st.motion[cand[c].j], t, best);
            if (when < best) {
                best = when;
                kind = EventKind::contact;
                ei = cand[c].i;
                ej = cand[c].j;
            }
        }

        if (kind == EventKind::none) {
            sample_until(st, trace, last_stop);
            t = last_stop;
            break;
        }
        sample_until(st, trace, best);
        t = best;
        if (kind == EventKind::leaves) {
            st.active[ei] = false;
        } else {
            StoneState a = motion_at(st.motion[ei], t);
            StoneState b = motion_at(st.motion[ej], t);
            const bool a_rested = !moving_at(st.motion[ei], t);
            const bool b_rested = !moving_at(st.motion[ej], t);
            collide(a, b);
            // A stone struck while at rest slides straight.
            if (a_rested) st.curl[ei] = 0;
            if (b_rested) st.curl[ej] = 0;
            st.motion[ei] = start_motion(t, a.x, a.y, a.vx, a.vy, sigma_for_curl(st.curl[ei]));
            st.motion[ej] = start_motion(t, b.x, b.y, b.vx, b.vy, sigma_for_curl(st.curl[ej]));
            st.collided[ei] = st.collided[ej] = true;
        }
        if (++out.events > MAX_EVENTS) {
            out.stopped_by_guard = true;
            break;
        }
    }
    for (int i = 0; i < MAX_STONES; ++i)
        if (st.active[i]) settle(st.motion[i], t);
    out.end_time = t;
    return out;
}

} // namespace physics
