// The course of a match game by game: the points of each side and the Elo
// with its interval as they stood after each game known, for the curves of
// the report page. The last point is what the match's table says.
#pragma once

#include "referee/match/match_results.h"
#include "referee/match/statistics.h"

#include <array>
#include <vector>

namespace referee {

struct CurvePoint {
    int index = 0;                  // the game's, from 0
    std::array<double, 2> points{}; // by side, over the scored games up to it
    EloEstimate elo;                // over the pairs complete up to it
};

// One point per game known, in the order of their index. A pair counts once
// its second game is reached, as the table counts it; a void game moves no
// point.
std::vector<CurvePoint> match_curve(const MatchGames& games);

} // namespace referee
