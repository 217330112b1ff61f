// The record of a match: one JSON line per game, the game's own record with
// its index in the match and the match's seed in front, and reading such a
// record back to resume the match it came from.
#pragma once

#include "referee/game/game_record.h"
#include "referee/match/match_plan.h"
#include "referee/match/match_results.h"
#include "referee/match/position_suite.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace referee {

// A game's place in a tournament: the pairing (from 0) whose match it
// belongs to and the names of its players. A pairing of -1: a plain match,
// whose players have names only when they were given some.
struct PairingTag {
    int pairing = -1;
    int pairings = 0;                 // of the tournament
    std::array<std::string, 2> names; // by side (index_of)
    uint64_t seed = 0;                // the tournament's, the pairing's match seed drawn from it
};

// The line of game `index` of the match on `match_seed`, with its line feed;
// in a tournament with its pairing, names and the tournament's seed in front,
// in a match with names given those names.
// It holds the shots' traces when the record still does (see drop_traces).
std::string match_record_line(const GameRecord& record, int index, uint64_t match_seed,
                              const PairingTag& tag = {});

// Clears the shots' traces, kept for the pictures only, so that a game's
// line is the same whether its pictures were drawn or not.
void drop_traces(GameRecord& record);

// What a match is, as far as its record must agree: the players and the
// rules (the first hammer that of even games); the seed when one was given;
// the shard whose games alone the record may hold; the match's size, which
// no game's index may reach.
struct MatchIdentity {
    std::array<std::string, 2> players; // by side (index_of)
    GameRules rules;
    std::optional<uint64_t> match_seed; // in a tournament, the tournament's seed
    Shard shard;
    int games = MAX_MATCH_GAMES;
    bool games_given = false; // the size is --games, not the bound
    PairingTag tag;           // in a tournament, the pairing whose games alone are read
    // A tournament's record from before each pairing had seeds of its own:
    // every pairing played on the tournament's seed. Such a record is
    // reported, but never resumed or merged with a newer one.
    bool shared_seeds = false;
    std::string source{}; // where it was read from ("t.jsonl line 3"); empty from options
    // From options, the start positions of the games (empty: the empty
    // sheet); read from a record, unknown, and each game's its own.
    std::optional<std::vector<StartPosition>> positions{};
};

struct RecordedGame {
    int index = 0;
    GameOutcome outcome;
    int pairing = -1; // in a tournament
};

struct MatchRecordRead {
    std::string error;                  // empty when the record could be taken
    std::optional<uint64_t> match_seed; // of its games (a tournament's); none for an empty record
    bool shared_seeds = false;          // a tournament's of old (see MatchIdentity)
    std::vector<RecordedGame> games;    // in the order of the file, none interrupted
    long long cut_at = -1;              // where a last line cut off mid-way begins
    bool no_line_break = false;         // the last line is whole but lacks its line break
};

// Reads the record at `path` (a missing file reads as empty) and checks that
// every game in it belongs to the match `identity` describes: the same
// players, match seed (a tournament's lines its seed, and each the match
// seed drawn from it for its pairing), and at its index the game's seed,
// rules and start position (when the identity knows them), and the shard, and that its index lies
// within the match's size and its result, totals and end scores agree and could be reached under
// its rules. A game the referee was interrupted in is left out, to be played again, and so is a
// last line with no line break that is not whole (the referee stopped while writing it: `cut_at`);
// an index recorded twice, any other line that is not a game record, or a game of another match is
// an error, so that two matches are never mixed.
MatchRecordRead read_match_record(const std::string& path, const MatchIdentity& identity);

// The same for the record of a tournament, in one pass: `identities` holds
// the identity of every pairing (slot p: pairing p; a slot whose pairing is
// not p is a pairing no game may claim). A match is a single identity of
// pairing -1.
MatchRecordRead read_match_record(const std::string& path,
                                  const std::vector<MatchIdentity>& identities);

// The match the first game of the record at `path` belongs to: its players,
// rules and match seed (in a tournament its pairing too), for reading
// records without the match's options. None, with `error` set, when the
// record holds no game or is unreadable.
std::optional<MatchIdentity> record_identity(const std::string& path, std::string& error);

// The same for every pairing of a tournament's record, from the first game
// of each, in one pass; for a match's record, its first game alone. Empty,
// with `error` set, when the record holds no game or is unreadable.
std::vector<MatchIdentity> record_identities(const std::string& path, std::string& error);

} // namespace referee
