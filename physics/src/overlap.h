// Stones given overlapping cannot have come to rest there: before a shot they
// are pushed apart along their lines of centres until every pair is at least
// touching, so the shot starts from a position the stones can hold.
#pragma once

#include "shot_stones.h"

namespace physics {

// Most sweeps over the pairs. What overlap is left after them is played as it
// is: stones that overlap only collide when they close.
inline constexpr int MAX_SEPARATION_SWEEPS = 200;

// Separates the active stones of `st`, all at rest on finite points, and
// returns the number of sweeps it took (0 when nothing overlapped). Each
// overlapping pair moves apart by half the overlap each; the stone in slot
// `fixed` (the delivered stone, the last slot that takes part) does not move
// and the other takes the whole overlap. A stone pushed out of the playing
// area leaves play.
int separate_overlaps(ShotStones& st, int fixed);

} // namespace physics
