#include "model/game_state.h"

// Field by field rather than one memset, so the padding is never written.
void reset_game_state(GameState& state) {
    state.shot_index = 0;
    state.current_end = 0;
    set_regular_ends(state, 0);
    for (int32_t& score : state.end_scores)
        score = 0;
    set_has_hammer(state, false);
    for (StonePos& stone : state.stones)
        stone = StonePos{0.0f, 0.0f};
}
