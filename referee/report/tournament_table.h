// The tables of a tournament printed for people: the crosstable of what
// each player scored against each other, and the ratings of all players by
// maximum likelihood with their intervals, best first.
#pragma once

#include "referee/match/match_results.h"

#include <array>
#include <string>
#include <vector>

namespace referee {

// What one pairing came to: its two players (entrant numbers, the first
// side A) and the counts of its games.
struct PairingResult {
    std::array<int, 2> players{};
    MatchTally tally;
};

// The crosstable and the ratings of the players `names`, each by its number
// (from 1) and its name, cut to 24 characters; a name that was cut follows
// in full. Control characters in names are shown as escapes.
std::string format_tournament_tables(const std::vector<std::string>& names,
                                     const std::vector<PairingResult>& pairings);

} // namespace referee
