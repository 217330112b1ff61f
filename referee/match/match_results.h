// The results of a match: what each game came to and the counts over all
// games (per player, per way a game ended, per pair). Games come from this
// run or from a record being resumed, so only what both have is kept.
#pragma once

#include "referee/game/game_record.h"
#include "referee/match/statistics.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace referee {

// A complete end as the statistics of ends count it (play_statistics.h).
struct EndPoints {
    Side hammer = Side::B;
    std::array<int, 2> points{}; // by side (index_of)
};

// What one side said of its shots in a game (its INFO lines).
struct InfoSaid {
    int shots = 0;         // its shots
    int said = 0;          // of them, with its info
    int wins = 0;          // of them, with a win estimate
    double win_sum = 0.0;  // the sum of those estimates
    int works = 0;         // of them, with a count of its work
    double work_sum = 0.0; // the sum of those counts
};

struct GameOutcome {
    Result result = Result::void_game;
    EndedBy ended_by = EndedBy::interrupted;
    std::vector<std::pair<Side, FaultKind>> faults;
    std::array<int, 2> total{}; // points scored in ends, by side (index_of)
    // What the statistics of ends and clocks count; the result is the
    // above, so two records of one game are compared without them.
    std::vector<EndPoints> ends;           // the complete ends, in order
    std::array<double, 2> time_used{};     // seconds, by side
    std::array<double, 2> longest_reply{}; // seconds, by side; 0 without a shot
    std::array<InfoSaid, 2> info{};        // by side
};

// Counts a shot of `side` with what its player said of it into `outcome`.
void count_info(GameOutcome& outcome, Side side, const ShotInfo* info);

GameOutcome outcome_of(const GameRecord& record);

// The games of a match known so far, by index from 0. Sparse, so that what
// a match holds costs memory by the games known, not by the highest index.
using MatchGames = std::map<int, GameOutcome>;

// A's score in the game as half points (see WIN_HALVES); -1 for a void game.
int halves_for_a(const GameOutcome& game);

inline constexpr int FAULT_KINDS = 6;
inline constexpr int ENDINGS = 5; // of EndedBy

struct SideTally {
    int wins = 0, losses = 0, draws = 0;
    int64_t scored = 0; // points scored in ends, over every game that was not void
};

struct MatchTally {
    int games = 0; // counted, void included
    int voids = 0;
    int void_by[ENDINGS] = {};
    SideTally side[2];
    int score_wins[2] = {};                // games played to the end, per winner
    int score_draws = 0;                   // games played to the end, drawn
    int fault_losses[2][FAULT_KINDS] = {}; // games lost by the side at fault, per kind
    Pentanomial pairs{};                   // pairs of two scored games
    int unpaired = 0;                      // scored games whose partner is void or not (yet) played
};

// Counts over `games`. Games 2p and 2p+1 form pair p; a void game leaves its
// partner unpaired.
MatchTally tally_match(const MatchGames& games);

// A's points in pair `pair` as half points (the index into the pentanomial
// counts); -1 when a game of it is void or not known.
int pair_points(const MatchGames& games, int pair);

struct SprtReport {
    SprtSettings settings;
    SprtState state;
    int pairs = 0;              // the pairs it was run on
    bool stopped_match = false; // the match stopped on its decision (not so in a report)
};

} // namespace referee
