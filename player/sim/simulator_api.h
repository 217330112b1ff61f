// The simulator library's entry points, as the player calls them.
#pragma once

#include "model/game_state.h"
#include "model/shot_records.h"

#include <string>

// The delivery error (the spread passed to Simulation) that game servers play
// with unless they say otherwise, and so the one the player assumes.
inline constexpr float DEFAULT_SPREAD = 0.145f;

// A frame of a shot's trace; the player never asks for one and passes null.
struct SimFrame;

extern "C" {
using SimulationFn = int (*)(GameState* state, ShotVector shot, float spread, SimFrame* trace,
                             int trace_capacity);
using CreateShotFn = int (*)(ShotTarget target, ShotVector* out);
using CreateHitShotFn = int (*)(ShotTarget target, float power, ShotVector* out);
using GetScoreFn = int (*)(const GameState* state);
using SetSimulationSeedFn = void (*)(unsigned long long seed);
}

// The loaded library and its entry points; lives as long as the process.
struct SimulatorApi {
    void* handle;
    SimulationFn Simulation;
    CreateShotFn CreateShot;
    CreateHitShotFn CreateHitShot;
    GetScoreFn GetScore; // looked up, never called; may be null
    // Reseeds the instance's delivery errors; may be null (then the
    // instance keeps the seed it took when it was loaded).
    SetSimulationSeedFn SetSimulationSeed;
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

// A private instance of the library for one thread, and what it was loaded
// from while that still has to be removed.
struct SimulatorCopy {
    SimulatorApi api{};
    std::string file;     // the copy's file, until it is removed; else empty
    int memory_file = -1; // the in-memory copy's descriptor, or -1
};

// A private instance of the library `loaded` came from, for one thread,
// loaded on its own so that it shares no state with any other instance. Where
// the platform has anonymous files in memory (Linux) the copy is one, with no
// name anywhere, so a kill at any moment leaves nothing. Else it is a file in
// a new folder of the process's own under the system's temporary folder (so
// that no other user can swap it before it is loaded), removed as soon as the
// system allows (at once where a loaded file may be removed, else by
// unload_simulator_copy); a folder left by a killed process goes at the next
// start (remove_stale_private_folders). `index` tells the copies of one
// process apart. False, with nothing left behind, when it cannot be made.
bool load_simulator_copy(const SimulatorApi& loaded, unsigned index, SimulatorCopy& copy);

// Unloads a copy made by load_simulator_copy and removes what is left of it.
void unload_simulator_copy(SimulatorCopy& copy);
