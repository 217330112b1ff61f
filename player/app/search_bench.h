// The search's signature: a fixed set of positions searched at a fixed
// amount of work on one thread with the library's generator seeded, and a
// hash of every reply. A change that keeps every reply (a refactoring)
// keeps the signature; a change of what the search plays gives a new one,
// which its commit names beside its match result.
#pragma once

#include "sim/simulator_api.h"

#include <cstdint>

// Searches the bench positions with both searches at `nodes` simulations
// each, prints one line a reply and the signature to standard output, and
// returns the signature. The library's generator is reseeded first through
// its SetSimulationSeed entry point; false in `ok` when it has none.
uint64_t run_search_bench(const SimulatorApi& api, uint64_t nodes, bool& ok);
