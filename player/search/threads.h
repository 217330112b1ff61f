// The tree search on several threads: one tree per thread, each on its own
// instance of the simulator library (never one instance from two threads),
// their root statistics merged for the choice. The threads beside the
// caller's are started by the first search and live as long as the player:
// each loads its own instance, then waits for the next search. Their set-up
// is paid for by the search that starts them, within its time.
#pragma once

#include "model/game_state.h"
#include "search/candidates.h"
#include "search/leaf_value.h"
#include "search/search_result.h"
#include "sim/simulator_api.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

struct SearchThreads;
struct SearchThreadsStop {
    void operator()(SearchThreads* threads) const;
};
// The threads; when it goes they are stopped and joined and their
// instances unloaded.
using SearchThreadsHandle = std::unique_ptr<SearchThreads, SearchThreadsStop>;

// Makes ready `count` threads beside the caller's, each of which loads a
// private copy of the library `loaded` came from (load_simulator_copy) on
// its own once the first search starts it, and removes the copies that
// killed processes left. `sim_seed` is
// the text of CURLING_SIM_SEED, or null when it is not set: each thread's
// instance is reseeded at every search from it (else from the position
// alone) and the thread's number, so that no two threads deal the same
// delivery errors and a fixed amount of work still repeats.
SearchThreadsHandle start_search_threads(const SimulatorApi& loaded, uint32_t count,
                                         const char* sim_seed);

// Threads on the given instances, one each, which stay the caller's.
SearchThreadsHandle start_search_threads_on(const std::vector<const SimulatorApi*>& apis,
                                            const char* sim_seed);

// The threads whose instance could not be loaded, so far.
uint32_t failed_search_threads(SearchThreads& threads);

// Searches `state` with a tree on the calling thread's `api` and one on each
// of `threads` (none when null), `nodes` simulations shared evenly among them
// (0: by time), all of them stopping at `deadline`. A thread whose instance
// is not loaded yet joins when it is, if the deadline has not passed; the
// trees not handed back shortly after the deadline are left out, so no
// thread delays the reply.
SearchResult run_tree_search(SearchThreads* threads, const SimulatorApi& api,
                             const GameState& state, uint64_t nodes,
                             std::chrono::steady_clock::time_point deadline, float spread,
                             SearchEval eval = SearchEval::rollout);

// The same on one thread per entry of `apis` (the first on the calling
// thread), for at most `seconds` from now; threads started for this search.
SearchResult run_tree_search(const std::vector<const SimulatorApi*>& apis, const GameState& state,
                             uint64_t nodes, double seconds, float spread,
                             SearchEval eval = SearchEval::rollout);
