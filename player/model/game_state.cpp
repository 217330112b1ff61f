#include "model/game_state.h"

// Field by field rather than one memset, so the padding is never written.
void reset_game_state(GameState& state) {
    state.shot_index = 0;
    state.current_end = 0;
    state.aux_value = 0;
    for (int32_t& score : state.end_scores)
        score = 0;
    state.aux_flag = 0;
    for (StonePos& stone : state.stones)
        stone = StonePos{0.0f, 0.0f};
}
