// The player's game-state record.
#include "model/game_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GameStateRecord, ResetZeroesFieldsAndLeavesPadding) {
    GameState state;
    // No field starts at zero, so each zero checked below must have been written by the reset.
    std::memset(&state, 0x5a, sizeof state);
    reset_game_state(state);
    EXPECT_EQ(state.shot_index, 0);
    EXPECT_EQ(state.current_end, 0);
    EXPECT_EQ(regular_ends(state), 0);
    EXPECT_EQ(state.aux_flag, 0); // the byte itself, not only "no hammer"
    for (int32_t score : state.end_scores)
        EXPECT_EQ(score, 0);
    for (const StonePos& stone : state.stones)
        EXPECT_TRUE(stone.x == 0.0f && stone.y == 0.0f);
    // The reset does not clear the record as a whole: the padding keeps the bytes it had.
    for (uint8_t pad : state.padding)
        EXPECT_EQ(pad, 0x5a);
}

} // namespace
