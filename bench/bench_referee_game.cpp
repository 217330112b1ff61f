// Self-play games of the built player, as `curling-match` plays them: how many
// ten-end games a second the referee gets through when it and both players
// share one core. The game's score is checked against the first game's, so a
// faster referee that plays other games shows.
#include "referee/game/play_game.h"

#include <benchmark/benchmark.h>

#include <sched.h>

namespace {

// Pins this process, and so the players it starts, to the core it runs on.
bool pin_to_one_core() {
    int cpu = sched_getcpu();
    if (cpu < 0) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

void BM_SelfPlayGame(benchmark::State& state) {
    if (!pin_to_one_core()) {
        state.SkipWithError("cannot pin to one core");
        return;
    }
    referee::GameSetup setup;
    setup.words = {{{PLAYER_EXE}, {PLAYER_EXE}}};
    setup.names = {PLAYER_EXE, PLAYER_EXE};
    const uint64_t seed = 1;
    referee::GameRecord first = referee::play_game(setup, seed);
    if (first.ended_by != referee::EndedBy::score) {
        state.SkipWithError("the self-play game did not end by the score");
        return;
    }
    for (auto _ : state) {
        referee::GameRecord r = referee::play_game(setup, seed);
        if (r.total != first.total || r.ended_by != first.ended_by) {
            state.SkipWithError("the same seed gave another game");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["score_A"] = first.total[0];
    state.counters["score_B"] = first.total[1];
}
BENCHMARK(BM_SelfPlayGame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
