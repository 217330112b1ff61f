// The record of a match: one JSON line per game, the game's own record with
// its index in the match and the match's seed in front, and reading such a
// record back to resume the match it came from.
#pragma once

#include "referee/game/game_record.h"
#include "referee/match/match_results.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace referee {

// The line of game `index` of the match on `match_seed`, with its line feed.
std::string match_record_line(const GameRecord& record, int index, uint64_t match_seed);

// What a match is, as far as its record must agree: the players and the
// rules (the first hammer that of even games); the seed when one was given.
struct MatchIdentity {
    std::string player_a, player_b;
    GameRules rules;
    std::optional<uint64_t> match_seed;
};

struct RecordedGame {
    int index = 0;
    GameOutcome outcome;
};

struct MatchRecordRead {
    std::string error;                  // empty when the record could be taken
    std::optional<uint64_t> match_seed; // of its games; none for an empty record
    std::vector<RecordedGame> games;    // in the order of the file, none interrupted
};

// Reads the record at `path` (a missing file reads as empty) and checks that
// every game in it belongs to the match `identity` describes: the same
// players, match seed, and at its index the game's seed and rules. A game
// the referee was interrupted in is left out, to be played again; an index
// recorded twice, a line that is not a game record, or a game of another
// match is an error, so that two matches are never mixed.
MatchRecordRead read_match_record(const std::string& path, const MatchIdentity& identity);

} // namespace referee
