/*
 * Runs the flat and the tree search over a fixed list of positions and folds each chosen shot into
 * one hash, so that two builds can be compared by a single number. Both searches share one
 * simulator library, whose generator is seeded before the first of them. Replies are printed as
 * they come, then the totals, the speed and the hash. The speed varies from run to run and takes
 * no part in the hash.
 */
#include "app/search_bench.h"

#include "model/output.h"
#include "search/search.h"
#include "search/threads.h"
#include "sim/shared_library.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <tuple>

namespace {

// A position at shot `shot` of end `end` of a ten-end game, the lead of the
// side to deliver `lead` (scored in end 0), with the listed stones.
GameState bench_position(int32_t shot, int32_t end, int32_t lead,
                         std::initializer_list<std::tuple<int, float, float>> stones) {
    GameState s{};
    s.shot_index = shot;
    s.current_end = end;
    set_regular_ends(s, 10);
    // Odd shots belong to the side with the hammer, so the flag follows from the shot number: shot
    // 15, the last of an end, has it and shot 14 does not.
    set_has_hammer(s, (shot & 1) == 1);
    s.end_scores[0] = lead;
    for (auto [i, x, y] : stones)
        s.stones[i] = StonePos{x, y};
    return s;
}

// Openings, guard fights, a lone stone on the tee, a crowded house, and the
// last stones of close games.
const GameState* bench_positions(size_t& count) {
    // Built on the first call and kept for the program's life, so the returned pointer stays good.
    static const GameState positions[] = {
        bench_position(0, 0, 0, {}),
        bench_position(3, 2, 1, {{0, 2.4f, 8.0f}, {1, 2.3f, 4.7f}, {2, 1.9f, 7.6f}}),
        bench_position(5, 4, 0, {{0, 2.4f, 4.9f}, {1, 2.0f, 6.5f}, {4, 2.6f, 7.8f}}),
        bench_position(6, 3, -1,
                       {{0, 2.1f, 5.2f},
                        {1, 2.6f, 4.6f},
                        {2, 2.3f, 7.9f},
                        {3, 1.5f, 4.0f},
                        {4, 3.0f, 6.0f},
                        {5, 2.4f, 8.5f}}),
        bench_position(10, 6, 2,
                       {{0, 2.3f, 4.6f},
                        {1, 2.5f, 5.0f},
                        {2, 1.8f, 4.1f},
                        {3, 2.9f, 5.6f},
                        {5, 2.2f, 6.4f},
                        {6, 2.6f, 3.9f},
                        {7, 2.4f, 7.5f},
                        {9, 1.7f, 5.3f}}),
        bench_position(14, 9, -1, {{1, 2.4f, 4.8f}, {3, 2.0f, 5.4f}, {8, 2.5f, 7.3f}}),
        bench_position(15, 9, -1,
                       {{0, 2.4f, 4.9f}, {2, 2.0f, 6.5f}, {4, 2.6f, 5.2f}, {6, 1.9f, 4.7f}}),
        bench_position(15, 9, 1, {{0, 2.3f, 4.75f}, {3, 2.9f, 4.4f}}),
    };
    count = sizeof positions / sizeof positions[0];
    return positions;
}

// Folds `n` bytes into the FNV-1a hash `h`.
void fold(uint64_t& h, const void* p, size_t n) {
    // Works on the bytes as they lie in memory, and in order: the same values folded in another
    // sequence give another hash.
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ull;
}

void print_reply(const char* search, size_t index, const Candidate& best, double win) {
    std::printf("%-4s %zu  %-13s spin %u at %7.3f %7.3f power %5.2f  win %.3f\n", search, index,
                shot_kind_name(best.kind), static_cast<unsigned>(best.target.spin),
                static_cast<double>(best.target.x), static_cast<double>(best.target.y),
                static_cast<double>(best.power), win);
}

} // namespace

uint64_t run_search_bench(const SimulatorApi& api, uint64_t nodes, bool& ok) {
    using SeedFn = void (*)(unsigned long long);
    const auto seed = reinterpret_cast<SeedFn>(find_symbol(api.handle, "SetSimulationSeed"));
    ok = seed != nullptr;
    // Without a seed the replies could not be compared between runs, so nothing is searched or
    // printed here and the caller reports the failure.
    if (!ok) return 0;
    // Seeded once for the whole run, not for each search. What one search draws from the generator
    // shifts what later ones get, so adding or moving a position can change the replies after it.
    seed(1);
    const auto start = std::chrono::steady_clock::now();
    uint64_t h = 1469598103934665603ull, simulations = 0;
    size_t count = 0;
    const GameState* positions = bench_positions(count);
    for (size_t i = 0; i < count; ++i) {
        SearchLimits limits{nodes, 0.0, 2e5, DEFAULT_SPREAD, SearchEval::rollout};
        const SearchResult flat = run_search(api, positions[i], limits);
        print_reply("flat", i, flat.best, flat.win);
        // Only the shot itself is hashed; a change in the win estimate or the candidate's kind
        // shows in the printed line but leaves the signature alone.
        fold(h, &flat.best.vec, sizeof flat.best.vec);
        simulations += flat.simulations;
        // The list holds one library instance, the caller's, so no others take part in the tree
        // search.
        const SearchResult tree =
            run_tree_search({&api}, positions[i], nodes, 45.0, DEFAULT_SPREAD);
        print_reply("tree", i, tree.best, tree.win);
        fold(h, &tree.best.vec, sizeof tree.best.vec);
        simulations += tree.simulations;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("simulations: %" PRIu64 "\nsimulations/s: %.0f\nsignature: %016" PRIX64 "\n",
                simulations, seconds > 0.0 ? simulations / seconds : 0.0, h);
    return h;
}
