// What the options must be together, once each value is in its range: the
// players a command needs, the options that need another or exclude one,
// and what a report or a drawing, which play nothing, does not take.
#pragma once

#include "referee/cli/option_table.h"

#include <string>
#include <vector>

namespace referee {

// What the command line held: for each entry of the option table (by its
// index) whether it was given, and the players' words in order.
struct GivenOptions {
    std::vector<bool> given;
    std::vector<std::string> players;
};

// Checks `given` as a whole and finishes `out`, whose options are already
// set: the players (a tournament's entrants, or PLAYER_A and PLAYER_B split
// into words) and a tournament's default games. Empty, or what is wrong.
std::string check_options(const std::vector<OptionEntry>& table, const GivenOptions& given,
                          MatchOptions& out);

} // namespace referee
