// The player's picture of the end in play. The simulator library reads and
// writes this record through a pointer, so its layout is fixed to the byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Position of one stone on the sheet, in metres.
struct StonePos {
    float x; // across the sheet
    float y; // along the sheet
};

struct GameState {
    int32_t shot_index;     // stones delivered so far; also the next stone's slot
    int32_t current_end;    // index into end_scores
    int32_t aux_value;      // third SETSTATE value: see regular_ends()
    int32_t end_scores[10]; // per end, as SCORE reported it
    uint8_t aux_flag;       // fourth SETSTATE value, 1 or 0: see has_hammer()
    uint8_t padding[3];     // never written by the player
    StonePos stones[16];    // stone i is the stone delivered as shot i
};

static_assert(std::is_trivially_copyable_v<GameState>);
static_assert(sizeof(StonePos) == 8 && offsetof(StonePos, y) == 4);
static_assert(sizeof(GameState) == 184 && alignof(GameState) == 4);
static_assert(offsetof(GameState, current_end) == 4 && offsetof(GameState, aux_value) == 8);
static_assert(offsetof(GameState, end_scores) == 12 && offsetof(GameState, aux_flag) == 52);
static_assert(offsetof(GameState, stones) == 56);
static_assert(offsetof(GameState, stones) + 15 * sizeof(StonePos) + offsetof(StonePos, y) == 180);

// The last two SETSTATE values keep the names the library's record gives
// them; what they hold is the number of regular ends of the game and whether
// the side to play has the hammer in this end. Code that reads or stores them
// says so through these.
inline int32_t regular_ends(const GameState& state) {
    return state.aux_value;
}
inline bool has_hammer(const GameState& state) {
    return state.aux_flag == 1;
}
inline void set_regular_ends(GameState& state, int32_t ends) {
    state.aux_value = ends;
}
inline void set_has_hammer(GameState& state, bool hammer) {
    state.aux_flag = hammer ? 1 : 0;
}

// Sets every field to zero; the padding bytes are left as they are, so the
// live record keeps the zeros it started with.
void reset_game_state(GameState& state);
