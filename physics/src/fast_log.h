// The natural logarithm of a share u in (0, 1], for the random error's
// normal draws and a curled stone's turn: to within a few 1e-16 in absolute
// terms (all that shows in a turn's angle, 2 sigma ln u), by a short chain of
// table look-up and polynomial. Its table of mantissa intervals also serves
// the tabled turns of curl_turn.h.
#pragma once

#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>

namespace physics {

namespace fast_log_detail {

inline constexpr int TABLE_BITS = 7;
inline constexpr int TABLE_SIZE = 1 << TABLE_BITS;

// ln c for c in [1, 2), by the series 2 atanh(z) with z = (c - 1) / (c + 1) <= 1/3,
// summed from its smallest terms; computed by the compiler, so that every
// platform has the same table.
constexpr double ln_of(double c) {
    const double z = (c - 1.0) / (c + 1.0), z2 = z * z;
    double sum = 0.0;
    for (int k = 45; k >= 1; k -= 2) {
        double power = z;
        for (int i = 1; i < k; i += 2)
            power *= z2;
        sum += power / k;
    }
    return 2.0 * sum;
}

// For each interval of the mantissa: its centre's reciprocal and the
// logarithm of that reciprocal's inverse, so that ln m = ln_c + ln(m * inv_c)
// whatever the rounding of inv_c.
struct Entry {
    double inv_c, ln_c;
};

constexpr std::array<Entry, TABLE_SIZE> make_table() {
    std::array<Entry, TABLE_SIZE> table{};
    for (int i = 0; i < TABLE_SIZE; ++i) {
        const double c = 1.0 + (i + 0.5) / TABLE_SIZE;
        const double inv_c = 1.0 / c;
        // ln(1 / inv_c) = -ln(inv_c) = ln(2) - ln(2 inv_c), with 2 inv_c in [1, 2).
        table[i] = {inv_c, ln_of(2.0) - ln_of(2.0 * inv_c)};
    }
    return table;
}

inline constexpr std::array<Entry, TABLE_SIZE> TABLE = make_table();
// ln 2 in two parts, the first with its last ten bits clear, so that its
// product with any exponent is exact.
inline constexpr double LN2 = ln_of(2.0);
inline constexpr double LN2_HI =
    std::bit_cast<double>(std::bit_cast<std::uint64_t>(LN2) & ~0x3FFULL);
inline constexpr double LN2_LO = LN2 - LN2_HI;

} // namespace fast_log_detail

// ln u for u in (0, 1]; a u below the least normal double (a stone at its
// stop) counts as that least normal, whose logarithm is finite.
inline double ln_share(double u) {
    using namespace fast_log_detail;
    if (!(u >= DBL_MIN)) u = DBL_MIN;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(u);
    const int exponent = static_cast<int>(bits >> 52) - 1023;
    const Entry& e = TABLE[(bits >> (52 - TABLE_BITS)) & (TABLE_SIZE - 1)];
    // The mantissa m in [1, 2), and r = m / c - 1 within 1/256 of 0.
    const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    const double r = m * e.inv_c - 1.0;
    // ln(1 + r) to r^6; the first term left out is below 2e-18.
    const double r2 = r * r;
    const double series =
        r + r2 * ((-1.0 / 2 + r * (1.0 / 3)) + r2 * ((-1.0 / 4 + r * (1.0 / 5)) + r2 * (-1.0 / 6)));
    return (exponent * LN2_HI + e.ln_c) + (exponent * LN2_LO + series);
}

} // namespace physics
