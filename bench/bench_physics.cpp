// Speed of the simulator: shots per second for a draw and for a take-out,
// shot making, a whole take-out decision as the player makes it, and the
// same take-out stepped by a general 2D engine side by side.
#include <benchmark/benchmark.h>

#include "bench_physics_box2d.h"
#include "bench_physics_scenes.h"
#include "curling/physics.h"
#include "curling/sheet.h"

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
