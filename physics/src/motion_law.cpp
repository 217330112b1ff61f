#include "motion_law.h"

#include <cmath>

namespace physics {

namespace {

const double CURLED_SIGMA = CURL_RATIO / 2.0;
const double CURLED_ROOT_1 = std::sqrt(1.0 + CURLED_SIGMA * CURLED_SIGMA);
const double CURLED_ROOT_4 = std::sqrt(1.0 + 4.0 * CURLED_SIGMA * CURLED_SIGMA);

} // namespace

double curl_root(double sigma, int k) {
    if (sigma == 0.0) return 1.0;
    if (sigma == CURLED_SIGMA || sigma == -CURLED_SIGMA)
        return k == 4 ? CURLED_ROOT_4 : CURLED_ROOT_1;
    return std::sqrt(1.0 + k * sigma * sigma);
}

} // namespace physics
