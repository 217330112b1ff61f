// The exported entry points: a thin layer over the C++ interface with one
// process-wide generator, seeded when the library is loaded.
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>

#include "curling/physics.h"
#include "curling/seed_from_text.h"

namespace {

std::mutex rng_mutex;
physics::Rng process_rng;

// Mixes every entropy source at hand: some platforms' random_device is weak,
// so the clock and an address (randomised by the loader) are folded in too.
uint64_t entropy_seed() {
    uint64_t seed = 0;
    try {
        std::random_device device;
        seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
    }
    seed ^=
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    seed ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&seed)) * 0x9E3779B97F4A7C15ULL;
    return seed;
}

// Seeds the generator at load time: from CURLING_SIM_SEED when it holds a
// decimal integer, else from the operating system's entropy.
struct SeedAtLoad {
    SeedAtLoad() {
        uint64_t seed = 0;
        if (!physics::parse_seed(std::getenv("CURLING_SIM_SEED"), seed)) seed = entropy_seed();
        physics::seed_rng(process_rng, seed);
    }
} seed_at_load;

} // namespace

extern "C" {

CURLING_API int CURLING_CALL Simulation(GameState* state, ShotVector shot, float spread,
                                        SimFrame* trace, int trace_capacity) {
    std::lock_guard<std::mutex> lock(rng_mutex);
    return physics::simulate(state, shot, spread, process_rng, trace, trace_capacity);
}

CURLING_API int CURLING_CALL CreateShot(ShotTarget target, ShotVector* out) {
    return physics::create_shot(target, out);
}

CURLING_API int CURLING_CALL CreateHitShot(ShotTarget target, float power, ShotVector* out) {
    return physics::create_hit_shot(target, power, out);
}

CURLING_API int CURLING_CALL GetScore(const GameState* state) {
    return physics::get_score(state);
}

CURLING_API void CURLING_CALL SetSimulationSeed(unsigned long long seed) {
    std::lock_guard<std::mutex> lock(rng_mutex);
    physics::seed_rng(process_rng, seed);
}
}
