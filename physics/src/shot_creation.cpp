/*
 * Aims from a target point and spin: the offset from the release point goes to the closed-form
 * solvers in double precision, and one shared writer narrows the velocity to floats. A result of 0
 * means the output was left untouched.
 */
#include <cmath>

#include "curling/physics.h"
#include "curling/sheet.h"
#include "motion_law.h"
#include "shot_aim.h"

namespace physics {

namespace {

// Writes the whole record, padding included, and refuses a shot that does not fit a float.
int write_shot(Velocity v, uint8_t spin, ShotVector* out) {
    const float x = static_cast<float>(v.x), y = static_cast<float>(v.y);
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    *out = ShotVector{x, y, spin, {0, 0, 0}};
    return 1;
}

double sigma_of(uint8_t spin) {
    return sigma_for_curl(curl_sign(spin));
}

} // namespace

int create_shot(ShotTarget target, ShotVector* out) {
    if (!out || !std::isfinite(target.x) || !std::isfinite(target.y)) return 0;
    return write_shot(
        draw_velocity(target.x - RELEASE_X, target.y - RELEASE_Y, sigma_of(target.spin)),
        target.spin, out);
}

int create_hit_shot(ShotTarget target, float power, ShotVector* out) {
    if (!out || !std::isfinite(target.x) || !std::isfinite(target.y)) return 0;
    if (std::isnan(power)) return 0;
    // Zero or negative power means a draw that rests on the target. NaN would land here too, hence
    // its own test above; infinite power yields a non-finite velocity, which write_shot refuses.
    if (!(power > 0)) return create_shot(target, out);
    const double sigma = sigma_of(target.spin);
    const Velocity v = hit_velocity(target.x - RELEASE_X, target.y - RELEASE_Y, sigma,
                                    speed_for_power(power, sigma));
    return write_shot(v, target.spin, out);
}

} // namespace physics
