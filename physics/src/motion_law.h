// The motion law of one stone: friction slows it at a constant rate and its
// turn pushes it sideways by a fixed share of that friction. Between two
// collisions a stone follows a closed-form path, so nothing is stepped.
#pragma once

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

// One stretch of free motion, from time t0 at (x0, y0) with velocity (wx, wy).
// A stone at rest has v0 == 0 and stays at (x0, y0).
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
};

// Where a stone is and how fast it moves at one instant.
struct StoneState {
    double x, y, vx, vy;
};

// Half the signed curl ratio for a curl sign of -1, 0 or +1.
double sigma_for_curl(int curl);
// sqrt(1 + k sigma^2), kept for the curl ratio of the shots (k = 1 and 4):
// every shot needs it, and it is the same for every shot.
double curl_root(double sigma, int k);
// Starts a stretch of free motion at time t0; a zero velocity gives a stone at rest.
StoneMotion start_motion(double t0, double x, double y, double vx, double vy, double sigma);
// Position and velocity at absolute time t >= m.t0 (at rest after m.stop).
StoneState motion_at(const StoneMotion& m, double t);
// True while the stone still moves at time t.
inline bool moving_at(const StoneMotion& m, double t) {
    return m.v0 > 0 && t < m.stop;
}
// Magnitude of the acceleration at time t; it never grows later, so it bounds the future.
inline double accel_at(const StoneMotion& m, double t) {
    return moving_at(m, t) ? m.accel : 0.0;
}

} // namespace physics
