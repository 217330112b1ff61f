// The search: each shot chosen to maximise the probability of winning the
// game, every candidate valued by sampled outcomes under the delivery error
// and by play-outs of the rest of the end. The flat search here runs on one
// thread; the tree (tree.h) answers GO when the settings say so, on
// as many threads as they give, each with its own library instance.
#pragma once

#include "eval/game_outlook.h"
#include "model/game_state.h"
#include "model/output.h"
#include "model/shot_records.h"
#include "search/candidates.h"
#include "search/leaf_value.h"
#include "search/search_result.h"
#include "sim/simulator_api.h"

#include <cstdint>
#include <vector>

struct SearchThreads;

// What the program's options set: the time to think per shot, or a fixed
// amount of work (simulations) for runs that must repeat exactly, the
// delivery error the search assumes, the search, its threads, and the
// game's time when the server does not tell it.
struct SearchSettings {
    double think_seconds = 1.0;
    uint64_t nodes = 0; // 0: think by time
    float spread = DEFAULT_SPREAD;
    SearchEval eval = SearchEval::rollout;
    SearchKind kind = SearchKind::tree;
    uint32_t threads = 1;     // 0: one per processor the process may use
    double game_time = 600.0; // seconds for all of a game's shots
};

// The search's state across the shots of one game.
struct SearchPlayer {
    SearchSettings settings;
    double game_seconds = 0.0;           // spent on this game's shots so far
    double simulations_per_second = 2e5; // measured on the last shot
    // The last TIME line: seconds left in the game and for this shot; -1
    // until one comes. Used by the next GO only.
    double told_left = -1.0;
    double told_shot = -1.0;
    // The tree's threads beyond the caller's, each with its own library
    // instance (search_threads.h); null: the caller's thread alone.
    SearchThreads* threads = nullptr;
    uint32_t failed_threads_told = 0; // threads without an instance, said so far
    bool send_info = false;           // the server asked for INFO lines (SENDINFO) this game
};

// Forgets the game that went before (on ISREADY).
void new_search_game(SearchPlayer& player);

struct SearchLimits {
    uint64_t nodes;       // stop after this many simulations; 0: by time
    double seconds;       // the time limit when nodes is 0
    double expected_rate; // simulations per second, to plan the rounds by time
    float spread;
    SearchEval eval = SearchEval::rollout;
};

// Weighs the candidates for the side to deliver in `state` (shot 0 to 15)
// by successive halving: every candidate sampled a few times, the better
// half kept and sampled twice as often, the best refined by nearby variants,
// until the work or the time is spent.
SearchResult run_search(const SimulatorApi& api, const GameState& state,
                        const SearchLimits& limits);

// Answers GO with the search: fills `out`, writes the one line on the shot
// chosen to `diagnostics` (and its INFO line to the server, when asked), and
// charges the time to the game. Keeps within
// the think time per shot and within a share of the game's time left (the
// TIME line's, else --game-time less what this game used) for the shots
// still to come; with --nodes the work is cut short when it would not fit.
void search_shot(const SimulatorApi& api, const GameState& state, SearchPlayer& player,
                 ShotVector& out, Output& diagnostics);
