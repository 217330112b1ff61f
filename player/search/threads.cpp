#include "search/threads.h"

#include "search/position_seed.h"
#include "search/stop_rule.h"
#include "search/tree.h"
#include "sim/shared_library.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The longest the caller waits past the deadline for the other trees: they
// stop within a few descents of it, and a thread that is not back by then is
// not waited for.
constexpr std::chrono::milliseconds MAX_GRACE{10};

// Apart from the seeds of thread t - 1 and t + 1 for every t.
constexpr uint64_t THREAD_STRIDE = 0x9E3779B97F4A7C15ull;

uint64_t splitmix(uint64_t x) {
    x += THREAD_STRIDE;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// One search: what every thread needs to grow its tree.
struct Job {
    GameState state;
    uint64_t nodes;  // the whole work; 0: by time
    uint32_t shares; // the threads it is shared among
    Clock::time_point deadline;
    float spread;
    uint64_t search_seed; // the position's
    SearchEval eval;
};

enum class Readiness { loading, ready, failed };

struct Worker {
    uint32_t number; // 1 on: the caller's thread is 0
    const SimulatorApi* api = nullptr;
    bool owns_copy = false;
    SimulatorCopy copy;
    Readiness readiness = Readiness::loading;
    uint64_t done_job = 0; // the job `outcome` belongs to
    TreeOutcome outcome;
    std::thread thread;
};

// The simulations thread `number` of `shares` does of `nodes`, the first
// taking what the even split leaves over; 0 with no bound.
uint64_t share_of(uint64_t nodes, uint32_t shares, uint32_t number) {
    if (nodes == 0) return 0;
    const uint64_t share = nodes / shares;
    return std::max<uint64_t>(1, number == 0 ? nodes - share * (shares - 1) : share);
}

} // namespace

struct SearchThreads {
    std::mutex mutex;
    std::condition_variable posted, finished;
    bool stopping = false;
    uint64_t job_number = 0; // of the latest job; 0: none yet
    Job job{};
    const SimulatorApi* source = nullptr; // what the copies are made of
    bool has_sim_seed = false;
    uint64_t sim_seed = 0;
    std::vector<std::unique_ptr<Worker>> workers;
    size_t started = 0; // workers whose thread runs, the first ones
};

namespace {

// The seed of thread `number`'s instance for a search of the position
// seeded `search_seed`.
uint64_t instance_seed(const SearchThreads& pool, uint64_t search_seed, uint32_t number) {
    const uint64_t base = pool.has_sim_seed ? splitmix(pool.sim_seed) : 0;
    return splitmix(base ^ splitmix(search_seed + THREAD_STRIDE * number));
}

// A thread's life: its instance loaded (a copy, unless it was given one),
// then each job that is posted while it waits, or that it finds on its
// first wait and whose deadline has not passed, until the pool stops.
void work(SearchThreads& pool, Worker& w) {
    if (w.owns_copy) {
        SimulatorCopy copy;
        const bool loaded = load_simulator_copy(*pool.source, w.number, copy);
        std::lock_guard<std::mutex> lock(pool.mutex);
        w.copy = copy;
        w.api = &w.copy.api;
        w.readiness = loaded ? Readiness::ready : Readiness::failed;
        pool.finished.notify_all();
        if (!loaded) return;
    } else {
        std::lock_guard<std::mutex> lock(pool.mutex);
        w.readiness = Readiness::ready;
    }
    uint64_t seen = 0;
    for (;;) {
        Job job;
        uint64_t number;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            pool.posted.wait(lock, [&] { return pool.stopping || pool.job_number > seen; });
            if (pool.stopping) break;
            number = seen = pool.job_number;
            job = pool.job;
        }
        TreeOutcome outcome{};
        if (Clock::now() < job.deadline) {
            if (w.api->SetSimulationSeed)
                w.api->SetSimulationSeed(instance_seed(pool, job.search_seed, w.number));
            outcome = grow_tree(*w.api, job.state, share_of(job.nodes, job.shares, w.number),
                                job.deadline, job.spread,
                                job.search_seed + THREAD_STRIDE * w.number, job.eval);
        }
        // The tree is freed once the outcome is handed back, not before.
        const std::shared_ptr<void> tree = std::move(outcome.tree);
        {
            std::lock_guard<std::mutex> lock(pool.mutex);
            w.outcome = std::move(outcome);
            w.done_job = number;
        }
        pool.finished.notify_all();
    }
    if (w.owns_copy) unload_simulator_copy(w.copy);
}

SearchThreadsHandle start_pool(std::unique_ptr<SearchThreads> pool, const char* sim_seed) {
    if (sim_seed) {
        // The text's own hash: any text the library would take repeats.
        uint64_t h = 1469598103934665603ull;
        for (const char* c = sim_seed; *c; ++c)
            h = (h ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        pool->has_sim_seed = true;
        pool->sim_seed = h;
    }
    return SearchThreadsHandle(pool.release());
}

// Starts the threads not yet started, while the clock allows: a GO pays for
// its threads' set-up, and those it had no time for start at the next.
void start_workers(SearchThreads& pool, Clock::time_point deadline) {
    for (; pool.started < pool.workers.size() && Clock::now() < deadline; ++pool.started) {
        Worker& w = *pool.workers[pool.started];
        w.thread = std::thread(work, std::ref(pool), std::ref(w));
    }
}

} // namespace

void SearchThreadsStop::operator()(SearchThreads* pool) const {
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->stopping = true;
    }
    pool->posted.notify_all();
    for (const std::unique_ptr<Worker>& w : pool->workers)
        if (w->thread.joinable()) w->thread.join();
    delete pool;
}

SearchThreadsHandle start_search_threads(const SimulatorApi& loaded, uint32_t count,
                                         const char* sim_seed) {
    remove_stale_private_folders();
    auto pool = std::make_unique<SearchThreads>();
    pool->source = &loaded;
    for (uint32_t t = 1; t <= count; ++t) {
        auto w = std::make_unique<Worker>();
        w->number = t;
        w->owns_copy = true;
        pool->workers.push_back(std::move(w));
    }
    return start_pool(std::move(pool), sim_seed);
}

SearchThreadsHandle start_search_threads_on(const std::vector<const SimulatorApi*>& apis,
                                            const char* sim_seed) {
    auto pool = std::make_unique<SearchThreads>();
    for (size_t i = 0; i < apis.size(); ++i) {
        auto w = std::make_unique<Worker>();
        w->number = static_cast<uint32_t>(i + 1);
        w->api = apis[i];
        pool->workers.push_back(std::move(w));
    }
    return start_pool(std::move(pool), sim_seed);
}

uint32_t failed_search_threads(SearchThreads& pool) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    uint32_t failed = 0;
    for (const std::unique_ptr<Worker>& w : pool.workers)
        failed += w->readiness == Readiness::failed;
    return failed;
}

SearchResult run_tree_search(SearchThreads* pool, const SimulatorApi& api, const GameState& state,
                             uint64_t nodes, Clock::time_point deadline, float spread,
                             SearchEval eval) {
    const Clock::time_point start = Clock::now();
    const uint64_t seed = position_seed(state);
    uint64_t number = 0;
    uint32_t shares = 1;
    if (pool) {
        std::lock_guard<std::mutex> lock(pool->mutex);
        for (const std::unique_ptr<Worker>& w : pool->workers)
            shares += w->readiness != Readiness::failed;
        number = ++pool->job_number;
        pool->job = Job{state, nodes, shares, deadline, spread, seed, eval};
    }
    if (pool) {
        pool->posted.notify_all();
        start_workers(*pool, deadline);
    }

    std::vector<TreeOutcome> outcomes(1);
    outcomes[0] = grow_tree(api, state, share_of(nodes, shares, 0), deadline, spread, seed, eval);
    if (pool) {
        const Clock::time_point grace =
            deadline + std::min<Clock::duration>(MAX_GRACE, (deadline - start) / 4);
        std::unique_lock<std::mutex> lock(pool->mutex);
        pool->finished.wait_until(lock, grace, [&] {
            for (const std::unique_ptr<Worker>& w : pool->workers)
                if (w->readiness != Readiness::failed && w->done_job != number) return false;
            return true;
        });
        // In the threads' order, so that a fixed amount of work merges alike.
        for (const std::unique_ptr<Worker>& w : pool->workers)
            if (w->done_job == number) outcomes.push_back(std::move(w->outcome));
    }

    SearchResult r{};
    r.kind = SearchKind::tree;
    std::vector<RootAction> root = std::move(outcomes[0].root);
    for (size_t t = 0; t < outcomes.size(); ++t) {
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
        r.samples += a.visits;
    r.threads = static_cast<uint32_t>(outcomes.size());
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return r;
}

SearchResult run_tree_search(const std::vector<const SimulatorApi*>& apis, const GameState& state,
                             uint64_t nodes, double seconds, float spread, SearchEval eval) {
    const Clock::time_point deadline = deadline_after(Clock::now(), seconds);
    SearchThreadsHandle pool;
    if (apis.size() > 1)
        pool = start_search_threads_on(
            std::vector<const SimulatorApi*>(apis.begin() + 1, apis.end()), nullptr);
    return run_tree_search(pool.get(), *apis[0], state, nodes, deadline, spread, eval);
}
