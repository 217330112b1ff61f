/*
 * Computes the root that curl_root has no constant for.
 */
#include "motion_law.h"

#include <cmath>

namespace physics {

double curl_root_general(double sigma, int k) {
    // With k >= 0 the radicand is at least 1.
    return std::sqrt(1.0 + k * sigma * sigma);
}

} // namespace physics
