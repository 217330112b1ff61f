/*
 * Runs one tree search per simulator instance in parallel, then folds the outcomes into a single
 * answer. Each thread writes only its own slot of a presized vector, so no lock is taken, but the
 * joins must come before the slots are read.
 */
#include "strategy/search_threads.h"

#include "strategy/search.h"
#include "strategy/search_tree.h"

#include <algorithm>
#include <chrono>
#include <thread>

TreeSearchResult run_tree_search(const std::vector<const SimulatorApi*>& apis,
                                 const GameState& state, uint64_t nodes, double seconds,
                                 float spread) {
    const auto start = std::chrono::steady_clock::now();
    const size_t count = std::max<size_t>(1, apis.size());
    std::vector<TreeOutcome> outcomes(count);
    const uint64_t seed = position_seed(state);
    // Each thread's share of a fixed amount of work, the first taking the rest.
    const uint64_t share = nodes / count;
    auto work = [&](size_t t) {
        // With 10 nodes on 4 threads the first gets 4 and the others 2 each. A share of 0 is
        // raised to 1, because 0 would mean a search by time.
        const uint64_t mine =
            nodes == 0 ? 0 : std::max<uint64_t>(1, t == 0 ? nodes - share * (count - 1) : share);
        outcomes[t] =
            grow_tree(*apis[t], state, mine, seconds, spread, seed + 0x9E3779B97F4A7C15ull * t);
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < count; ++t)
        threads.emplace_back(work, t);
    work(0);
    for (std::thread& t : threads)
        t.join();

    TreeSearchResult r{};
    // Slot 0's root is moved out here, so the loop merges roots from slot 1 on but still adds slot
    // 0's counters.
    std::vector<RootAction> root = std::move(outcomes[0].root);
    for (size_t t = 0; t < count; ++t) {
        if (t > 0) merge_root_actions(root, outcomes[t].root);
        r.simulations += outcomes[t].simulations;
        r.nodes += outcomes[t].nodes;
        r.depth = std::max(r.depth, outcomes[t].depth);
    }
    const RootAction& best = root[choose_root_action(root)];
    r.best = best.shot;
    r.win = best.visits ? best.win_sum / best.visits : 0.0;
    r.points = best.visits ? best.points_sum / best.visits : 0.0;
    r.candidates = static_cast<uint32_t>(root.size());
    for (const RootAction& a : root)
        r.visits += a.visits;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}
