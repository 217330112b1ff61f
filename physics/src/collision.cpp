#include "collision.h"

#include <cmath>

namespace physics {

bool collide(StoneState& a, StoneState& b) {
    const double nx0 = b.x - a.x, ny0 = b.y - a.y;
    const double len = std::sqrt(nx0 * nx0 + ny0 * ny0);
    if (!(len > 0)) return false;
    const double nx = nx0 / len, ny = ny0 / len;
    const double closing = (a.vx - b.vx) * nx + (a.vy - b.vy) * ny;
    if (!(closing > 0)) return false;
    const double j = (1.0 + RESTITUTION) / 2.0 * closing;
    a.vx -= j * nx;
    a.vy -= j * ny;
    b.vx += j * nx;
    b.vy += j * ny;
    return true;
}

} // namespace physics
