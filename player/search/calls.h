// What a curler would play: the short list of calls the tree widens over at
// its inner nodes (and adds to the root's candidates).
#pragma once

#include "eval/game_outlook.h"
#include "model/game_state.h"
#include "search/candidates.h"
#include "sim/simulator_api.h"

#include <cstdint>
#include <vector>

// Appends the calls for the side to deliver in `state`, best first: against
// an opponent's shot stone the hit, the hit-and-stay, the draw and the
// come-around behind a guard; over its own shot stone the guard and the
// clean hit; in an open house guards and draws; peels and ticks of the
// opponent's guards; and with the hammer the throw-through that blanks the
// end. `outlook` is the side's own: leading without the hammer it keeps the
// house clean first.
void curler_calls(const SimulatorApi& api, const GameState& state, const GameOutlook& outlook,
                  std::vector<Candidate>& out);
