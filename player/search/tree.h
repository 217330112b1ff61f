// The second-generation search: a tree over the end's remaining shots in
// which both sides choose for their own chance of winning. Each node is a
// position with the side to deliver; its actions are that side's shots,
// widened best first; each action's outcomes are positions sampled under the
// delivery error and kept, their number growing with the action's visits.
// Values are shared between nearby shots by kernel regression over the aim,
// the best root shots are refined locally, and leaves are valued by
// search_leaf.h. One tree per thread, on that thread's own library.
#pragma once

#include "model/game_state.h"
#include "search/candidates.h"
#include "search/leaf_value.h"
#include "sim/simulator_api.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// What one root shot gathered, for the choice and for merging the trees of
// several threads.
struct RootAction {
    Candidate shot;
    double utility_sum; // the root side's win probability, ties broken by points
    double win_sum;
    double points_sum;
    uint32_t visits;
};

struct TreeOutcome {
    std::vector<RootAction> root;
    uint64_t simulations;
    uint32_t nodes; // positions kept in the tree
    uint32_t depth; // the deepest kept position, in shots below the root
    // The tree's kept positions, handed over so that their caller frees them
    // when it suits it (freeing a tree at its cap takes some tens of ms).
    std::shared_ptr<void> tree;
};

// Grows one tree from `state` (shot 0 to 15) until `nodes` simulations are
// done (0: no bound) or the clock reaches `deadline`, whichever comes first;
// `seed` seeds the search's own choices.
TreeOutcome grow_tree(const SimulatorApi& api, const GameState& state, uint64_t nodes,
                      std::chrono::steady_clock::time_point deadline, float spread, uint64_t seed,
                      SearchEval eval = SearchEval::rollout);

// The root shot to play from the gathered actions (of one tree, or of
// several merged): the best regressed value.
size_t choose_root_action(const std::vector<RootAction>& actions);

// Adds `more` into `into`, shots matched by their vectors.
void merge_root_actions(std::vector<RootAction>& into, const std::vector<RootAction>& more);
