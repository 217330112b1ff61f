// Release velocities that send a stone to a chosen point, from the closed
// form of the motion law.
#pragma once

#include "motion_law.h"

namespace physics {

struct Velocity {
    double x, y;
};

// The release velocity whose unobstructed rest point lies (dx, dy) from the
// release point, for a stone with half signed curl ratio `sigma`.
Velocity draw_velocity(double dx, double dy, double sigma);
// The release velocity whose path passes (dx, dy) from the release point at
// speed `pass_speed` (> 0).
Velocity hit_velocity(double dx, double dy, double sigma, double pass_speed);
// The motion of a stone sent from (x, y) at (vx, vy) whose unobstructed rest
// point is then moved by (ex, ey): the draw to the moved point.
StoneMotion moved_draw(double x, double y, double vx, double vy, double sigma, double ex,
                       double ey);
// The speed at which a stone still travels `power` metres, straight line, to its rest point.
double speed_for_power(double power, double sigma);

} // namespace physics
