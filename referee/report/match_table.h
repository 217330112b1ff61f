// The tables of a match printed for people: the results table at its end
// (games, wins, how games ended, the pairs, the Elo and the sequential
// test), the Elo as the table and the progress line give it, and the games
// a report still misses.
#pragma once

#include "referee/match/match_results.h"
#include "referee/match/statistics.h"

#include <array>
#include <optional>
#include <string>

namespace referee {

// By side, each player as the tables and the report page name it: its
// command after its name when the match has names ("me (./mine)"), else its
// command; as given, not made safe for a terminal.
std::array<std::string, 2> match_player_labels(const std::array<std::string, 2>& commands,
                                               const std::array<std::string, 2>& names);

// "A: me (./mine)\nB: ./theirs\n": which player was which side, above the
// table, each command after its name when the match has names (`names` both
// empty when not); shown safe for a terminal.
std::string format_match_players(const std::array<std::string, 2>& commands,
                                 const std::array<std::string, 2>& names);

// The table printed at the end of a match.
std::string format_match_table(const MatchTally& tally, int planned_games,
                               const std::optional<SprtReport>& sprt);

// "+23.4", "-inf".
std::string format_elo(double elo);

// The Elo and its interval as the table and the progress line give them:
// "+46.6, 95% [-63.1, +166.8]", "above +188.2 at 95%" when one side took
// every point, "+12.0, too few pairs for an interval".
std::string format_elo_estimate(const EloEstimate& estimate);

// "Missing: 4 of 10 games: 3-4, 9-10" (games counted from 1) with its line
// break, of the `planned` games; empty when none is missing. Long lists are
// cut short.
std::string format_missing_games(const MatchGames& games, int planned);

} // namespace referee
