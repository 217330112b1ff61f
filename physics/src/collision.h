// The response of two equal, frictionless stones that meet: an instantaneous
// exchange of momentum along the line of centres.
#pragma once

#include "motion_law.h"

namespace physics {

// Applies the collision of a and b (touching) to their velocities when they
// close along the line of centres; returns false, changing nothing, otherwise.
bool collide(StoneState& a, StoneState& b);

} // namespace physics
