// The search: each shot chosen to maximise the probability of winning the
// game, every candidate valued by sampled outcomes under the delivery error
// and by play-outs of the rest of the end. One thread: the simulator library
// is never assumed to be safe to call from several at once.
#pragma once

#include "model/game_state.h"
#include "model/output.h"
#include "model/shot_records.h"
#include "sim/simulator_api.h"
#include "strategy/search_candidates.h"

#include <cstdint>

// How the search values the position after a sampled outcome: by playing
// the end out, or by the value network's end-result distribution.
enum class SearchEval { rollout, net };

// What the program's options set: the time to think per shot, or a fixed
// amount of work (simulations) for runs that must repeat exactly, and the
// delivery error the search assumes.
struct SearchSettings {
    double think_seconds = 1.0;
    uint64_t nodes = 0; // 0: think by time
    float spread = 0.145f;
    SearchEval eval = SearchEval::rollout;
};

// The search's state across the shots of one game.
struct SearchPlayer {
    SearchSettings settings;
    double game_seconds = 0.0;           // spent on this game's shots so far
    double simulations_per_second = 2e5; // measured on the last shot
};

// Forgets the game that went before (on ISREADY).
void new_search_game(SearchPlayer& player);

// Where the game stands for the side about to deliver, as the server told it.
struct GameOutlook {
    int32_t diff;             // its lead before this end
    int32_t ends_left_after;  // regular ends still to play after this one
    int32_t extra_left_after; // extra ends that may follow a tie after it
    bool hammer;              // it has the last stone of this end
};

GameOutlook game_outlook(const GameState& state);

// The side's probability of winning if this end ends with `points` for it.
double outlook_value(const GameOutlook& outlook, int32_t points);

struct SearchLimits {
    uint64_t nodes;       // stop after this many simulations; 0: by time
    double seconds;       // the time limit when nodes is 0
    double expected_rate; // simulations per second, to plan the rounds by time
    float spread;
    SearchEval eval = SearchEval::rollout;
};

struct SearchResult {
    Candidate best;
    double win; // its estimated win probability
    uint32_t candidates;
    uint64_t samples;
    uint64_t simulations;
    double seconds;
};

// Weighs the candidates for the side to deliver in `state` (shot 0 to 15)
// by successive halving: every candidate sampled a few times, the better
// half kept and sampled twice as often, the best refined by nearby variants,
// until the work or the time is spent.
SearchResult run_search(const SimulatorApi& api, const GameState& state,
                        const SearchLimits& limits);

// Answers GO with the search: fills `out`, writes the one line on the shot
// chosen to `diagnostics`, and charges the time to the game. Keeps within
// the think time per shot and within a share of the referee's default game
// budget for the shots still to come.
void search_shot(const SimulatorApi& api, const GameState& state, SearchPlayer& player,
                 ShotVector& out, Output& diagnostics);
