// curling-bench: prints the simulator's determinism signature and a few
// speed figures. The signature is the same on every platform and build; a
// change in it means the physics changed.
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "bench_physics_scenes.h"
#include "curling/signature.h"
#include "curling/physics.h"

using namespace bench_scenes;

namespace {

// Runs `shots` shots from `start` and returns shots per second.
double shots_per_second(const GameState& start, ShotVector shot, float spread, int shots) {
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    const auto t0 = std::chrono::steady_clock::now();
    float sink = 0;
    for (int i = 0; i < shots; ++i) {
        GameState s = start;
        physics::simulate(&s, shot, spread, rng, nullptr, 0);
        sink += s.stones[start.shot_index].x;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (sink == 12345.678f) std::puts(""); // keeps the loop from being optimised away
    return shots / seconds;
}

} // namespace

int main() {
    ShotVector draw{}, hit{};
    physics::create_shot(tee_target(0), &draw);
    physics::create_hit_shot(tee_target(0), TAKEOUT_POWER, &hit);
    const GameState empty{};
    std::printf("draws per second (empty sheet, error %.3f):     %.0f\n", SPREAD,
                shots_per_second(empty, draw, SPREAD, 2000000));
    std::printf("take-outs per second (house of eight, error %.3f): %.0f\n", SPREAD,
                shots_per_second(house_of_eight(), hit, SPREAD, 200000));
    std::printf("signature shots: %d\n", physics::signature_shot_count());
    std::printf("signature: %016" PRIX64 "\n", physics::determinism_signature());
    return 0;
}
