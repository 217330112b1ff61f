// The report of a match played in parts: the records of its shards, or of
// runs that were resumed, read in any order and merged into the one match
// they belong to, with the games still missing named, and the table, Elo and
// sequential test of the games so far, as a match played in one run gives.
#pragma once

#include "referee/match/match_record.h"
#include "referee/match/match_results.h"

#include <optional>
#include <string>
#include <vector>

namespace referee {

struct MergedRecords {
    std::string error;              // a record refused: nothing is reported
    std::vector<std::string> notes; // what was left out, for the user
    MatchIdentity identity;         // of the first game read
    int planned = 0;                // games of the match
    MatchGames games;               // as recorded
};

// Reads every record in `paths` and merges their games. Every game must
// belong to the match of the first one read (players, rules, match seed); a
// game recorded in two records must have the same outcome in both, and no
// index may reach `planned_games`. The match has `planned_games` games, or
// when none is given as many as the highest game recorded says (one more
// when a record's last game was cut off).
MergedRecords merge_match_records(const std::vector<std::string>& paths,
                                  std::optional<int> planned_games);

// "Missing: 4 of 10 games: 3-4, 9-10" (games counted from 1) with its line
// break; empty when none is missing. Long lists are cut short.
std::string format_missing_games(const MatchGames& games, int planned);

} // namespace referee
