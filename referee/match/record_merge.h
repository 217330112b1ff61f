// The records of a match played in parts merged into the one match they
// belong to: the records of its shards, or of runs that were resumed, read
// in any order, so that the games so far can be reported as a match played
// in one run is.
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
    bool cut = false;               // a record's last line was cut off: a game is missing
};

// Reads every record in `paths` and merges their games. Every game must
// belong to the match of the first one read (players, rules, match seed); a
// game recorded in two records must have the same outcome in both, and no
// index may reach `planned_games`. The match has `planned_games` games, or
// when none is given as many as the highest game recorded says (one more
// when a record's last game was cut off).
MergedRecords merge_match_records(const std::vector<std::string>& paths,
                                  std::optional<int> planned_games);

struct MergedTournament {
    std::string error;              // a record refused: nothing is reported
    std::vector<std::string> notes; // what was left out, for the user
    int planned = 0;                // games of each pairing
    // Per pairing, its games merged as a match's; a pairing with no game
    // recorded has no players (its identity's pairing is -1).
    std::vector<MergedRecords> pairings;
    bool cut = false; // a record's last line was cut off: a game is missing
};

// Reads every record in `paths`, the records of one tournament (its shards
// or resumed parts), and merges each pairing's games as merge_match_records
// merges a match's. Each pairing has `planned_games` games, or when none is
// given as many as the most any pairing recorded.
MergedTournament merge_tournament_records(const std::vector<std::string>& paths,
                                          std::optional<int> planned_games);

} // namespace referee
