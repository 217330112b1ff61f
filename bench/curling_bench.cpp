// curling-bench: prints the simulator's determinism signature, a few speed
// figures, and the spread of the cost of hard hits into packed stones. The
// signature is the same on every platform and build; a change in it means
// the physics changed. The scenes' p99 is also given as a multiple of the
// take-out's median, both timed in the same run.
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "bench_physics_scenes.h"
#include "curling/physics.h"
#include "curling/signature.h"
#include "shot_cost_spread.h"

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
    ShotVector draw{}, hit{}, pack_hit{};
    physics::create_shot(tee_target(0), &draw);
    physics::create_hit_shot(tee_target(0), TAKEOUT_POWER, &hit);
    physics::create_hit_shot(PACK_POINT, TAKEOUT_POWER, &pack_hit);
    const GameState empty{};
    std::printf("draws per second (empty sheet, error %.3f):     %.0f\n", SPREAD,
                shots_per_second(empty, draw, SPREAD, 2000000));
    std::printf("take-outs per second (house of eight, error %.3f): %.0f\n", SPREAD,
                shots_per_second(house_of_eight(), hit, SPREAD, 200000));
    struct Scene {
        const char* name;
        GameState start;
        ShotVector shot;
    };
    const Scene scenes[] = {
        {"take-out, house of eight", house_of_eight(), hit},
        {"hard hit, 15 touching", packed_fifteen(0.0), pack_hit},
        {"hard hit, 15 1 mm apart", packed_fifteen(1e-3), pack_hit},
        {"hard hit, 15 on one point", fifteen_on_one_point(), pack_hit},
    };
    // Each shot's time is the least of three passes over the same shots
    // (cost_spread); `once` is a single pass's 99th percentile, noise and
    // all. The last column sets each scene's p99 against the take-out's
    // median timed in the same run, the measure the packs' cost is held to.
    std::printf("%-26s %8s %8s %8s %8s %7s %6s %9s  (us, 20000 shots)\n", "", "median", "p99",
                "max", "once", "events", "guard", "p99/take");
    double takeout_median = 0;
    for (const Scene& scene : scenes) {
        const CostSpread s = cost_spread(scene.start, scene.shot, SPREAD, 20000, 3);
        if (takeout_median == 0) takeout_median = s.median_us;
        std::printf("%-26s %8.1f %8.1f %8.1f %8.1f %7d %6d %9.1f\n", scene.name, s.median_us,
                    s.p99_us, s.max_us, s.once_p99_us, s.most_events, s.guarded,
                    s.p99_us / takeout_median);
    }
    std::printf("signature shots: %d\n", physics::signature_shot_count());
    std::printf("signature: %016" PRIX64 "\n", physics::determinism_signature());
    return 0;
}
