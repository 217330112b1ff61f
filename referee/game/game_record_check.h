// Whether a game record tells of a game the referee could have played: its
// ends within its rules, its end scores within reach, its totals their sum
// and its result what its ending and score give. What a record's reader
// trusts is counted, so an edited line must not pass as a win.
#pragma once

#include "referee/game/game_record.h"

#include <string>

namespace referee {

// Why no game under `record.rules` could have ended as `record` says, or
// empty: more ends than the rules allow, an end not complete before
// another, an end scored out of reach or for both sides, a game that went
// on once decided, totals that are not the sum of the ends, or a result
// that its ending, its faults and its score contradict.
std::string impossible_game(const GameRecord& record);

} // namespace referee
