// The answer to a request for a shot: a fixed rule set on the delivered
// stone nearest the tee.
#pragma once

#include "model/game_state.h"
#include "model/output.h"
#include "model/shot_records.h"
#include "sim/simulator_api.h"

// A squared distance (a distance of about 1.2247 m).
inline constexpr float NEAR_TEE_DIST2 = 1.5f;
inline constexpr float GUARD_OFFSET_Y = 1.5f;
inline constexpr float OPENING_DRAW_Y = 6.78f;

// Fills `out` with the shot for `state`: an opening draw, a tee draw, a
// guard in front of the player's own stone near the tee, or a take-out of an
// opponent stone near the tee. A take-out's trial counts and choice go to
// `diagnostics` as three lines.
void decide_shot(const SimulatorApi& api, const GameState& state, ShotVector& out,
                 Output& diagnostics);
