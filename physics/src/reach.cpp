/*
 * Checks a lone stone's bounding box against the lines; false means only that it may cross.
 */
#include "reach.h"

namespace physics {

bool rests_alone(const StoneMotion& m) {
    Reach r;
    fill_reach(r, m);
    return reaches_no_line(r);
}

} // namespace physics
