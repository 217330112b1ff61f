#include "search/search.h"

#include "rules/shot_decision.h"
#include "search/info_line.h"
#include "search/play_out.h"
#include "search/position_seed.h"
#include "search/refine.h"
#include "search/search_params.h"
#include "search/stop_rule.h"
#include "search/threads.h"
#include "search/time_manager.h"
#include "search/utility.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A bound on a fixed amount of work given no time (the tests' direct calls).
constexpr double HARD_SHOT_SECONDS = 45.0;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A candidate of the flat search and what its samples so far say of it.
struct Weighed {
    Candidate shot;
    double sum = 0.0; // of the sampled win probabilities
    uint32_t samples = 0;
    double points = 0.0; // of the sampled ends' points for the side (the tie-break)
};

double mean(const Weighed& c) {
    return c.samples ? utility(c.sum, c.points, search_params().flat_point_weight) / c.samples
                     : -1.0;
}

double mean_win(const Weighed& c) {
    return c.samples ? c.sum / c.samples : -1.0;
}

} // namespace

void new_search_game(SearchPlayer& player) {
    player.game_seconds = 0.0;
}

SearchResult run_search(const SimulatorApi& api, const GameState& state,
                        const SearchLimits& limits) {
    const Clock::time_point start = Clock::now();
    const LeafContext leaf{&api, game_outlook(state), state.shot_index & 1, limits.spread,
                           limits.eval};
    SearchRng rng{position_seed(state)};

    std::vector<Candidate> shots;
    shots.reserve(1024);
    generate_candidates(api, state, shots);
    std::vector<Weighed> cands(shots.size());
    for (size_t i = 0; i < shots.size(); ++i)
        cands[i].shot = shots[i];

    SearchResult result{};
    result.kind = SearchKind::flat;
    result.threads = 1;
    uint64_t& sims = result.simulations;
    // With a fixed amount of work the time is the clock's bound on it.
    const double time_limit =
        limits.nodes && !(limits.seconds > 0.0) ? HARD_SHOT_SECONDS : limits.seconds;
    const StopRule stop{limits.nodes, deadline_after(start, time_limit)};
    auto sample = [&](Weighed& c) {
        GameState s;
        std::memcpy(&s, &state, sizeof s);
        play_shot(api, s, c.shot.vec, limits.spread, sims);
        const LeafValue v = value_leaf(leaf, s, rng, sims);
        c.sum += v.win;
        // The network's values carry no points, nor then do the last
        // stone's: every sample of one search weighs alike.
        if (limits.eval == SearchEval::rollout) c.points += v.points;
        ++c.samples;
        ++result.samples;
    };

    // Plan the first round's samples so that the halving reaches its last
    // rounds within the budget.
    const double per_sample = limits.eval == SearchEval::net ? 1.0 : 16.0 - state.shot_index;
    const double budget =
        limits.nodes ? static_cast<double>(limits.nodes) : limits.expected_rate * limits.seconds;
    const double count = static_cast<double>(cands.size());
    // Halving rounds down to the last two, counted without the maths library
    // so that every platform plans the same.
    double rounds = 1.0;
    for (size_t left = cands.size(); left > 2; left = (left + 1) / 2)
        rounds += 1.0;
    uint32_t target = static_cast<uint32_t>(
        std::clamp(budget / (per_sample * count * (1.0 + rounds / 2.0)), 2.0, 1e6));

    std::vector<size_t> alive(cands.size());
    for (size_t i = 0; i < alive.size(); ++i)
        alive[i] = i;
    bool refined = false, stopped = false;
    while (!stopped) {
        for (size_t i : alive) {
            while (cands[i].samples < target && !(stopped = should_stop(stop, sims, true)))
                sample(cands[i]);
            if (stopped) break;
        }
        if (stopped) break;
        std::stable_sort(alive.begin(), alive.end(),
                         [&](size_t a, size_t b) { return mean(cands[a]) > mean(cands[b]); });
        alive.resize(std::max<size_t>(2, (alive.size() + 1) / 2));
        if (!refined && alive.size() <= 8) {
            refined = true;
            std::vector<Candidate> best;
            for (size_t i : alive)
                best.push_back(cands[i].shot);
            for (const Candidate& v : refinements(api, best, 1.0f)) {
                alive.push_back(cands.size());
                cands.push_back(Weighed{v});
            }
        }
        target *= 2;
    }

    // The best by its mean among the candidates still in the running.
    size_t best = alive.front();
    for (size_t i : alive)
        if (mean(cands[i]) > mean(cands[best])) best = i;
    result.best = cands[best].shot;
    result.win = std::max(0.0, mean_win(cands[best]));
    result.points = cands[best].samples ? cands[best].points / cands[best].samples : 0.0;
    result.candidates = static_cast<uint32_t>(cands.size());
    result.seconds = seconds_since(start);
    return result;
}

void search_shot(const SimulatorApi& api, const GameState& state, SearchPlayer& player,
                 ShotVector& out, Output& diagnostics) {
    const double told_left = player.told_left, told_shot = player.told_shot;
    player.told_left = player.told_shot = -1.0;
    if (state.shot_index < 0 || state.shot_index > 15) {
        // No end to search: the rule set still answers.
        decide_shot(api, state, out, diagnostics);
        return;
    }
    const Clock::time_point start = Clock::now();
    // The shots this side may still deliver in the game, extra ends included.
    const GameOutlook o = game_outlook(state);
    const double own_left =
        (o.ends_left_after + o.extra_left_after) * 8.0 + (16 - state.shot_index + 1) / 2;
    const ClockView clock =
        clock_view(told_left, told_shot, player.settings.game_time, player.game_seconds);
    const SearchSettings& set = player.settings;
    const double seconds = shot_seconds(clock, set.nodes ? 0.0 : set.think_seconds, own_left);

    SearchResult r;
    if (set.kind == SearchKind::tree) {
        // One deadline for every thread, from the start of this GO.
        r = run_tree_search(player.threads, api, state, set.nodes, deadline_after(start, seconds),
                            set.spread, set.eval);
    } else {
        const SearchLimits limits{set.nodes, seconds, player.simulations_per_second, set.spread,
                                  set.eval};
        r = run_search(api, state, limits);
        if (!limits.nodes && r.seconds > 0.05)
            player.simulations_per_second = std::max(1e3, r.simulations / r.seconds);
    }
    out = r.best.vec;
    player.game_seconds += seconds_since(start);

    char line[384];
    format_search_line(r, line, sizeof line);
    diagnostics.diagnostic(line);
    if (player.send_info)
        send_info_line(diagnostics, state,
                       {shot_kind_name(r.best.kind), r.best.target, r.best.power}, r.win,
                       r.simulations, r.seconds);
    if (set.kind != SearchKind::tree) return;
    const uint32_t failed = player.threads ? failed_search_threads(*player.threads) : 0;
    if (failed > player.failed_threads_told) {
        player.failed_threads_told = failed;
        std::snprintf(line, sizeof line,
                      "could not make a private copy of CurlingSimulator.dll for %" PRIu32
                      " threads; the search goes on without them",
                      failed);
        diagnostics.diagnostic(line);
    }
}
