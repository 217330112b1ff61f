#include "shot_aim.h"

#include <cmath>

#include "motion_law.h"

namespace physics {

// The rest point lies S / sqrt(1 + sigma^2) away, turned by atan(sigma) from
// the release direction; turning back by atan(sigma) is a multiplication by
// (1 - i sigma) / sqrt(1 + sigma^2), so no angle is ever computed.
Velocity draw_velocity(double dx, double dy, double sigma) {
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (!(dist > 0)) return {0.0, 0.0};
    const double root = curl_root(sigma, 1);
    const double v0 = std::sqrt(2.0 * DECELERATION * dist * root);
    const double f = v0 / (dist * root);
    return {(dx + dy * sigma) * f, (dy - dx * sigma) * f};
}

// The planned rest offset is K = w0 |w0| / (2a (1 - i sigma)), as start_motion
// has it. The draw to the moved offset D needs |D| and the speed only: its
// rest offset is D itself, so the motion is written here rather than started
// again from the velocity, which would take a third square root.
StoneMotion moved_draw(double x, double y, double vx, double vy, double sigma, double ex,
                       double ey) {
    const double speed = std::sqrt(vx * vx + vy * vy);
    const double k = speed * PATH_PER_SQUARED_SPEED * curl_shrink(sigma);
    const double dx = (vx - vy * sigma) * k + ex, dy = (vy + vx * sigma) * k + ey;
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (!(dist > 0)) return rest_motion(0.0, x, y, sigma);
    const double root = curl_root(sigma, 1);
    const double v0 = std::sqrt(2.0 * DECELERATION * dist * root);
    const double f = v0 / (dist * root);
    StoneMotion m;
    m.t0 = 0.0;
    m.x0 = x;
    m.y0 = y;
    m.wx = (dx + dy * sigma) * f;
    m.wy = (dy - dx * sigma) * f;
    m.v0 = v0;
    m.stop = v0 * STOP_TIME_PER_SPEED;
    m.sigma = sigma;
    m.kx = dx;
    m.ky = dy;
    m.accel = accel_for(sigma);
    m.rate = DECELERATION / v0;
    return m;
}

double speed_for_power(double power, double sigma) {
    return std::sqrt(2.0 * DECELERATION * power * curl_root(sigma, 1));
}

// With X = v0^2 and H = pass_speed^2 the target lies |Q| / (2a sqrt(1 + sigma^2))
// away, Q = X - H exp(-i sigma ln(H / X)). |Q| grows with X at a rate within
// sigma of 1, so the fixed-point iteration X += D - |Q(X)| contracts fast.
Velocity hit_velocity(double dx, double dy, double sigma, double pass_speed) {
    const double dist = std::sqrt(dx * dx + dy * dy);
    const double root = curl_root(sigma, 1);
    const double h = pass_speed * pass_speed;
    const double d = 2.0 * DECELERATION * root * dist;
    if (!(h > 0)) return draw_velocity(dx, dy, sigma);
    double x = h + d, qx = 0.0, qy = 0.0;
    auto eval_q = [&] {
        const double angle = -sigma * std::log(h / x);
        qx = x - h * std::cos(angle);
        qy = -h * std::sin(angle);
    };
    for (int i = 0; i < 100; ++i) {
        eval_q();
        const double next = x + (d - std::sqrt(qx * qx + qy * qy));
        const bool done = std::fabs(next - x) <= 1e-15 * x;
        x = next;
        if (done) break;
    }
    eval_q();
    const double v0 = std::sqrt(x);
    if (!(dist > 0)) return {0.0, -v0}; // aimed at the release point: straight down the sheet
    const double qlen = std::sqrt(qx * qx + qy * qy);
    // w0 = v0 * (delta / |delta|) * (conj(Q) / |Q|) * (1 - i sigma) / sqrt(1 + sigma^2)
    double ux = dx / dist, uy = dy / dist;
    if (qlen > 0) {
        const double cx = qx / qlen, cy = -qy / qlen;
        const double rx = ux * cx - uy * cy, ry = ux * cy + uy * cx;
        ux = rx;
        uy = ry;
    }
    const double f = v0 / root;
    return {(ux + uy * sigma) * f, (uy - ux * sigma) * f};
}

} // namespace physics
