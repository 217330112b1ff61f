// Speed of the simulator: shots per second for a draw and for a take-out,
// the cost against the number of stones in the house, hard hits into packed
// stones with the spread of their costs, shot making, a whole take-out
// decision as the player makes it, and the same take-out stepped by a
// general 2D engine side by side (when the build found it).
#include <benchmark/benchmark.h>

#ifdef CURLING_BENCH_BOX2D
#include "bench_physics_box2d.h"
#endif
#include "bench_physics_scenes.h"
#include "curling/physics.h"
#include "curling/sheet.h"
#include "shot_cost_spread.h"

using namespace bench_scenes;

namespace {

void BM_DrawEmptySheet(benchmark::State& state) {
    const float spread = state.range(0) ? SPREAD : 0.0f;
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    ShotVector shot{};
    physics::create_shot(tee_target(0), &shot);
    for (auto _ : state) {
        GameState s{};
        physics::simulate(&s, shot, spread, rng, nullptr, 0);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawEmptySheet)->ArgName("error")->Arg(0)->Arg(1);

void BM_TakeoutHouseOfEight(benchmark::State& state) {
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    ShotVector shot{};
    physics::create_hit_shot(tee_target(uint8_t(state.range(0))), TAKEOUT_POWER, &shot);
    const GameState start = house_of_eight();
    for (auto _ : state) {
        GameState s = start;
        physics::simulate(&s, shot, SPREAD, rng, nullptr, 0);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TakeoutHouseOfEight)->ArgName("spin")->Arg(0)->Arg(1);

// The take-out of the tee stone from a house of 1 to 15 stones.
void BM_TakeoutHouseOf(benchmark::State& state) {
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    ShotVector shot{};
    physics::create_hit_shot(tee_target(0), TAKEOUT_POWER, &shot);
    const GameState start = house_of(int(state.range(0)));
    for (auto _ : state) {
        GameState s = start;
        physics::simulate(&s, shot, SPREAD, rng, nullptr, 0);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TakeoutHouseOf)->ArgName("stones")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15);

// Shots timed one by one, for the spread of their costs: of 20,000 shots,
// each timed as the least of three passes (cost_spread says why), the
// median, the 99th percentile and the slowest in microseconds as counters,
// and the 99th percentile of a single pass. Scenes: 0 the take-out in a
// house of eight, 1 a hard hit into fifteen touching stones, 2 the same
// stones a millimetre apart, 3 fifteen stones given on one point.
void BM_ShotCostSpread(benchmark::State& state) {
    const int scene = int(state.range(0));
    ShotVector shot{};
    GameState start;
    if (scene == 0) {
        start = house_of_eight();
        physics::create_hit_shot(tee_target(0), TAKEOUT_POWER, &shot);
    } else {
        start = scene == 1   ? packed_fifteen(0.0)
                : scene == 2 ? packed_fifteen(1e-3)
                             : fifteen_on_one_point();
        physics::create_hit_shot(PACK_POINT, TAKEOUT_POWER, &shot);
    }
    for (auto _ : state) {
        const CostSpread c = cost_spread(start, shot, SPREAD, 20000, 3);
        state.counters["p50_us"] = c.median_us;
        state.counters["p99_us"] = c.p99_us;
        state.counters["max_us"] = c.max_us;
        state.counters["p99_once_us"] = c.once_p99_us;
    }
}
BENCHMARK(BM_ShotCostSpread)
    ->ArgName("scene")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

#ifdef CURLING_BENCH_BOX2D
void BM_TakeoutBox2D(benchmark::State& state) {
    const double dt = 1.0 / double(state.range(0));
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    ShotVector shot{};
    physics::create_hit_shot(tee_target(0), TAKEOUT_POWER, &shot);
    const GameState start = house_of_eight();
    for (auto _ : state) {
        GameState s = start;
        box2d_takeout(&s, shot, SPREAD, rng, dt);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TakeoutBox2D)->ArgName("steps_per_s")->Arg(60)->Arg(1000);
#endif

void BM_CreateShot(benchmark::State& state) {
    ShotVector shot{};
    float x = 2.0f;
    for (auto _ : state) {
        x = x > 3.0f ? 2.0f : x + 0.001f;
        physics::create_shot(ShotTarget{x, 5.0f, 1, {0, 0, 0}}, &shot);
        benchmark::DoNotOptimize(shot);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateShot);

void BM_CreateHitShot(benchmark::State& state) {
    ShotVector shot{};
    float x = 2.0f;
    for (auto _ : state) {
        x = x > 3.0f ? 2.0f : x + 0.001f;
        physics::create_hit_shot(ShotTarget{x, 5.0f, 1, {0, 0, 0}}, TAKEOUT_POWER, &shot);
        benchmark::DoNotOptimize(shot);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateHitShot);

// What a take-out decision of the player costs in the library: two hits and
// 100 noisy trials of each on fresh copies of the state.
void BM_TakeoutDecision(benchmark::State& state) {
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    const GameState start = house_of_eight();
    for (auto _ : state) {
        ShotVector vec[2];
        int count[2] = {0, 0};
        for (uint8_t spin = 0; spin < 2; ++spin)
            physics::create_hit_shot(tee_target(spin), TAKEOUT_POWER, &vec[spin]);
        GameState scratch;
        for (int trial = 0; trial < 100; ++trial)
            for (int i = 0; i < 2; ++i) {
                scratch = start;
                physics::simulate(&scratch, vec[i], SPREAD, rng, nullptr, -1);
                count[i] += !physics::in_house(scratch.stones[0].x, scratch.stones[0].y);
            }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_TakeoutDecision)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
