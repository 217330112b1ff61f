// The statistics of ends and clocks printed for people, after a match's
// results table: each side's ends with the hammer and its rates, the end
// scores with and without the hammer, the time the players used, and what
// they said of their shots when they did. The
// report page shows the same numbers through the same formatting.
#pragma once

#include "referee/match/play_statistics.h"

#include <string>
#include <utility>

namespace referee {

// The lines, each with its line break.
std::string format_play_table(const PlayTally& tally);

// "47.1%" for 0.471; "-" for a share of nothing (below 0).
std::string format_share(double share);

// "12.3 s" with `decimals` places.
std::string format_seconds(double seconds, int decimals);

// The end scores shown, as points from the player's view: from the lowest to
// the highest any of the four histograms holds, 0 always among them.
std::pair<int, int> shown_end_scores(const PlayTally& tally);

// "+2", "0", "-1": an end score as the table and the page label it.
std::string format_end_score(int points);

} // namespace referee
