// The network's distribution as the search's value. Apart from
// value_net.cpp, so that the inference alone builds without the search
// (training/tiny_run.sh builds it against a fresh export).
#include "eval/value_net.h"

#include "eval/game_outlook.h"
#include "model/end_rules.h"

double value_net_outlook_value(const GameState& state, const GameOutlook& outlook, int32_t parity) {
    if (state.shot_index >= 16) return outlook_value(outlook, end_points(state, parity));
    const EndScoreDistribution d = value_net_evaluate(state);
    // The hammer's points are the side's own when it has the odd stones.
    const int32_t sign = (parity & 1) ? 1 : -1;
    double v = 0.0;
    for (int32_t j = 0; j < VALUE_NET_CLASSES; ++j)
        v = v + d.p[j] * outlook_value(outlook, sign * (j - END_POINTS_MAX));
    return v;
}
