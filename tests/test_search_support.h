// The real simulator library for the search's tests (these programs sit in
// the build's bin folder beside CurlingSimulator.dll, as the player does),
// their positions, and the checks of a chosen shot played under the error.
#pragma once

#include "model/end_rules.h"
#include "model/game_state.h"
#include "search/play_out.h"
#include "sim/shared_library.h"
#include "sim/simulator_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <tuple>

// The library, loaded once for the test program.
inline const SimulatorApi& real_simulator() {
    static SimulatorApi api;
    static const bool loaded = load_simulator(api);
    EXPECT_TRUE(loaded) << "CurlingSimulator.dll beside the test program";
    return api;
}

// Reseeds the library's generator, so a test sees the same errors each run.
inline void seed_simulator(unsigned long long seed) {
    using SeedFn = void (*)(unsigned long long);
    auto fn = reinterpret_cast<SeedFn>(find_symbol(real_simulator().handle, "SetSimulationSeed"));
    ASSERT_NE(fn, nullptr);
    fn(seed);
}

// A position at shot `shot` of end `end` of a ten-end game, the lead of the
// side to deliver `lead` (scored in end 0), with the listed stones.
inline GameState position(int32_t shot, int32_t end, int32_t lead,
                          std::initializer_list<std::tuple<int, float, float>> stones) {
    GameState s{};
    s.shot_index = shot;
    s.current_end = end;
    set_regular_ends(s, 10);
    set_has_hammer(s, (shot & 1) == 1);
    s.end_scores[0] = lead;
    for (auto [i, x, y] : stones)
        s.stones[i] = StonePos{x, y};
    return s;
}

// A busy position in mid-end, for the runs that must repeat exactly.
inline GameState busy_position() {
    return position(6, 3, -1,
                    {{0, 2.1f, 5.2f},
                     {1, 2.6f, 4.6f},
                     {2, 2.3f, 7.9f},
                     {3, 1.5f, 4.0f},
                     {4, 3.0f, 6.0f},
                     {5, 2.4f, 8.5f}});
}

// The delivery error of the referee's defaults, and the trials a chosen
// shot is played to check it.
inline constexpr float SPREAD = DEFAULT_SPREAD;
inline constexpr int TRIALS = 400;

// In how many of the trials `vec`, played under the error, ends the end
// with points for the side that played it that `counts` accepts.
template <typename Counts>
int times_ending(const GameState& state, const ShotVector& vec, Counts counts) {
    uint64_t sims = 0;
    int n = 0;
    for (int t = 0; t < TRIALS; ++t) {
        GameState s;
        std::memcpy(&s, &state, sizeof s);
        play_shot(real_simulator(), s, vec, SPREAD, sims);
        if (counts(end_points(s, state.shot_index & 1))) ++n;
    }
    return n;
}

// How often `vec`, played under the error, leaves the side that played it
// with at least `points`.
inline double share_scoring(const GameState& state, const ShotVector& vec, int32_t points) {
    const int scored = times_ending(state, vec, [=](int32_t p) { return p >= points; });
    return static_cast<double>(scored) / TRIALS;
}

// In how many of the trials `vec`, played under the error, leaves the
// opponent `points` or more.
inline int times_conceding(const GameState& state, const ShotVector& vec, int32_t points) {
    return times_ending(state, vec, [=](int32_t p) { return p <= -points; });
}
