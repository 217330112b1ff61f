#include "motion_law.h"

#include <cmath>

namespace physics {

double sigma_for_curl(int curl) {
    return curl * CURL_RATIO / 2.0;
}

namespace {

const double CURLED_SIGMA = CURL_RATIO / 2.0;
const double CURLED_ROOT_1 = std::sqrt(1.0 + CURLED_SIGMA * CURLED_SIGMA);
const double CURLED_ROOT_4 = std::sqrt(1.0 + 4.0 * CURLED_SIGMA * CURLED_SIGMA);

} // namespace

double curl_root(double sigma, int k) {
    if (sigma == 0.0) return 1.0;
    if (sigma == CURLED_SIGMA || sigma == -CURLED_SIGMA) return k == 4 ? CURLED_ROOT_4 : CURLED_ROOT_1;
    return std::sqrt(1.0 + k * sigma * sigma);
}

// Precomputes the constants of the closed form: with u = 1 - (t - t0) / T,
//   w(t) = w0 * u^(1 - 2i sigma),  z(t) = z0 + K * (1 - u^(2 (1 - i sigma))),
//   K = (w0 / v0) * S / (1 - i sigma),  S = v0^2 / (2a),
// so the rest point is z0 + K.
StoneMotion start_motion(double t0, double x, double y, double vx, double vy, double sigma) {
    StoneMotion m{};
    m.t0 = t0;
    m.x0 = x;
    m.y0 = y;
    m.sigma = sigma;
    const double v0 = std::sqrt(vx * vx + vy * vy);
    if (!(v0 > 0)) return m;
    m.wx = vx;
    m.wy = vy;
    m.v0 = v0;
    m.stop = t0 + v0 / DECELERATION;
    const double s_over_v = v0 / (2.0 * DECELERATION); // S / v0
    // (wx + i wy) * s_over_v / (1 - i sigma) = (wx + i wy)(1 + i sigma) * s_over_v / (1 + sigma^2)
    const double f = s_over_v / (1.0 + sigma * sigma);
    m.kx = (vx - vy * sigma) * f;
    m.ky = (vy + vx * sigma) * f;
    m.accel = DECELERATION * curl_root(sigma, 4);
    return m;
}

StoneState motion_at(const StoneMotion& m, double t) {
    if (!moving_at(m, t)) return {m.x0 + m.kx, m.y0 + m.ky, 0.0, 0.0};
    if (t <= m.t0) return {m.x0, m.y0, m.wx, m.wy};
    // Written in the elapsed share s = 1 - u so that nothing cancels early in
    // the stretch, however fast the stone: 1 - u^2 and 1 - cos come out whole.
    const double s = (t - m.t0) * DECELERATION / m.v0;
    const double u = 1.0 - s;
    double px = 1.0, py = 0.0, one_minus_px = 0.0; // u^(-2i sigma), a pure rotation
    if (m.sigma != 0.0) {
        const double angle = -2.0 * m.sigma * std::log1p(-s);
        px = std::cos(angle);
        py = std::sin(angle);
        one_minus_px = px > 0 ? py * py / (1.0 + px) : 1.0 - px;
    }
    const double u2 = u * u;
    const double qx = s * (2.0 - s) + u2 * one_minus_px; // 1 - u^2 * rotation
    const double qy = -u2 * py;
    return {m.x0 + m.kx * qx - m.ky * qy, m.y0 + m.kx * qy + m.ky * qx, u * (m.wx * px - m.wy * py),
            u * (m.wx * py + m.wy * px)};
}

} // namespace physics
