#include "rules/stone_ranking.h"

#include "model/sheet_geometry.h"

#include <utility>

namespace {

float stone_dist2(const GameState& state, int32_t stone) {
    return dist2_to_tee(state.stones[stone].x, state.stones[stone].y);
}

} // namespace

// A stable insertion sort: a stone moves ahead only when strictly nearer, and
// a comparison with a distance that is not a number never swaps.
void rank_stones(int32_t rank[16], const GameState& state) {
    for (int32_t i = 0; i < 16; ++i)
        rank[i] = i;
    // A shot_index above 16 cannot name more stones than the end has.
    const int32_t n = state.shot_index > 16 ? 16 : state.shot_index;
    for (int32_t i = 1; i < n; ++i) {
        for (int32_t j = i; j > 0; --j) {
            if (!(stone_dist2(state, rank[j]) < stone_dist2(state, rank[j - 1]))) break;
            std::swap(rank[j], rank[j - 1]);
        }
    }
}
