#include "contact_search.h"

#include <algorithm>
#include <cmath>

#include "curling/sheet.h"

namespace physics {

namespace {

// Smallest step while two stones touch without closing, so that a resting
// contact cannot stall the search; over it the pair overlaps by far less than 1 nm.
constexpr double MIN_TOUCH_STEP = 1e-7;

} // namespace

// g(t + h) >= g + g_rate h - accel_bound h^2 / 2; the step is the first root
// of that bound, taken in the form that does not cancel.
double safe_advance(double g, double g_rate, double accel_bound) {
    if (accel_bound <= 0) return g_rate >= 0 ? NEVER : g / -g_rate;
    const double root = std::sqrt(g_rate * g_rate + 2.0 * accel_bound * g);
    if (g_rate <= 0) return 2.0 * g / (root - g_rate);
    return (g_rate + root) / accel_bound;
}

// The gap is |za - zb| - 2R. Its second derivative is
// (|dv|^2 - (n.dv)^2) / |dz| + n.da >= -|da|, so the sum of the two stones'
// accelerations bounds the bend of the gap from below; the speeds bound its rate.
bool advance_to_contact(const StoneMotion& a, const StoneMotion& b, double& t, double limit,
                        long& budget) {
    // Once both have stopped nothing changes: the search is over for good.
    const double still = std::max(moving_at(a, t) ? a.stop : t, moving_at(b, t) ? b.stop : t);
    for (;;) {
        if (t > still) break;
        if (t > limit || --budget < 0) return false;
        const StoneState sa = motion_at(a, t);
        const StoneState sb = motion_at(b, t);
        const double dx = sa.x - sb.x, dy = sa.y - sb.y;
        const double dist = std::sqrt(dx * dx + dy * dy);
        const double g = dist - 2.0 * STONE_RADIUS;
        const double dvx = sa.vx - sb.vx, dvy = sa.vy - sb.vy;
        const double g_rate = dist > 0 ? (dx * dvx + dy * dvy) / dist : 0.0;
        const double accel_bound = accel_at(a, t) + accel_at(b, t);
        if (accel_bound == 0 && dvx == 0 && dvy == 0) break; // both at rest
        double h;
        if (g <= CONTACT_GAP) {
            if (g_rate < 0) return true;
            h = std::max(MIN_TOUCH_STEP, safe_advance(std::max(g, 0.0), g_rate, accel_bound));
        } else {
            const double speeds =
                std::sqrt(sa.vx * sa.vx + sa.vy * sa.vy) + std::sqrt(sb.vx * sb.vx + sb.vy * sb.vy);
            h = std::max(safe_advance(g, g_rate, accel_bound), speeds > 0 ? g / speeds : NEVER);
        }
        if (h >= NEVER) break;
        t += h;
    }
    t = NEVER;
    return false;
}

// The same advancement for one coordinate: its rate is the velocity
// component and its bend is bounded by the stone's acceleration.
bool advance_to_crossing(const StoneMotion& m, bool along_y, bool from_below, double line,
                         double& t, double limit, long& budget) {
    const double still = moving_at(m, t) ? m.stop : t;
    const double sign = from_below ? -1.0 : 1.0;
    for (;;) {
        if (t > still) break;
        if (t > limit || --budget < 0) return false;
        const StoneState s = motion_at(m, t);
        const double g = sign * ((along_y ? s.y : s.x) - line);
        if (g <= 0) return true;
        const double g_rate = sign * (along_y ? s.vy : s.vx);
        const double speed = std::sqrt(s.vx * s.vx + s.vy * s.vy);
        // Aim a hair past the line so that the search lands on the far side of it.
        const double h = std::max(safe_advance(g + CONTACT_GAP, g_rate, accel_at(m, t)),
                                  speed > 0 ? g / speed : NEVER);
        if (h >= NEVER) break;
        t += h;
    }
    t = NEVER;
    return false;
}

} // namespace physics
