// The response of two equal, frictionless stones that meet: an instantaneous
// exchange of momentum along the line of centres.
#pragma once

#include <algorithm>
#include <cmath>

#include "curling/sheet.h"
#include "motion_law.h"

namespace physics {

// Applies the collision of a and b (touching) to their velocities when they
// close along the line of centres; returns false, changing nothing, otherwise.
// Defined here so that the event loop inlines it.
inline bool collide(StoneState& a, StoneState& b) {
    const double nx0 = b.x - a.x, ny0 = b.y - a.y;
    const double len2 = nx0 * nx0 + ny0 * ny0;
    if (!(len2 > 0)) return false;
    // 1 / len: stones that touch lie 2R apart to within a nanometre, and
    // from 1 / 2R, which is then within 5e-9 of it, one Newton step leaves
    // an error of 1.5 times the square of that, below the rounding; no square
    // root and division for the event's chain to wait for.
    constexpr double GUESS = 1.0 / (2.0 * STONE_RADIUS);
    const double share = len2 * (GUESS * GUESS); // (len / 2R)^2
    const double inv_len =
        std::fabs(share - 1.0) < 1e-8 ? GUESS * (1.5 - 0.5 * share) : 1.0 / std::sqrt(len2);
    const double nx = nx0 * inv_len, ny = ny0 * inv_len;
    const double closing = (a.vx - b.vx) * nx + (a.vy - b.vy) * ny;
    if (!(closing > 0)) return false;
    // The impulse that turns the closing speed into the parting speed.
    const double parting = std::max(RESTITUTION * closing, MIN_PARTING_SPEED);
    const double j = (closing + parting) / 2.0;
    a.vx -= j * nx;
    a.vy -= j * ny;
    b.vx += j * nx;
    b.vy += j * ny;
    return true;
}

} // namespace physics
