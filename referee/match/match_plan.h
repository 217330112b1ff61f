// Which game a match plays at each index. Games come in pairs on one seed,
// the second with the hammer of the first end swapped, so that neither side
// gains from the draw of the hammer and the pair shares its luck. Game i is
// fixed by the match's seed and rules and i alone, whatever order or how
// many at once the games are played in.
#pragma once

#include "referee/game/game_record.h"

#include <cstdint>

namespace referee {

// The most games a match may have: enough for any test of strength, and a
// bound on what a record's index may claim.
inline constexpr int MAX_MATCH_GAMES = 1000000;

// The most players of a tournament, and so the most pairings it has (a
// round robin of them all): a bound on what a record may claim.
inline constexpr int MAX_TOURNAMENT_PLAYERS = 100;
inline constexpr int MAX_TOURNAMENT_PAIRINGS =
    MAX_TOURNAMENT_PLAYERS * (MAX_TOURNAMENT_PLAYERS - 1) / 2;

// The seed of game `index`: the match's seed plus the pair's number, so
// game 0 is the game a single game on the match's seed plays, and any game
// is replayed by a single game on its seed (with its hammer).
uint64_t match_game_seed(uint64_t match_seed, int index);

// The match seed of pairing `pairing` (from 0) of the tournament on
// `tournament_seed`: a hash of both, so that every pairing meets luck of its
// own. Were the pairings to share their seeds, deterministic players would
// replay the same games in every pairing, side A's result each time, and
// the ratings would count those copies as independent games.
uint64_t pairing_match_seed(uint64_t tournament_seed, int pairing);

// A fixed part of a match, for playing one match on many machines: shard k
// of n (from 1) holds the game pairs p with p mod n = k - 1, both games of
// each, so a pair never straddles two shards and every shard gets early and
// late games alike. Shard 1 of 1 is the whole match.
struct Shard {
    int k = 1, n = 1;
};

bool shard_holds(const Shard& shard, int index);

// How many of the games 0 .. games-1 the shard holds.
int shard_games(const Shard& shard, int games);

// The rules of game `index`: the match's, with the first hammer swapped in
// the second game of each pair.
GameRules match_game_rules(const GameRules& match_rules, int index);

} // namespace referee
