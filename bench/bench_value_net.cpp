// The value network's cost against the simulator's: one evaluation, one
// simulated shot, and one play-out of the rest of the end (what a play-out
// estimate spends per sample), on the same positions of 2 to 14 stones.
#include "eval/value_net.h"
#include "search/play_out.h"
#include "sim/simulator_api.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const SimulatorApi& api() {
    static SimulatorApi a = [] {
        SimulatorApi loaded;
        if (!load_simulator(loaded)) {
            std::fprintf(stderr, "failed to load CurlingSimulator.dll\n");
            std::exit(1);
        }
        return loaded;
    }();
    return a;
}

// The play-out policy's first `stones` shots from an empty end, delivered
// without error: the same position on every run.
GameState position(int64_t stones) {
    GameState s{};
    SearchRng rng{12345};
    uint64_t sims = 0;
    while (s.shot_index < stones)
        play_shot(api(), s, rollout_shot(api(), s, rng), 0.0f, sims);
    return s;
}

void BM_ValueNetEvaluate(benchmark::State& st) {
    const GameState s = position(st.range(0));
    for (auto _ : st) {
        EndScoreDistribution d = value_net_evaluate(s);
        benchmark::DoNotOptimize(d);
    }
    st.SetItemsProcessed(st.iterations());
}

void BM_SimulatedShot(benchmark::State& st) {
    const GameState s = position(st.range(0));
    SearchRng rng{7};
    uint64_t sims = 0;
    for (auto _ : st) {
        GameState t;
        std::memcpy(&t, &s, sizeof t);
        play_shot(api(), t, rollout_shot(api(), t, rng), DEFAULT_SPREAD, sims);
        benchmark::DoNotOptimize(t);
    }
    st.SetItemsProcessed(st.iterations());
}

void BM_PlayOut(benchmark::State& st) {
    const GameState s = position(st.range(0));
    SearchRng rng{7};
    uint64_t sims = 0;
    for (auto _ : st) {
        GameState t;
        std::memcpy(&t, &s, sizeof t);
        play_out_end(api(), t, DEFAULT_SPREAD, rng, sims);
        benchmark::DoNotOptimize(t);
    }
    st.SetItemsProcessed(st.iterations());
}

BENCHMARK(BM_ValueNetEvaluate)->ArgName("stones")->Arg(2)->Arg(6)->Arg(10)->Arg(14);
BENCHMARK(BM_SimulatedShot)->ArgName("stones")->Arg(2)->Arg(6)->Arg(10)->Arg(14);
BENCHMARK(BM_PlayOut)->ArgName("stones")->Arg(2)->Arg(6)->Arg(10)->Arg(14);

} // namespace
