// The spread of the cost of single shots, for the benchmarks: each shot of a
// scene timed on its own, with the player's error drawn from one seeded
// generator.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "curling/curling_simulator.h"
#include "curling/rng.h"
#include "simulate_reporting.h"

namespace bench_scenes {

struct CostSpread {
    double median_us, p99_us, max_us; // of each shot's least time over the passes
    double once_p99_us;               // the 99th percentile of the first pass alone
    int most_events, guarded;
};

// Times `shots` shots from `start`, each the least of `passes` timings: every
// pass replays the same shots in the same order from the generator states
// the first pass saw. A shot's work is fixed by its state, so its least time
// is its own cost; a single timing adds whatever else the machine did in those
// microseconds (an interrupt, another program on the core), and on a shared
// machine that, not the shots, makes most of a single pass's 99th percentile.
inline CostSpread cost_spread(const GameState& start, ShotVector shot, float spread, int shots,
                              int passes) {
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    std::vector<physics::Rng> states(static_cast<size_t>(shots));
    std::vector<double> least(static_cast<size_t>(shots)), once(static_cast<size_t>(shots));
    CostSpread out{0, 0, 0, 0, 0, 0};
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < states.size(); ++i) {
            if (pass == 0) states[i] = rng;
            physics::Rng r = states[i];
            GameState s = start;
            physics::ShotOutcome outcome;
            const auto t0 = std::chrono::steady_clock::now();
            physics::simulate_reporting(&s, shot, spread, r, nullptr, 0, &outcome);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                    .count();
            if (pass == 0) {
                rng = r;
                once[i] = least[i] = us;
                out.most_events = std::max(out.most_events, outcome.events);
                out.guarded += outcome.stopped_by_guard;
            } else {
                least[i] = std::min(least[i], us);
            }
        }
    }
    std::sort(once.begin(), once.end());
    std::sort(least.begin(), least.end());
    const auto at = [](const std::vector<double>& v, double share) {
        return v[std::min(v.size() - 1,
                          static_cast<size_t>(share * static_cast<double>(v.size())))];
    };
    out.once_p99_us = at(once, 0.99);
    out.median_us = at(least, 0.5);
    out.p99_us = at(least, 0.99);
    out.max_us = least.back();
    return out;
}

} // namespace bench_scenes
