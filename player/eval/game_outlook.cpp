#include "eval/game_outlook.h"

#include "curling/rules.h"
#include "eval/end_scores.h"
#include "eval/win_table.h"
#include "model/end_rules.h"

#include <algorithm>

namespace {

// Regular ends of the game as the server gave them, or 10 when that is
// missing or absurd.
int32_t game_ends(const GameState& state) {
    const int32_t ends = regular_ends(state);
    return ends >= 1 && ends <= 30 ? ends : 10;
}

} // namespace

GameOutlook game_outlook(const GameState& state) {
    const int32_t ends = game_ends(state);
    const int32_t end = std::max(state.current_end, 0);
    GameOutlook o{};
    // The last stone of every end is odd: the side with odd stones has it.
    o.hammer = (state.shot_index & 1) == 1;
    if (end >= ends) {
        // An extra end is only played from a tie.
        o.diff = 0;
        o.ends_left_after = 0;
        o.extra_left_after = std::max(0, ends + WIN_TABLE_EXTRA_ENDS - end - 1);
        return o;
    }
    for (int32_t e = 0; e < end && e < 10; ++e)
        o.diff += std::clamp(state.end_scores[e], -END_POINTS_MAX, END_POINTS_MAX);
    o.ends_left_after = ends - end - 1;
    o.extra_left_after = WIN_TABLE_EXTRA_ENDS;
    return o;
}

double outlook_value(const GameOutlook& o, int32_t points) {
    // This side is side 0 of the rule: its points, then the other's.
    const int next =
        physics::next_hammer(o.hammer ? 0 : 1, std::max(points, 0), std::max(-points, 0));
    return win_probability(o.diff + points, o.ends_left_after, o.extra_left_after, next == 0);
}

GameOutlook outlook_of(const GameOutlook& root, int32_t root_parity, int32_t parity) {
    if ((parity & 1) == (root_parity & 1)) return root;
    GameOutlook o = root;
    o.diff = -root.diff;
    o.hammer = !root.hammer;
    return o;
}
