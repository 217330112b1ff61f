// The generator is xoshiro256** seeded through splitmix64: integer arithmetic
// only, so its sequence is the same on every platform and compiler.
#include <cmath>

#include "curling/rng.h"
#include "fast_log.h"

namespace physics {

namespace {

uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// A uniform double in [0, 1) from the top 53 bits.
double uniform(Rng& rng) {
    return static_cast<double>(next_u64(rng) >> 11) * 0x1.0p-53;
}

} // namespace

void seed_rng(Rng& rng, uint64_t seed) {
    for (uint64_t& word : rng.s) {
        word = mix_seed(seed);
        seed += 0x9E3779B97F4A7C15ULL;
    }
}

uint64_t next_u64(Rng& rng) {
    uint64_t* s = rng.s;
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

// Marsaglia's polar method; the second value of each pair is dropped so the
// generator is the only state.
double normal(Rng& rng) {
    for (;;) {
        const double u = 2.0 * uniform(rng) - 1.0;
        const double v = 2.0 * uniform(rng) - 1.0;
        const double s = u * u + v * v;
        if (s > 0 && s < 1) return u * std::sqrt(-2.0 * ln_share(s) / s);
    }
}

} // namespace physics
