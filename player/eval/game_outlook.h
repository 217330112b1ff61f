// Where the game stands for the side about to deliver, and what an end's
// result is worth to it through the win table: the view every valuation of
// a position (play-outs, the tree's leaves, the value network) ends in.
#pragma once

#include "model/game_state.h"

#include <cstdint>

// Where the game stands for the side about to deliver, as the server told it.
struct GameOutlook {
    int32_t diff;             // its lead before this end
    int32_t ends_left_after;  // regular ends still to play after this one
    int32_t extra_left_after; // extra ends that may follow a tie after it
    bool hammer;              // it has the last stone of this end
};

GameOutlook game_outlook(const GameState& state);

// The outlook of the side of parity `parity` when `root` is that of the side
// of parity `root_parity`: the lead changes sign and the hammer side.
GameOutlook outlook_of(const GameOutlook& root, int32_t root_parity, int32_t parity);

// The side's probability of winning if this end ends with `points` for it.
double outlook_value(const GameOutlook& outlook, int32_t points);
