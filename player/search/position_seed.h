// A seed for the searches' own choices from the position alone, so that the
// same input gives the same shot on every thread count and every run.
#pragma once

#include "model/game_state.h"

#include <cstdint>

// The FNV-1a hash of the shot number, the end and the stones' bytes.
uint64_t position_seed(const GameState& state);
