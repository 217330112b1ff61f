// The motion law of one stone: friction slows it at a constant rate and its
// turn pushes it sideways by a fixed share of that friction. Between two
// collisions a stone follows a closed-form path, so nothing is stepped.
#pragma once

#include <cmath>

#include "curl_turn.h"
#include "fast_log.h"

namespace physics {

inline constexpr double DECELERATION = 0.0797; // m/s^2
inline constexpr double CURL_RATIO = 0.08;     // sideways push as a share of friction
inline constexpr double RESTITUTION = 0.9;
// Stones that meet part at no less than this speed (m/s). Two stones pressed
// together by their friction (one pushing another) stay in contact; without a
// floor the bounces of such a contact shrink by RESTITUTION each time without
// end. With it they keep a steady rhythm whose mean push is the contact force,
// and the gap between the stones opens by micrometres only.
inline constexpr double MIN_PARTING_SPEED = 1e-3;
inline constexpr double TRACE_INTERVAL = 0.05; // s
// Reciprocals for the motion law's divisions, so that the searches' chains
// of dependent steps multiply instead of divide.
inline constexpr double STOP_TIME_PER_SPEED = 1.0 / DECELERATION;    // s per m/s
inline constexpr double PATH_PER_SQUARED_SPEED = 0.5 / DECELERATION; // m per (m/s)^2

// One stretch of free motion, from time t0 at (x0, y0) with velocity (wx, wy).
// A stone at rest has v0 == 0 and stop == 0 and stays at (x0, y0).
// Plain data with no default values, so that a shot's sixteen slots cost
// nothing to set up: start_motion fills every field.
struct StoneMotion {
    double t0, x0, y0;
    double wx, wy;
    double v0;     // speed at t0
    double stop;   // absolute time at which the stone comes to rest
    double sigma;  // half the signed curl ratio: curl sign * CURL_RATIO / 2
    double kx, ky; // rest point minus start point
    double accel;  // magnitude of the acceleration while moving
    double rate;   // DECELERATION / v0: the share of the stretch slid per second
};

// Where a stone is and how fast it moves at one instant.
struct StoneState {
    double x, y, vx, vy;
};

// Half the signed curl ratio for a curl sign of -1, 0 or +1.
inline double sigma_for_curl(int curl) {
    return curl * CURL_RATIO / 2.0;
}
// sqrt(1 + k sigma^2) for a sigma other than the shots' own.
double curl_root_general(double sigma, int k);
inline constexpr double CURLED_SIGMA = CURL_RATIO / 2.0;
static_assert(CURLED_SIGMA == TABLED_SIGMA, "the turn tables are built for the shots' curl");
// sqrt(1 + CURLED_SIGMA^2) and sqrt(1 + 4 CURLED_SIGMA^2), correctly rounded,
// written out so that they are constants of the code (the tests check them).
inline constexpr double CURLED_ROOT_1 = 0x1.003468688bb1ap+0;
inline constexpr double CURLED_ROOT_4 = 0x1.00d161773402ep+0;
// sqrt(1 + k sigma^2), kept for the curl ratio of the shots (k = 1 and 4):
// every shot needs it, and it is the same for every shot, so it is read, not computed.
inline double curl_root(double sigma, int k) {
    if (sigma == 0.0) return 1.0;
    if (sigma == CURLED_SIGMA || sigma == -CURLED_SIGMA)
        return k == 4 ? CURLED_ROOT_4 : CURLED_ROOT_1;
    return curl_root_general(sigma, k);
}
// 1 / (1 + sigma^2), read for the shots' sigmas as curl_root reads its roots.
inline double curl_shrink(double sigma) {
    constexpr double CURLED = 1.0 / (1.0 + CURLED_SIGMA * CURLED_SIGMA);
    if (sigma == 0.0) return 1.0;
    if (sigma == CURLED_SIGMA || sigma == -CURLED_SIGMA) return CURLED;
    return 1.0 / (1.0 + sigma * sigma);
}
// True while the stone still moves at time t (t >= 0, as every time of a
// shot is): a stone at rest has its stop at 0, so the one test tells both.
inline bool moving_at(const StoneMotion& m, double t) {
    return t < m.stop;
}

// The functions below are the inner loop of every search: they are defined
// here so that the searches and the event loop inline them.

// The magnitude of a moving stone's acceleration for its sigma: friction
// and the curl's sideways push (the product is skipped for a straight stone).
inline double accel_for(double sigma) {
    return sigma == 0.0 ? DECELERATION : DECELERATION * curl_root(sigma, 4);
}

// A stone at rest at (x, y) from time t0, as start_motion with a zero velocity
// gives it, without the square root of a zero speed.
inline StoneMotion rest_motion(double t0, double x, double y, double sigma) {
    StoneMotion m{};
    m.t0 = t0;
    m.x0 = x;
    m.y0 = y;
    m.sigma = sigma;
    return m;
}

// Starts a stretch of free motion at time t0; a zero velocity gives a stone
// at rest. Precomputes the constants of the closed form: with u = 1 - (t - t0) / T,
//   w(t) = w0 * u^(1 - 2i sigma),  z(t) = z0 + K * (1 - u^(2 (1 - i sigma))),
//   K = (w0 / v0) * S / (1 - i sigma),  S = v0^2 / (2a),
// so the rest point is z0 + K.
inline StoneMotion start_motion(double t0, double x, double y, double vx, double vy, double sigma) {
    StoneMotion m{};
    m.t0 = t0;
    m.x0 = x;
    m.y0 = y;
    m.sigma = sigma;
    const double v0 = std::sqrt(vx * vx + vy * vy);
    if (!(v0 > 0)) return m;
    m.wx = vx;
    m.wy = vy;
    m.v0 = v0;
    m.stop = t0 + v0 * STOP_TIME_PER_SPEED;
    const double s_over_v = v0 * PATH_PER_SQUARED_SPEED; // S / v0
    // (wx + i wy) * s_over_v / (1 - i sigma) = (wx + i wy)(1 + i sigma) * s_over_v / (1 + sigma^2)
    const double f = s_over_v * curl_shrink(sigma);
    m.kx = (vx - vy * sigma) * f;
    m.ky = (vy + vx * sigma) * f;
    m.accel = accel_for(sigma);
    m.rate = DECELERATION / v0;
    return m;
}

// Whether a caller knows a stone's path to be straight (sigma 0) or curled,
// so that the test of sigma is made once for a whole search.
enum class Path { any, straight, curled };

// As motion_at below for a stone still moving at t, which the searches have
// tested already.
template <Path P = Path::any> inline StoneState moving_state_at(const StoneMotion& m, double t) {
    if (t <= m.t0) return {m.x0, m.y0, m.wx, m.wy};
    // Written in the elapsed share s = 1 - u so that nothing cancels early in
    // the stretch, however fast the stone: 1 - u^2 comes out whole, and
    // 1 - cos to within the rounding of 1, which is all the sums below keep.
    const double s = (t - m.t0) * m.rate;
    const double u = 1.0 - s;
    if (P == Path::straight || (P == Path::any && m.sigma == 0.0)) {
        // A straight stone: the form below without its rotation, whose terms
        // in the rotation's sine are zeros that add nothing to any sum.
        const double q = s * (2.0 - s);
        return {m.x0 + m.kx * q, m.y0 + m.ky * q, u * m.wx, u * m.wy};
    }
    // u^(-2i sigma), a pure rotation by px + i py: from tables for the
    // shots' own curl, else from the angle.
    const Turn turn = m.sigma == CURLED_SIGMA    ? curled_turn(false, u)
                      : m.sigma == -CURLED_SIGMA ? curled_turn(true, u)
                                                 : turn_by(-2.0 * m.sigma * ln_share(u));
    const double px = turn.cos, py = turn.sin, one_minus_px = turn.one_minus_cos;
    const double u2 = u * u;
    const double qx = s * (2.0 - s) + u2 * one_minus_px; // 1 - u^2 * rotation
    const double qy = -u2 * py;
    return {m.x0 + m.kx * qx - m.ky * qy, m.y0 + m.kx * qy + m.ky * qx, u * (m.wx * px - m.wy * py),
            u * (m.wx * py + m.wy * px)};
}

// The speed of a stone still moving at t: it falls at DECELERATION whether
// the path curls or not, so it needs neither the state nor a square root.
inline double moving_speed_at(const StoneMotion& m, double t) {
    if (t <= m.t0) return m.v0;
    return m.v0 * (1.0 - (t - m.t0) * m.rate);
}

// Position and velocity at absolute time t >= m.t0 (at rest after m.stop).
inline StoneState motion_at(const StoneMotion& m, double t) {
    if (!moving_at(m, t)) return {m.x0 + m.kx, m.y0 + m.ky, 0.0, 0.0};
    return moving_state_at(m, t);
}

} // namespace physics
