// What both searches maximise for the side they choose for.
#pragma once

// The probability of winning, with the end's points as a tie-break between
// shots whose chances are all but equal (as when every one rounds to a lost
// or a won game), so that the shot that scores more, or gives up less, is
// kept. `point_weight` is the search's own entry of the parameter table;
// `win` and `points` may be sums over samples as well as single values.
inline double utility(double win, double points, double point_weight) {
    return win + point_weight * points;
}
