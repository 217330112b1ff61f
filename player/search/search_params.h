// The searches' tunable numbers in one table, so that a trial changes one
// with `--param NAME=VALUE` instead of a rebuild. The table is written only
// while the options are read, before any search runs; every search thread
// then only reads it.
#pragma once

#include <string>
#include <string_view>

struct SearchParams {
    // Candidates and calls: the weight of a firm take-out or peel
    // (CreateHitShot's metres past the target), and how far off centre its
    // rolled variants aim.
    float firm_power = 16.0f;
    float firm_offset = 0.12f;
    // The end's last stone weighs many more hits and draws (1) or the same
    // shots as any other (0).
    int last_stone_candidates = 1;
    // The play-outs: how often the side facing the opponent's shot stone
    // hits it rather than draws, and the weight and jitter of that hit.
    float rollout_hit_share = 1.0f;
    float rollout_hit_power = 14.0f;
    float rollout_hit_jitter = 4.0f;
    // The play-outs' last stone of the end: 1 plays it as a curler would
    // (draws to the button when that beats the opponent's shot stone, else
    // a hit that stays), 0 as any other stone.
    int rollout_last_stone = 0;
    // The tree: positions kept down to this many shots below the root; past
    // it each visit samples afresh and plays out.
    int tree_depth = 4;
    // The exploration weight, in units of the spread of the values met at
    // the node (the standard deviation of their utilities).
    float tree_explore = 0.4f;
    // Outcomes kept per action grow as its visits to this power.
    float tree_outcome_widening = 0.8f;
    // The root's choice: 0 the best regressed mean, 1 the most visited.
    int root_most_visited = 0;
    // The tie-break of each search's utility (utility.h): a point of the end
    // counts this much beside the win probability, in the tree and in the
    // flat search (the flat one small enough, 8 points 8e-5, to choose only
    // between shots whose chances are all but equal).
    float point_weight = 0.002f;
    double flat_point_weight = 1e-5;
};

// The table as the searches read it.
const SearchParams& search_params();

// Sets the number named `name` from `text`. False, with `error` a line for
// the user naming the range, when there is no such number or the value is
// out of its range.
bool set_search_param(std::string_view name, std::string_view text, std::string& error);

// Every number with its default, range and meaning, one a line.
std::string search_params_help();
