// The player declares the simulator library's records itself (it builds
// without the library), and the library has its public header: both must lay
// every record out the same, to the byte. The names clash, so each
// declaration is read into a namespace of its own here and compared at
// compile time; this file has no test to run.
#include <cstddef>
#include <cstdint>
#include <stdint.h>
#include <type_traits>

namespace library {
#include "curling/curling_simulator.h"
}

namespace player {
#include "model/game_state.h"
#include "model/shot_records.h"
} // namespace player

namespace {

// The same size and alignment on both sides.
template <class P, class L> constexpr bool same_frame() {
    return sizeof(P) == sizeof(L) && alignof(P) == alignof(L);
}

#define SAME_FIELD(record, field)                                                                  \
    static_assert(offsetof(player::record, field) == offsetof(library::record, field) &&           \
                      sizeof(player::record::field) == sizeof(library::record::field),             \
                  #record "::" #field " differs between the player and the library")

static_assert(same_frame<player::StonePos, library::StonePos>());
SAME_FIELD(StonePos, x);
SAME_FIELD(StonePos, y);

static_assert(same_frame<player::GameState, library::GameState>());
SAME_FIELD(GameState, shot_index);
SAME_FIELD(GameState, current_end);
SAME_FIELD(GameState, aux_value);
SAME_FIELD(GameState, end_scores);
SAME_FIELD(GameState, aux_flag);
SAME_FIELD(GameState, padding);
SAME_FIELD(GameState, stones);

static_assert(same_frame<player::ShotTarget, library::ShotTarget>());
SAME_FIELD(ShotTarget, x);
SAME_FIELD(ShotTarget, y);
SAME_FIELD(ShotTarget, spin);
SAME_FIELD(ShotTarget, padding);

static_assert(same_frame<player::ShotVector, library::ShotVector>());
SAME_FIELD(ShotVector, x);
SAME_FIELD(ShotVector, y);
SAME_FIELD(ShotVector, spin);
SAME_FIELD(ShotVector, padding);

// And the documented sizes, so that both sides cannot drift together.
static_assert(sizeof(library::GameState) == 184 && sizeof(library::StonePos) == 8);
static_assert(sizeof(library::ShotTarget) == 12 && sizeof(library::ShotVector) == 12);
static_assert(sizeof(library::SimFrame) == 4 + 16 * sizeof(library::StonePos));

#undef SAME_FIELD

} // namespace
