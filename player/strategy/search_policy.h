// What a curler would play: the short list of calls the tree widens over at
// its inner nodes, and the play-out policy that carries a leaf to the end of
// the end, with a competent last stone for whichever side has it.
#pragma once

#include "model/game_state.h"
#include "model/shot_records.h"
#include "sim/simulator_api.h"
#include "strategy/search.h"
#include "strategy/search_candidates.h"
#include "strategy/search_rollout.h"

#include <cstdint>
#include <vector>

// The outlook of the side of parity `parity` when `root` is that of the side
// of parity `root_parity`: the lead changes sign and the hammer side.
GameOutlook outlook_of(const GameOutlook& root, int32_t root_parity, int32_t parity);

// Appends the calls for the side to deliver in `state`, best first: against
// an opponent's shot stone the hit, the hit-and-stay, the draw and the
// come-around behind a guard; over its own shot stone the guard and the
// clean hit; in an open house guards and draws; peels and ticks of the
// opponent's guards; and with the hammer the throw-through that blanks the
// end. `outlook` is the side's own: leading without the hammer it keeps the
// house clean first.
void curler_calls(const SimulatorApi& api, const GameState& state, const GameOutlook& outlook,
                  std::vector<Candidate>& out);

// The play-out's choice for the side to deliver: the cheap rule of a curler
// with some randomness for every stone but the end's last, which is chosen
// by trying a few calls under the error against the win table (`outlook` is
// the side's own).
ShotVector policy_shot(const SimulatorApi& api, const GameState& state, const GameOutlook& outlook,
                       float spread, SearchRng& rng, uint64_t& simulations);

// Plays the end out from `state` with the policy for both sides; `root` is
// the outlook of the side of parity `root_parity`.
void policy_play_out(const SimulatorApi& api, GameState& state, const GameOutlook& root,
                     int32_t root_parity, float spread, SearchRng& rng, uint64_t& simulations);
