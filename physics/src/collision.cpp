/*
 * Exchanges momentum between two stones along the line of centres, leaving the sideways velocities
 * and the positions alone.
 */
#include "collision.h"

#include <algorithm>
#include <cmath>

namespace physics {

bool collide(StoneState& a, StoneState& b) {
    const double nx0 = b.x - a.x, ny0 = b.y - a.y;
    const double len = std::sqrt(nx0 * nx0 + ny0 * ny0);
    // Written negated so that NaN is refused along with coincident centres.
    if (!(len > 0)) return false;
    const double nx = nx0 / len, ny = ny0 / len;
    const double closing = (a.vx - b.vx) * nx + (a.vy - b.vy) * ny;
    if (!(closing > 0)) return false;
    // The impulse that turns the closing speed into the parting speed.
    const double parting = std::max(RESTITUTION * closing, MIN_PARTING_SPEED);
    // Each stone takes j, shifting the relative speed by 2j: closing 1.0, parting 0.5 gives j =
    // 0.75.
    const double j = (closing + parting) / 2.0;
    a.vx -= j * nx;
    a.vy -= j * ny;
    b.vx += j * nx;
    b.vy += j * ny;
    return true;
}

} // namespace physics
