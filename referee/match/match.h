// A match: many games between the same two players, several at once, with
// the results counted as they come in, the record written in game order,
// an optional sequential test that ends the match once it is decided, and
// every game and the progress announced through a MatchOutput. Game i is the
// same game however many run at once.
#pragma once

#include "referee/game/play_game.h"
#include "referee/match/match_output.h"
#include "referee/match/match_plan.h"
#include "referee/match/match_record.h"
#include "referee/match/match_results.h"
#include "referee/match/position_suite.h"
#include "referee/match/record_file.h"
#include "referee/match/statistics.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace referee {

// In a tournament, the rest of its run around the pairing being played, so
// that the time left can be told for the whole run and not one pairing.
struct RunAround {
    int played_before = 0; // games this run played in the pairings before
    int to_play_after = 0; // games the pairings after have to play
    std::optional<std::chrono::steady_clock::time_point> start; // of the run; none: the match's
};

struct MatchSetup {
    GameSetup game; // the players and the match's rules; the cancel fd is the match's own
    int games = 1;  // planned, of the whole match
    Shard shard;    // the part of the match played here
    int concurrency = 1;
    uint64_t seed = 0; // of the match
    std::optional<SprtSettings> sprt;
    std::vector<RecordedGame> recorded;   // already played, from the record being resumed
    const RecordFile* record = nullptr;   // each game is appended as it is counted, unless null
    MatchOutput* output = nullptr;        // told of every game and the progress, unless null
    PairingTag tag;                       // in a tournament, the pairing this match is
    RunAround around;                     // in a tournament, the pairings before and after
    std::vector<StartPosition> positions; // none: every game from the empty sheet
    int interrupt_fd = -1;                // readable when the referee is interrupted
};

struct MatchSummary {
    MatchGames games; // counted, from the record or this run
    int played = 0;   // games of this run counted
    bool interrupted = false;
    std::string error;     // the record could not be written; the match stopped
    std::string log_error; // the first log that could not be written in full
    std::optional<SprtReport> sprt;
};

// Plays the games of the shard that `recorded` lacks, at most `concurrency`
// at once, until all are played, the test is decided, the referee is
// interrupted or the record cannot be written. Games cut short by a stop are
// neither counted nor recorded, so a resumed match plays them again.
MatchSummary run_match(const MatchSetup& setup);

} // namespace referee
