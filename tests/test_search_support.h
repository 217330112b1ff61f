// The real simulator library for the search's tests: these programs sit in
// the build's bin folder beside CurlingSimulator.dll, as the player does.
#pragma once

#include "model/game_state.h"
#include "sim/shared_library.h"
#include "sim/simulator_api.h"

#include <gtest/gtest.h>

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
