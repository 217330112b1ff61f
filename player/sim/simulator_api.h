// The simulator library's entry points, as the player calls them.
#pragma once

#include "model/game_state.h"
#include "model/shot_records.h"

#include <string>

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

// Loads the library file at exactly `path` into `api`, with the checks of
// load_simulator; for tests and tools that name their own library.
bool load_simulator_at(const char* path, SimulatorApi& api);

// A private instance of the library `loaded` came from, for one thread: a
// copy of its file in a new folder of the process's own under the system's
// temporary folder (so that no other user can swap the file before it is
// loaded), loaded on its own so that it shares no state with any other
// instance. The copy is removed as soon as the system allows (at once where
// a loaded file may be removed, else by unload_simulator_copy). False, with
// nothing left behind, when it cannot be made.
bool load_simulator_copy(const SimulatorApi& loaded, unsigned index, SimulatorApi& copy,
                         std::string& file);

// Unloads a copy made by load_simulator_copy and removes its file and its
// folder if they are still there.
void unload_simulator_copy(SimulatorApi& copy, const std::string& file);
