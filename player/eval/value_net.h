// The learned evaluation: a small network, trained on self-play
// (training/train_value_net.py), that gives for the position before a shot
// the distribution of the points the side with the hammer scores in the
// end. Hand-written inference with the weights compiled in: every sum in a
// fixed order, no contraction, its own exponential, so the same position
// gives the same bits on every platform.
#pragma once

#include "eval/end_scores.h"
#include "model/game_state.h"

#include <cstdint>

struct GameOutlook;

// One class for each end result.
inline constexpr int32_t VALUE_NET_CLASSES = 2 * END_POINTS_MAX + 1;
inline constexpr int32_t VALUE_NET_INPUTS = 80;
inline constexpr int32_t VALUE_NET_HIDDEN = 64;

// The generated weights (value_net_weights.cpp), input-major.
extern const float VALUE_NET_L1_W[VALUE_NET_INPUTS][VALUE_NET_HIDDEN];
extern const float VALUE_NET_L1_B[VALUE_NET_HIDDEN];
extern const float VALUE_NET_L2_W[VALUE_NET_HIDDEN][VALUE_NET_HIDDEN];
extern const float VALUE_NET_L2_B[VALUE_NET_HIDDEN];
extern const float VALUE_NET_L3_W[VALUE_NET_HIDDEN][VALUE_NET_CLASSES];
extern const float VALUE_NET_L3_B[VALUE_NET_CLASSES];

// The network's inputs for `state` (shot 0 to 15): each side's stones in
// play, the hammer's first, sorted by distance to the tee (ties by slot),
// as dx, dy, distance and 1, zeros for the stones not in play; then the
// shot number one-hot.
void value_net_features(const GameState& state, float out[VALUE_NET_INPUTS]);

// The end-score distribution for `state` (shot 0 to 15).
EndScoreDistribution value_net_evaluate(const GameState& state);

// The expected win probability of the side of parity `parity` over the end's
// result from `state`, as `outlook` values each result: by the network
// before the sixteenth stone, by the score once the end is over.
double value_net_outlook_value(const GameState& state, const GameOutlook& outlook, int32_t parity);
