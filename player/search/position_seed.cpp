/*
 * Chains three fields through one running hash, so their order shapes the seed too.
 */
#include "search/position_seed.h"

#include <cstddef>

uint64_t position_seed(const GameState& state) {
    uint64_t h = 1469598103934665603ull;
    // Works on raw bytes: 0.0f and -0.0f compare equal but hash differently.
    auto mix = [&](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&state.shot_index, sizeof state.shot_index);
    mix(&state.current_end, sizeof state.current_end);
    mix(state.stones, sizeof state.stones);
    return h;
}
