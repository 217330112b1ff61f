// The response of two equal, frictionless stones that meet: an instantaneous
// exchange of momentum along the line of centres.
#pragma once

#include <algorithm>
#include <cmath>

#include "motion_law.h"

namespace physics {

// Applies the collision of a and b (touching) to their velocities when they
// close along the line of centres; returns false, changing nothing, otherwise.
// Defined here so that the event loop inlines it.
inline bool collide(StoneState& a, StoneState& b) {
    const double nx0 = b.x - a.x, ny0 = b.y - a.y;
    const double len = std::sqrt(nx0 * nx0 + ny0 * ny0);
    if (!(len > 0)) return false;
    const double inv_len = 1.0 / len;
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
