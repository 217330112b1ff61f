// Ordering the delivered stones by their nearness to the tee.
#pragma once

#include "model/game_state.h"

#include <cstdint>

// Fills all sixteen entries of `rank`: first the delivered stones (0 to
// shot_index - 1, at most all sixteen) nearest the tee first, lower index
// first on a tie; then the remaining indices in ascending order.
void rank_stones(int32_t rank[16], const GameState& state);
