// The tree search's memory at its cap on kept positions: grows the trees of
// one or more threads (each on its own copy of the library, as the player
// runs them) at a few positions for long enough to reach the cap, and prints
// the positions kept and the process's peak resident memory. Run once per
// thread count, since the peak is the process's:
//   build/bin/bench_tree_memory 1 30; build/bin/bench_tree_memory 4 30
#include "search/play_out.h"
#include "search/threads.h"
#include "sim/simulator_api.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Peak resident memory of the process so far, in MB.
double peak_mb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // Linux counts KB
}

// The play-out policy's first `stones` shots of the second end, delivered
// without error: the same position on every run.
GameState position(const SimulatorApi& api, int32_t stones) {
    GameState s{};
    s.current_end = 1;
    set_regular_ends(s, 10);
    SearchRng rng{12345};
    uint64_t sims = 0;
    while (s.shot_index < stones)
        play_shot(api, s, rollout_shot(api, s, rng), 0.0f, sims);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 1;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 30.0;
    const int32_t stones = argc > 3 ? std::atoi(argv[3]) : 4;
    if (threads < 1 || threads > 64 || !(seconds > 0.0) || stones < 0 || stones > 15) {
        std::fprintf(stderr, "usage: %s [threads 1-64] [seconds] [stones played 0-15]\n", argv[0]);
        return 2;
    }
    SimulatorApi api;
    if (!load_simulator(api)) {
        std::fprintf(stderr, "failed to load CurlingSimulator.dll\n");
        return 1;
    }
    SearchThreadsHandle pool;
    if (threads > 1) pool = start_search_threads(api, static_cast<uint32_t>(threads - 1), "1");
    const GameState state = position(api, stones);
    const double before = peak_mb();
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    const SearchResult r = run_tree_search(pool.get(), api, state, 0, deadline, DEFAULT_SPREAD);
    const double peak = peak_mb();
    std::printf("%d threads, %.3f s, shot %d: %u positions kept (%u a thread), %u merged, peak "
                "%.0f MB (%.0f MB before the search), %.0f MB a thread, %.2f KB a kept position\n",
                threads, r.seconds, stones, r.nodes, r.nodes / r.threads, r.threads, peak, before,
                (peak - before) / r.threads, (peak - before) * 1024.0 / r.nodes);
    return 0;
}
