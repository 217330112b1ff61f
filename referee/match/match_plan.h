// Which game a match plays at each index. Games come in pairs on one seed,
// the second with the hammer of the first end swapped, so that neither side
// gains from the draw of the hammer and the pair shares its luck. Game i is
// fixed by the match's seed and rules and i alone, whatever order or how
// many at once the games are played in.
#pragma once

#include "referee/game/game_record.h"

#include <cstdint>

namespace referee {

// The seed of game `index`: the match's seed plus the pair's number, so
// game 0 is the game a single game on the match's seed plays, and any game
// is replayed by a single game on its seed (with its hammer).
uint64_t match_game_seed(uint64_t match_seed, int index);

// The rules of game `index`: the match's, with the first hammer swapped in
// the second game of each pair.
GameRules match_game_rules(const GameRules& match_rules, int index);

} // namespace referee
