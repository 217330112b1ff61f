#include "contact_search.h"

#include <algorithm>
#include <cmath>

#include "curling/sheet.h"

namespace physics {

namespace {

// Smallest step while two stones touch without closing, so that a resting
// contact cannot stall the search; over it the pair overlaps by far less than 1 nm.
constexpr double MIN_TOUCH_STEP = 1e-7;
// The square of the centre distance within which stones touch.
constexpr double TOUCH_D2 = (2.0 * STONE_RADIUS + CONTACT_GAP) * (2.0 * STONE_RADIUS + CONTACT_GAP);

// How far a stone's path can stray from its tangent ray over the next `h`
// metres of a remaining path `left` (1 / left given): its heading turns by
// |sigma| ln(1 / (1 - x / left)) after x metres, and the stray is the
// integral of that turn, |sigma| left ((1 - r) ln(1 - r) + r) with
// r = h / left, which is below both |sigma| h and |sigma| h r / (2 (1 - r));
// the latter is below |sigma| h r (1 + 2r) / 2 while r <= 1/2, which needs
// no division.
double stray(double sigma, double h, double left, double inv_left) {
    if (sigma == 0.0) return 0.0;
    const double r = h * inv_left;
    const double share = r < 0.5 ? r * r * (0.5 + r) : r;
    return std::fabs(sigma) * left * share;
}

// The time a stone at speed v needs to slide h metres (h below its path left).
double time_for_path(double v, double h) {
    const double left = std::max(0.0, v * v - 2.0 * DECELERATION * h);
    return 2.0 * h / (v + std::sqrt(left));
}

// Moves a search on by h. Where times are so large that the step no longer
// changes t (a stone sent at an absurd speed), the search can make no
// progress: its budget is spent at once, which ends the shot as the guard does.
bool step(double& t, double h, long& budget) {
    if (t + h == t) {
        budget = 0;
        return false;
    }
    t += h;
    return true;
}

// Gap (m) beyond CONTACT_GAP that a proof of parting keeps, far wider than
// the rounding of the positions that a search evaluates.
constexpr double PARTING_MARGIN = 1e-9;
// Least d.dv (m^2/s) that a proof of parting asks for, far above the
// rounding of the rate that a search computes while the stones touch.
constexpr double PARTING_RATE = 1e-9;

// How deep (m) a stone's ray must enter the circle of contact for its step
// to count as landing on the contact: far above the rounding of the
// positions (1e-13 m), so that the next evaluation finds the pair touching
// (gap 0 within that rounding, below CONTACT_GAP) and closing (at about
// -depth along the path).
constexpr double LANDING_DEPTH = 1e-6;
// How far (m) a curled stone's path may stray from its ray over a step that
// counts as landing: the gap after it is at most twice that, below CONTACT_GAP.
constexpr double LANDING_STRAY = 1e-10;

// A step that lands on its contact (or a hair past its line) needs no
// evaluation to show it: the search takes its next turn's checks and spends
// its step, and finds the event where it stands, as that evaluation would.
bool landed(const StoneMotion& m, double t, double limit, long& budget) {
    if (!moving_at(m, t) || t > limit || budget <= 0) return false;
    --budget;
    return true;
}

// True when two straight stones, both moving at t, d = za - zb apart there
// and dv its rate, provably never touch while closing after t, so that a
// search of them ends without an event whatever steps it takes. With s the
// time from t, until the first stops d'' = DECELERATION (ub - ua), u each
// one's fixed heading, so d.dv, which has the sign of the distance's rate, is
// the cubic c0 + c1 s + c2 s^2 + c3 s^3 with c3 = |d''|^2 / 2 >= 0 and
// c2 = 3/2 dv.d'' = -3/2 DECELERATION (|va| + |vb|) (1 - ua.ub) <= 0. It is
// thus at least the concave c0 + c1 s + c2 s^2, whose least value over the
// stretch is at one of its ends: if both are positive the distance never
// falls. After that the other stone slides on along its heading, away from
// the stopped one if it starts so. Near the contact, the gap's lower bound
// g + g_rate s - DECELERATION s^2 passes the margin within the stretch, and
// until then d.dv stays above PARTING_RATE, so that no search sees the pair
// touching while closing.
bool straight_parts(const StoneMotion& a, const StoneMotion& b, double t, double dx, double dy,
                    double dvx, double dvy, double dist) {
    const double c0 = dx * dvx + dy * dvy; // the gap's rate g_rate times dist
    if (!(c0 > 0 && dist > 0)) return false;
    const double t1 = std::min(a.stop, b.stop) - t;
    const double target = CONTACT_GAP + PARTING_MARGIN - (dist - 2.0 * STONE_RADIUS);
    // 2 target <= g_rate t1 and g_rate^2 >= 4 DECELERATION target, times dist
    // and its square, so that no division waits.
    if (target > 0 &&
        !(2.0 * target * dist <= c0 * t1 && c0 * c0 >= 4.0 * DECELERATION * target * (dist * dist)))
        return false;
    const double ia = a.rate * STOP_TIME_PER_SPEED, ib = b.rate * STOP_TIME_PER_SPEED; // 1 / v0
    const double uax = a.wx * ia, uay = a.wy * ia, ubx = b.wx * ib, uby = b.wy * ib;
    const double dax = DECELERATION * (ubx - uax), day = DECELERATION * (uby - uay);
    const double c1 = dvx * dvx + dvy * dvy + dx * dax + dy * day;
    const double c2 = 1.5 * (dvx * dax + dvy * day);
    const double end = c0 + (c1 + c2 * t1) * t1;
    // Both ends must stand clear of the rounding of the terms.
    const double clear = PARTING_RATE + 1e-12 * (c0 + (std::fabs(c1) - c2 * t1) * t1);
    if (!(c0 > clear && end > clear)) return false;
    // d at t1, seen along the heading of the one still moving.
    const double ex = dx + (dvx + 0.5 * dax * t1) * t1, ey = dy + (dvy + 0.5 * day * t1) * t1;
    if (a.stop > b.stop) return uax * ex + uay * ey >= 0;
    if (b.stop > a.stop) return ubx * ex + uby * ey <= 0;
    return true;
}

// True when a moving stone's path provably keeps clear of a resting stone at
// (x, y), beyond the touching distance and the margin: the path lies within
// the ellipse whose foci are its stretch's start and rest point and whose
// distances sum to its length v0^2 / (2 DECELERATION), and a point whose
// distances to the foci sum to more than that length and 2 d lies farther
// than d from every point of it.
bool stays_clear(const StoneMotion& m, double x, double y) {
    const double path = m.v0 * m.v0 * PATH_PER_SQUARED_SPEED;
    const double sx = x - m.x0, sy = y - m.y0, ex = sx - m.kx, ey = sy - m.ky;
    const double sum = std::sqrt(sx * sx + sy * sy) + std::sqrt(ex * ex + ey * ey);
    return sum > path * (1.0 + 1e-12) + 2.0 * (2.0 * STONE_RADIUS + CONTACT_GAP + PARTING_MARGIN);
}

// safe_advance for a moving stone's bend, accel_bound > 0, as the searches have it.
inline double bent_advance(double g, double g_rate, double accel_bound) {
    const double root = std::sqrt(g_rate * g_rate + 2.0 * accel_bound * g);
    if (g_rate <= 0) return 2.0 * g / (root - g_rate);
    return (g_rate + root) / accel_bound;
}

} // namespace

// g(t + h) >= g + g_rate h - accel_bound h^2 / 2; the step is the first root
// of that bound, taken in the form that does not cancel.
double safe_advance(double g, double g_rate, double accel_bound) {
    if (accel_bound <= 0) return g_rate >= 0 ? NEVER : g / -g_rate;
    return bent_advance(g, g_rate, accel_bound);
}

namespace {

// Centre distance that the quartic search below aims for: halfway into the
// touching band, so that rounding on either side still leaves the pair
// touching and apart.
constexpr double AIM_REACH = 2.0 * STONE_RADIUS + CONTACT_GAP / 2.0;
// The quartic search ends once it is within this of its aim, measured in the
// quartic's own unit: the distance then exceeds AIM_REACH by under a quarter
// of CONTACT_GAP, so the pair is touching.
constexpr double AIM_CLOSE = AIM_REACH * CONTACT_GAP / 2.0;

// Two straight stones, relative position d and velocity w now, keep the
// relative acceleration alpha = DECELERATION (ub - ua) until the first stops,
// so the square of their distance less AIM_REACH^2 is the quartic
//   F(s) = c0 + c1 s + c2 s^2 + c3 s^3 + c4 s^4
// of the time s from now. Its first root within [0, span], found by
// conservative steps on F itself: each goes to the first root of
// F + F' h + m h^2 / 2, m the least F'' (a convex quadratic) over what is
// left, which lies below F, so no step passes a root; near one they close in
// as Newton's. Returns the time reached (at or just before the root) or,
// where F keeps above 0 while both move, a time past span. Each step spends
// one unit of budget; with none left it returns where it stands.
double straight_touch_time(double dx, double dy, double wx, double wy, double ax, double ay,
                           double span, long& budget) {
    const double c0 = dx * dx + dy * dy - AIM_REACH * AIM_REACH;
    const double c1 = 2.0 * (dx * wx + dy * wy);
    const double c2 = wx * wx + wy * wy + dx * ax + dy * ay;
    const double c3 = wx * ax + wy * ay;
    const double c4 = 0.25 * (ax * ax + ay * ay);
    // Where F'' is least; it only grows away from there.
    const double vertex = c4 > 0 ? -c3 / (4.0 * c4) : (c3 >= 0 ? 0.0 : span);
    double s = 0.0, f = c0;
    for (;;) {
        if (f <= AIM_CLOSE) return s;
        if (--budget < 0) return s;
        const double df = c1 + s * (2.0 * c2 + s * (3.0 * c3 + s * 4.0 * c4));
        const double at = std::clamp(vertex, s, span);
        const double m = 2.0 * c2 + at * (6.0 * c3 + at * 12.0 * c4);
        const double disc = df * df - 2.0 * m * f;
        if (disc < 0) return 2.0 * span + 1.0; // the bound, and so F, never falls to 0
        const double root = std::sqrt(disc);
        double h;
        if (df < 0)
            h = 2.0 * f / (root - df);
        else if (m < 0)
            h = (df + root) / -m;
        else
            return 2.0 * span + 1.0; // rising and bending up: never falls again
        const double next = s + h;
        if (!(next <= span)) return 2.0 * span + 1.0;
        if (next == s) return s;
        s = next;
        f = c0 + s * (c1 + s * (c2 + s * (c3 + s * c4)));
    }
}

// The relative acceleration of two straight stones, a's less b's, while both
// move: DECELERATION (ub - ua), read as w rate with rate = DECELERATION / v0.
struct Vec2 {
    double x, y;
};
inline Vec2 straight_relative_accel(const StoneMotion& a, const StoneMotion& b) {
    return {b.wx * b.rate - a.wx * a.rate, b.wy * b.rate - a.wy * a.rate};
}

// The gap is |za - zb| - 2R. Its second derivative is
// (|dv|^2 - (n.dv)^2) / |dz| + n.da >= -|da|, so the sum of the two stones'
// accelerations bounds the bend of the gap from below; the speeds bound its rate.
// The steps of advance_to_contact, compiled apart for two straight stones
// (STRAIGHT) and for any other pair, so that a search tests the curl once.
// Two straight stones apart take their step from the quartic of their
// distance instead, which lands them touching in one evaluation.
template <bool STRAIGHT>
[[gnu::noinline]] bool contact_steps(const StoneMotion& a, const StoneMotion& b, double& t,
                                     double limit, long& budget) {
    constexpr Path P = STRAIGHT ? Path::straight : Path::any;
    bool first = true;
    for (;;) {
        // Once one has stopped the search goes on along the other's path.
        const bool a_moving = moving_at(a, t), b_moving = moving_at(b, t);
        if (!a_moving) {
            if (!b_moving) break; // nothing changes any more: over for good
            if (b.stop <= limit && stays_clear(b, a.x0 + a.kx, a.y0 + a.ky)) break;
            return advance_to_resting(b, a.x0 + a.kx, a.y0 + a.ky, t, limit, budget);
        }
        if (!b_moving) {
            if (a.stop <= limit && stays_clear(a, b.x0 + b.kx, b.y0 + b.ky)) break;
            return advance_to_resting(a, b.x0 + b.kx, b.y0 + b.ky, t, limit, budget);
        }
        if (t > limit || --budget < 0) return false;
        const StoneState sa = moving_state_at<P>(a, t);
        const StoneState sb = moving_state_at<P>(b, t);
        const double dx = sa.x - sb.x, dy = sa.y - sb.y;
        const double dvx = sa.vx - sb.vx, dvy = sa.vy - sb.vy;
        const double d2 = dx * dx + dy * dy;
        const double closing_dot = dx * dvx + dy * dvy; // the gap's rate times the distance
        // Touching while closing, told from the squares so that the branch
        // need not wait for the square root and the division.
        const bool touching = d2 <= TOUCH_D2;
        if (touching && closing_dot < 0) return true;
        const double dist = std::sqrt(d2);
        // A search that starts on two straight stones parting may prove at
        // once that they never meet (a pair that just collided was tried
        // before). Like every such shortcut it is taken only where the steps
        // would have come to the same end within this call (both stopping
        // before `limit`), so the search list sees no change.
        if (STRAIGHT && first && closing_dot > 0 && std::max(a.stop, b.stop) <= limit &&
            !(t == a.t0 && t == b.t0) && straight_parts(a, b, t, dx, dy, dvx, dvy, dist))
            break;
        const double g = dist - 2.0 * STONE_RADIUS;
        const double g_rate = dist > 0 ? closing_dot / dist : 0.0;
        const double accel_bound = a.accel + b.accel;
        double h;
        if (touching && STRAIGHT) {
            // Two straight stones keep their relative acceleration, DECELERATION
            // (ub - ua), while both move, so the gap bends down by no more than
            // its length: often far less than the sum of the two accelerations,
            // as for two stones sliding side by side, which would else creep
            // apart in steps of microseconds. The bound holds until the first stops.
            const Vec2 alpha = straight_relative_accel(a, b);
            const double bend = std::sqrt(alpha.x * alpha.x + alpha.y * alpha.y);
            h = std::min(safe_advance(std::max(g, 0.0), g_rate, bend),
                         std::min(a.stop, b.stop) - t);
            h = std::max(MIN_TOUCH_STEP, h);
        } else if (touching) {
            h = std::max(MIN_TOUCH_STEP, bent_advance(std::max(g, 0.0), g_rate, accel_bound));
        } else if (STRAIGHT) {
            // Apart: the quartic of their distance gives the time they come
            // to touch, or that they do not while both move.
            first = false;
            const double first_stop = std::min(a.stop, b.stop);
            const Vec2 alpha = straight_relative_accel(a, b);
            const double s =
                straight_touch_time(dx, dy, dvx, dvy, alpha.x, alpha.y, first_stop - t, budget);
            if (s > first_stop - t) {
                t = first_stop;
                continue;
            }
            if (!step(t, s, budget)) return false;
            continue;
        } else {
            h = bent_advance(g, g_rate, accel_bound);
            // The gap shrinks by no more than the two paths slid, which are
            // v h - a h^2 / 2 each until the first of the stones stops: a
            // bound that never reaches past that stop, so only a shorter step needs it.
            const double first_stop = std::min(a.stop, b.stop) - t;
            if (!(h >= first_stop)) {
                const double speeds = moving_speed_at(a, t) + moving_speed_at(b, t);
                const double disc = speeds * speeds - 4.0 * DECELERATION * g;
                double by_paths = first_stop;
                if (disc >= 0)
                    by_paths = std::min(first_stop, 2.0 * g / (speeds + std::sqrt(disc)));
                h = std::max(h, by_paths);
            }
        }
        if (h >= NEVER) break;
        first = false;
        if (!step(t, h, budget)) return false;
    }
    t = NEVER;
    return false;
}

} // namespace

bool advance_to_contact(const StoneMotion& a, const StoneMotion& b, double& t, double limit,
                        long& budget) {
    if (a.sigma == 0.0 && b.sigma == 0.0) return contact_steps<true>(a, b, t, limit, budget);
    return contact_steps<false>(a, b, t, limit, budget);
}

bool touching_while_closing(const StoneMotion& a, const StoneMotion& b, double t, double& d2) {
    const StoneState sa = motion_at(a, t), sb = motion_at(b, t);
    const double dx = sa.x - sb.x, dy = sa.y - sb.y;
    d2 = dx * dx + dy * dy;
    return d2 <= TOUCH_D2 && dx * (sa.vx - sb.vx) + dy * (sa.vy - sb.vy) < 0;
}

// The pair's search would start at t0 with the stretches' first state.
bool parted_for_good(const StoneMotion& a, const StoneMotion& b) {
    if (a.sigma != 0.0 || b.sigma != 0.0 || !(a.v0 > 0) || !(b.v0 > 0) || a.t0 != b.t0)
        return false;
    return straight_pair_parted(a, b);
}

// The rate of d.w is |w|^2 + d.(b's acceleration less a's), so it falls no
// faster than |d| times the sum of the two accelerations' magnitudes, and |d|
// grows no faster than the sum of the two speeds, which only fall: over the
// span d.w falls by at most that product times the span. With e the error of
// b's straight-line place, at most accel (t - t0)^2 / 2, and f that of its
// velocity, at most accel (t - t0), d.w is at least the estimate's less
// |d| f + e (|w| + f). |d| needs no root: it is at most (|d|^2 + 4R^2) / 4R.
bool keeps_parting(const StoneMotion& a, const StoneMotion& b, double t, double span) {
    constexpr double TWO_R = 2.0 * STONE_RADIUS;
    const double since = t - b.t0;
    const double off_place = 0.5 * b.accel * since * since, off_speed = b.accel * since;
    const double dx = b.x0 + b.wx * since - a.x0, dy = b.y0 + b.wy * since - a.y0;
    const double wx = b.wx - a.wx, wy = b.wy - a.wy;
    const double speeds = a.v0 + b.v0;
    const double dist = (dx * dx + dy * dy + TWO_R * TWO_R) / (2.0 * TWO_R);
    // The margin covers the rounding of the products, each below 1e-15 for
    // stones on the sheet at their speeds.
    const double parting =
        dx * wx + dy * wy - dist * off_speed - off_place * (speeds + off_speed) - 1e-12;
    const double farthest = dist + off_place + speeds * span;
    return parting >= (a.accel + b.accel) * farthest * span;
}

bool straight_pair_parted(const StoneMotion& a, const StoneMotion& b) {
    const double dx = a.x0 - b.x0, dy = a.y0 - b.y0;
    const double dvx = a.wx - b.wx, dvy = a.wy - b.wy;
    const double dist = std::sqrt(dx * dx + dy * dy);
    return straight_parts(a, b, a.t0, dx, dy, dvx, dvy, dist);
}

namespace {

// How a closed-form search along a straight stone's ray ended.
enum class RayEnd {
    met,       // t at the event
    passed,    // no event by `limit`: t advanced, to NEVER where none comes at all
    undecided, // the ray cannot tell: the steps must decide
};

// The end of a closed-form search along a straight stone's ray, its event
// `along` metres from the start of the stretch: passed with t at NEVER where
// the stone comes to rest first, undecided where the event lies before the
// search's time t (the ray then tells nothing of what comes after t), else t
// at the event and met, or passed where that lies past `limit` or the budget
// is spent.
RayEnd ray_arrival(const StoneMotion& m, double along, double& t, double limit, long& budget) {
    if (along >= m.v0 * m.v0 * PATH_PER_SQUARED_SPEED) {
        t = NEVER;
        return RayEnd::passed;
    }
    const double when = m.t0 + time_for_path(m.v0, along);
    if (when < t) return RayEnd::undecided;
    t = when;
    if (t > limit || --budget < 0) return RayEnd::passed;
    return RayEnd::met;
}

// A straight path is its ray from the stretch's start, so the contact with a
// stone at rest at (x, y) comes, in closed form, where the ray enters the
// circle of AIM_REACH about it: no evaluation of the path is needed. Answers
// met with t at the contact, passed with t advanced (to NEVER where the ray
// misses or the stone stops first, or to the contact where it lies past
// `limit`), or undecided where the steps must decide: the ray starts inside
// that circle, grazes it with too little depth to be sure of closing there,
// or enters it before the search's time t.
RayEnd straight_ray_contact(const StoneMotion& m, double x, double y, double& t, double limit,
                            long& budget) {
    if (!moving_at(m, t)) {
        t = NEVER;
        return RayEnd::passed;
    }
    const double inv_v0 = m.rate * STOP_TIME_PER_SPEED;
    const double ux = m.wx * inv_v0, uy = m.wy * inv_v0;
    const double px = m.x0 - x, py = m.y0 - y;
    const double c = px * px + py * py - AIM_REACH * AIM_REACH;
    if (!(c > 0)) return RayEnd::undecided;
    const double b = px * ux + py * uy; // the distance's rate along the path, times the distance
    const double disc = b * b - c;
    if (b >= 0 || disc < 0) {
        t = NEVER; // heading away, or passing wide
        return RayEnd::passed;
    }
    const double depth = std::sqrt(disc);
    if (depth <= LANDING_DEPTH) return RayEnd::undecided;
    // Before t the stone at rest may not have been there yet (it stopped
    // since), and the search may already stand past the contact.
    return ray_arrival(m, c / (depth - b), t, limit, budget); // -b - depth without the cancellation
}

// Along the path the gap to the resting stone shrinks by at most the distance
// slid; the tangent ray, widened by the path's stray, gives a longer safe
// step in closed form. The time-based bound of a pair stays as a third
// bound, for a stone that slides close past the other one.
// Each kept apart: inlined into the caller, the steps cost more (measured).
template <Path P>
[[gnu::noinline]] bool resting_steps(const StoneMotion& m, double x, double y, double& t,
                                     double limit, long& budget) {
    constexpr double D = 2.0 * STONE_RADIUS;
    if constexpr (P == Path::straight) {
        const RayEnd end = straight_ray_contact(m, x, y, t, limit, budget);
        if (end != RayEnd::undecided) return end == RayEnd::met;
    }
    for (;;) {
        if (!moving_at(m, t)) break;
        if (t > limit || --budget < 0) return false;
        const StoneState s = moving_state_at<P>(m, t);
        const double dx = s.x - x, dy = s.y - y;
        const double d2 = dx * dx + dy * dy;
        const double closing_dot = dx * s.vx + dy * s.vy;
        // Touching while closing, told from the squares as for two moving stones.
        if (d2 <= TOUCH_D2 && closing_dot < 0) return true;
        const double dist = std::sqrt(d2);
        const double g = dist - D;
        const double v = moving_speed_at(m, t);
        if (!(v > 0)) break;
        // 1 / v and 1 / left from the speed alone, ready before the state.
        const double inv_v = 1.0 / v, inv_left = 2.0 * DECELERATION * inv_v * inv_v;
        const double along = closing_dot * inv_v; // d|dz|/d(path) times |dz|
        if (d2 <= TOUCH_D2) {
            if (!step(t,
                      std::max(MIN_TOUCH_STEP,
                               bent_advance(std::max(g, 0.0), along / dist * v, m.accel)),
                      budget))
                return false;
            continue;
        }
        const double left = v * v * PATH_PER_SQUARED_SPEED;
        // Where the tangent ray meets the circle of radius D about the resting
        // stone: a first guess of the path to the contact.
        const double c0 = d2 - D * D;
        const double disc0 = along * along - c0;
        const bool meets = along < 0 && disc0 >= 0;
        double h = g;
        // Whether the step lands on the contact: where the ray enters the
        // (widened) circle by more than the rounding and the turn of the
        // path, rather than grazes it, and the path keeps within LANDING_STRAY
        // of its ray, the stone stands touching there and closing.
        bool lands = false;
        if (P == Path::straight) {
            // A straight path is its ray: the widened circle below is the
            // circle itself, and the path to it the guess.
            if (c0 > 0 && !meets) h = std::max(h, left);
            if (c0 > 0 && meets) {
                const double depth = std::sqrt(disc0);
                h = std::max(h, c0 / (depth - along));
                lands = depth > LANDING_DEPTH;
            }
        } else {
            const double guess = meets ? std::min(left, c0 / (std::sqrt(disc0) - along)) : left;
            // The ray widened by the stray over that guess: the path cannot
            // touch before the widened circle, nor within the guess if it misses it.
            const double spread = stray(m.sigma, guess, left, inv_left);
            const double wide = D + spread;
            const double c = d2 - wide * wide;
            if (c > 0) {
                const double disc = along * along - c;
                if (along >= 0 || disc < 0) {
                    h = std::max(h, guess);
                } else {
                    const double depth = std::sqrt(disc);
                    h = std::max(h, c / (depth - along));
                    // The heading turns by at most |sigma| r / (1 - r) over the
                    // guess, below |sigma| r (1 + 2r) while r <= 1/2.
                    const double r = guess * inv_left;
                    lands = spread <= LANDING_STRAY && r <= 0.5 &&
                            depth > LANDING_DEPTH + spread +
                                        wide * std::fabs(m.sigma) * r * (1.0 + 2.0 * r);
                }
            }
        }
        if (h >= left) break; // comes to rest first
        const double by_time = bent_advance(g, along / dist * v, m.accel);
        if (!step(t, std::max(time_for_path(v, h), by_time), budget)) return false;
        if (lands && landed(m, t, limit, budget)) return true;
    }
    t = NEVER;
    return false;
}

} // namespace

// The steps compiled apart for a straight and a curled path.
bool advance_to_resting(const StoneMotion& m, double x, double y, double& t, double limit,
                        long& budget) {
    if (m.sigma == 0.0) return resting_steps<Path::straight>(m, x, y, t, limit, budget);
    return resting_steps<Path::curled>(m, x, y, t, limit, budget);
}

namespace {

// As straight_ray_contact for a line: the ray from the stretch's start
// crosses it, CONTACT_GAP past it as the steps aim, in closed form. Answers
// undecided where the steps must decide: the stretch starts on the line or
// past it, or the crossing comes before the search's time t.
template <bool ALONG_Y, bool FROM_BELOW>
RayEnd straight_ray_crossing(const StoneMotion& m, double line, double& t, double limit,
                             long& budget) {
    const double sign = FROM_BELOW ? -1.0 : 1.0;
    if (!moving_at(m, t)) {
        t = NEVER;
        return RayEnd::passed;
    }
    const double g = sign * ((ALONG_Y ? m.y0 : m.x0) - line);
    if (!(g > 0)) return RayEnd::undecided;
    // The coordinate's rate per metre of path, times v0.
    const double rate = sign * (ALONG_Y ? m.wy : m.wx);
    if (!(rate < 0)) {
        t = NEVER; // heading away from the line, or along it
        return RayEnd::passed;
    }
    return ray_arrival(m, (g + CONTACT_GAP) * m.v0 / -rate, t, limit, budget);
}

// The same along the path for one coordinate: it changes by at most the
// distance slid, and the tangent ray, widened by the stray, crosses the line
// in closed form. The search aims a hair past the line so that it lands on
// the far side of it.
// Compiled apart for each line and for straight and curled paths (P).
template <bool ALONG_Y, bool FROM_BELOW, Path P>
[[gnu::noinline]] bool crossing_steps(const StoneMotion& m, double line, double& t, double limit,
                                      long& budget) {
    const double sign = FROM_BELOW ? -1.0 : 1.0;
    const double sigma = P == Path::straight ? 0.0 : m.sigma;
    if constexpr (P == Path::straight) {
        const RayEnd end = straight_ray_crossing<ALONG_Y, FROM_BELOW>(m, line, t, limit, budget);
        if (end != RayEnd::undecided) return end == RayEnd::met;
    }
    for (;;) {
        if (!moving_at(m, t)) break;
        if (t > limit || --budget < 0) return false;
        const StoneState s = moving_state_at<P>(m, t);
        const double g = sign * ((ALONG_Y ? s.y : s.x) - line);
        if (g <= 0) return true;
        const double v = moving_speed_at(m, t);
        if (!(v > 0)) break;
        const double inv_v = 1.0 / v, inv_left = 2.0 * DECELERATION * inv_v * inv_v;
        const double rate = sign * (ALONG_Y ? s.vy : s.vx) * inv_v; // per metre of path
        const double aim = g + CONTACT_GAP;
        const double left = v * v * PATH_PER_SQUARED_SPEED;
        double h;
        bool lands = false;
        if (rate < 0) {
            // Within the straight ray's crossing the path strays by no more
            // than over all of it, so it cannot cross before the line moved
            // in by that stray.
            const double guess = std::min(left, aim / -rate);
            const double spread = stray(sigma, guess, left, inv_left);
            h = std::max(aim, (aim - spread) / -rate);
            lands = spread <= LANDING_STRAY;
        } else {
            h = stray(sigma, left, left, inv_left) < aim ? left : aim;
        }
        if (h >= left) break; // comes to rest first
        const double by_time = bent_advance(aim, rate * v, m.accel);
        if (!step(t, std::max(time_for_path(v, h), by_time), budget)) return false;
        // A ray's step lands CONTACT_GAP past the line, the path within
        // twice its stray of that.
        if (lands && landed(m, t, limit, budget)) return true;
    }
    t = NEVER;
    return false;
}

} // namespace

template <bool ALONG_Y, bool FROM_BELOW>
bool advance_to_crossing(const StoneMotion& m, double line, double& t, double limit, long& budget) {
    if (m.sigma == 0.0)
        return crossing_steps<ALONG_Y, FROM_BELOW, Path::straight>(m, line, t, limit, budget);
    return crossing_steps<ALONG_Y, FROM_BELOW, Path::curled>(m, line, t, limit, budget);
}

template bool advance_to_crossing<false, false>(const StoneMotion&, double, double&, double, long&);
template bool advance_to_crossing<false, true>(const StoneMotion&, double, double&, double, long&);
template bool advance_to_crossing<true, false>(const StoneMotion&, double, double&, double, long&);
template bool advance_to_crossing<true, true>(const StoneMotion&, double, double&, double, long&);

bool advance_to_crossing(const StoneMotion& m, bool along_y, bool from_below, double line,
                         double& t, double limit, long& budget) {
    if (along_y)
        return from_below ? advance_to_crossing<true, true>(m, line, t, limit, budget)
                          : advance_to_crossing<true, false>(m, line, t, limit, budget);
    return from_below ? advance_to_crossing<false, true>(m, line, t, limit, budget)
                      : advance_to_crossing<false, false>(m, line, t, limit, budget);
}

} // namespace physics
