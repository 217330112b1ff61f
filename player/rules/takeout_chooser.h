// Choosing the spin of a take-out by trials on the simulator.
#pragma once

#include "model/game_state.h"
#include "model/shot_records.h"
#include "sim/simulator_api.h"

#include <cstdint>

inline constexpr uint32_t TRIAL_COUNT = 100;
inline constexpr float HIT_POWER = 16.0f;
inline constexpr uint32_t CANDIDATE_COUNT = 2; // one hit per spin

// What the trials found: for each spin the trials after which the stone lay
// outside the house, the spin kept and its hit.
struct TakeoutChoice {
    uint32_t count[CANDIDATE_COUNT];
    uint32_t best_num;
    ShotVector vec;
};

// Builds a hit on stone `stone_index` (0 to 15) with each spin, plays each
// TRIAL_COUNT times with random error on a scratch copy of `state`, and keeps
// the hit that more often left the stone outside the house (spin 0 on equal
// counts). `state` itself is never handed to the library.
TakeoutChoice choose_takeout(const SimulatorApi& api, const GameState& state, int32_t stone_index);
