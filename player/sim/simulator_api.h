// The simulator library's entry points, as the player calls them.
#pragma once

#include "model/game_state.h"
#include "model/shot_records.h"

// A frame of a shot's trace; the player never asks for one and passes null.
struct SimFrame;

extern "C" {
using SimulationFn = int (*)(GameState* state, ShotVector shot, float spread, SimFrame* trace,
                             int trace_capacity);
using CreateShotFn = int (*)(ShotTarget target, ShotVector* out);
using CreateHitShotFn = int (*)(ShotTarget target, float power, ShotVector* out);
using GetScoreFn = int (*)(const GameState* state);
}

// The loaded library and its entry points; lives as long as the process.
struct SimulatorApi {
    void* handle;
    SimulationFn Simulation;
    CreateShotFn CreateShot;
    CreateHitShotFn CreateHitShot;
    GetScoreFn GetScore; // looked up, never called; may be null
};

// The library's file name on every platform.
inline constexpr const char* SIMULATOR_FILE_NAME = "CurlingSimulator.dll";

// Loads CurlingSimulator.dll into `api`. False when it cannot be loaded or
// lacks one of the three entry points the player calls, so a broken library
// is reported at start rather than crashing the first GO.
bool load_simulator(SimulatorApi& api);
