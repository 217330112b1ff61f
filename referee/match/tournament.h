// A tournament: many players, every pairing a match of its own between two
// of them (in pairs of games on one seed, the first hammer swapped), played
// one pairing after another into one record. Round robin pairs everyone
// with everyone; a gauntlet pairs the first player with each of the others.
// Every pairing plays seeds of its own, drawn from the tournament's seed.
#pragma once

#include "referee/match/match.h"

#include <array>
#include <string>
#include <vector>

namespace referee {

enum class TournamentKind { round_robin, gauntlet };

// "round-robin", "gauntlet".
const char* tournament_kind_name(TournamentKind kind);

struct Entrant {
    std::string name;               // for tables and records; unique in the tournament
    std::string command;            // as given
    std::vector<std::string> words; // split as a shell splits words
};

// The pairings in the order they are played; entrant `first` is side A.
std::vector<std::array<int, 2>> tournament_pairings(TournamentKind kind, int entrants);

// Why the pairings read from a record (slot p: pairing p's identity, one
// whose pairing is -1 not recorded) are no tournament's, or empty: a player
// paired with itself, one name for two commands, a pair met twice, or
// pairings that fit neither a round robin nor a gauntlet of their number
// (a player none of them should have). Names the line of the pairing at
// fault, so that an edited record is found, not reported.
std::string impossible_pairings(const std::vector<MatchIdentity>& pairings);

struct TournamentSetup {
    TournamentKind kind = TournamentKind::round_robin;
    std::vector<Entrant> entrants;
    // Every pairing's match: the rules, the games of each pairing, the
    // tournament's seed, the concurrency, the record, the output and the
    // interrupt; the players, the tag and the match seed are set per pairing.
    MatchSetup match;
    std::vector<std::vector<RecordedGame>> recorded; // per pairing, from the record resumed
};

struct TournamentSummary {
    std::vector<std::array<int, 2>> pairings;
    std::vector<MatchSummary> matches; // per pairing played or resumed so far
    bool interrupted = false;
    std::string error;     // the record could not be written; the tournament stopped
    std::string log_error; // the first log that could not be written in full
};

// Plays the pairings in order, each as run_match plays a match, until all
// are played, the referee is interrupted or the record cannot be written.
TournamentSummary run_tournament(const TournamentSetup& setup);

} // namespace referee
