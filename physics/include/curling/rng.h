// The simulator's random generator: small, fast, and the same sequence on
// every platform, so a seeded game replays shot for shot anywhere.
#pragma once

#include <cstdint>

namespace physics {

struct Rng {
    uint64_t s[4];
};

// One step of the splitmix64 sequence from `x`: a strong 64-bit mixer, used
// to seed the generator and to derive independent seeds from one seed.
constexpr uint64_t mix_seed(uint64_t x) {
    uint64_t z = x + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Seeds the generator from one number (the same number, the same sequence).
void seed_rng(Rng& rng, uint64_t seed);
// The next 64 random bits.
uint64_t next_u64(Rng& rng);
// A standard normal draw.
double normal(Rng& rng);

} // namespace physics
