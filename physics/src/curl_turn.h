// A curled stone's turn at each evaluation of its path: the rotation
// u^(-2i sigma) by the angle -2 sigma ln u, for u its share of the stretch's
// time left. The searches chain such evaluations, so the rotation is built
// for the shots' own curl from tables (computed by the compiler, the same on
// every platform) and short series, with no library call on the chain.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "fast_log.h"

namespace physics {

// A rotation by an angle: its cosine and sine, and 1 - cos, to within the
// rounding of 1 at least (turn_by gives it whole, relative to itself).
struct Turn {
    double cos, sin, one_minus_cos;
};

// The rotation by `angle`. A curled stone turns by less than SMALL_TURN over
// nearly all of its path, where short series give the sine and 1 - cos to
// within an ulp at a fraction of the library's cost and latency (the
// searches chain such evaluations); larger angles take the library's.
inline Turn turn_by(double angle) {
    constexpr double SMALL_TURN = 0.8;
    if (!(std::fabs(angle) <= SMALL_TURN)) {
        const double c = std::cos(angle), sn = std::sin(angle);
        return {c, sn, c > 0 ? sn * sn / (1.0 + c) : 1.0 - c};
    }
    // Taylor series in z = angle^2, summed by pairs (Estrin) to keep the
    // chain short; the first terms left out are below 1e-19 at SMALL_TURN.
    const double z = angle * angle, z2 = z * z, z4 = z2 * z2;
    constexpr double S1 = -1.0 / 6, S2 = 1.0 / 120, S3 = -1.0 / 5040, S4 = 1.0 / 362880,
                     S5 = -1.0 / 39916800, S6 = 1.0 / 6227020800, S7 = -1.0 / 1307674368000,
                     S8 = 1.0 / 355687428096000;
    constexpr double C0 = 1.0 / 2, C1 = -1.0 / 24, C2 = 1.0 / 720, C3 = -1.0 / 40320,
                     C4 = 1.0 / 3628800, C5 = -1.0 / 479001600, C6 = 1.0 / 87178291200,
                     C7 = -1.0 / 20922789888000, C8 = 1.0 / 6402373705728000;
    const double sin_tail =
        (S1 * z + (S2 + S3 * z) * z2) + ((S4 + S5 * z) + (S6 + S7 * z) * z2 + S8 * z4) * z4;
    const double cos_part =
        (C0 + C1 * z + (C2 + C3 * z) * z2) + ((C4 + C5 * z) + (C6 + C7 * z) * z2 + C8 * z4) * z4;
    const double one_minus_cos = z * cos_part;
    return {1.0 - one_minus_cos, angle + angle * sin_tail, one_minus_cos};
}

// The curl the tables are built for: the shots' own, CURLED_SIGMA of the
// motion law (which checks that the two agree).
inline constexpr double TABLED_SIGMA = 0.04;

namespace curl_turn_detail {

// sin x and cos x for |x| <= 1 by their Taylor series, summed from the
// smallest term, for the tables.
constexpr double sin_of(double x) {
    double sum = 0.0;
    for (int k = 12; k >= 0; --k) {
        double term = x;
        for (int i = 1; i <= 2 * k; ++i)
            term *= x / (i + 1);
        sum += k % 2 ? -term : term;
    }
    return sum;
}
constexpr double cos_of(double x) {
    double sum = 0.0;
    for (int k = 12; k >= 0; --k) {
        double term = 1.0;
        for (int i = 1; i <= 2 * k; ++i)
            term *= x / i;
        sum += k % 2 ? -term : term;
    }
    return sum;
}

struct Rotation {
    double cos, sin;
};

inline Rotation times(Rotation a, Rotation b) {
    return {a.cos * b.cos - a.sin * b.sin, a.cos * b.sin + a.sin * b.cos};
}

// Shares down to 2^-LEAST_EXPONENT are tabled; the turns of their exponents
// stay below 1 rad for the shots' curl.
inline constexpr int LEAST_EXPONENT = 15;

// The turn for each power of two of u, 2^-k: the angle 2 sigma k ln 2.
constexpr std::array<Rotation, LEAST_EXPONENT + 1> exponent_turns(double sigma) {
    std::array<Rotation, LEAST_EXPONENT + 1> table{};
    for (int k = 0; k <= LEAST_EXPONENT; ++k) {
        const double angle = 2.0 * sigma * k * fast_log_detail::LN2;
        table[k] = {cos_of(angle), sin_of(angle)};
    }
    return table;
}
// The turn for each interval of u's mantissa, by its logarithm's table entry.
constexpr std::array<Rotation, fast_log_detail::TABLE_SIZE> mantissa_turns(double sigma) {
    std::array<Rotation, fast_log_detail::TABLE_SIZE> table{};
    for (int i = 0; i < fast_log_detail::TABLE_SIZE; ++i) {
        const double angle = -2.0 * sigma * fast_log_detail::TABLE[i].ln_c;
        table[i] = {cos_of(angle), sin_of(angle)};
    }
    return table;
}
inline constexpr auto EXPONENT_TURNS = exponent_turns(TABLED_SIGMA);
inline constexpr auto MANTISSA_TURNS = mantissa_turns(TABLED_SIGMA);

} // namespace curl_turn_detail

// The turn u^(-2i sigma) for sigma = TABLED_SIGMA, or its negative when
// `negative`, and u in (0, 1]: with u = 2^e m and m = c (1 + r), c the centre
// of m's interval, the product of the tabled turns of 2^e and c and the
// series of (1 + r)^(-2i sigma), |r| <= 1/256. Within a few
// 1e-16 of the rotation; 1 - cos is as exact in absolute terms, which is all
// that the path's closed form asks of it. Shares below the tables go to turn_by.
inline Turn curled_turn(bool negative, double u) {
    using namespace curl_turn_detail;
    using fast_log_detail::TABLE;
    using fast_log_detail::TABLE_BITS;
    using fast_log_detail::TABLE_SIZE;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(u);
    const int below = 1023 - static_cast<int>(bits >> 52); // -e for u = 2^e m, m in [1, 2)
    if (!(u > 0) || below > LEAST_EXPONENT) {
        const double sigma = negative ? -TABLED_SIGMA : TABLED_SIGMA;
        return turn_by(-2.0 * sigma * ln_share(u));
    }
    const int i = static_cast<int>((bits >> (52 - TABLE_BITS)) & (TABLE_SIZE - 1));
    const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    const double r = m * TABLE[i].inv_c - 1.0;
    // ln(1 + r) to r^6, as ln_share has it, and the turn by beta = -2 sigma ln(1 + r),
    // |beta| < 4e-4: its sine to beta^3 and cosine to beta^4 leave out less than 1e-19.
    const double r2 = r * r;
    const double ln_r =
        r + r2 * ((-1.0 / 2 + r * (1.0 / 3)) + r2 * ((-1.0 / 4 + r * (1.0 / 5)) + r2 * (-1.0 / 6)));
    const double beta = -2.0 * TABLED_SIGMA * ln_r, beta2 = beta * beta;
    const Rotation small = {1.0 - beta2 * (0.5 - beta2 * (1.0 / 24)),
                            beta - beta * beta2 * (1.0 / 6)};
    const Rotation turn = times(times(EXPONENT_TURNS[below], MANTISSA_TURNS[i]), small);
    const double sin = negative ? -turn.sin : turn.sin;
    return {turn.cos, sin, 1.0 - turn.cos};
}

} // namespace physics
