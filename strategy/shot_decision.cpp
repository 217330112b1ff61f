/*
 * Chooses one shot from the stone that rank_stones puts first. Outside the house that stone calls
 * for a draw on the tee line; inside, its side and squared distance to the tee decide between a
 * takeout, a draw to the tee and a draw offset from the stone.
 */
#include "strategy/shot_decision.h"

#include "strategy/sheet_geometry.h"
#include "strategy/stone_ranking.h"
#include "strategy/takeout_chooser.h"

#include <cstdint>

namespace {

void draw_to(const SimulatorApi& api, float x, float y, uint8_t spin, ShotVector& out) {
    ShotTarget pos{};
    pos.x = x;
    pos.y = y;
    pos.spin = spin;
    api.CreateShot(pos, &out);
}

} // namespace

void decide_shot(const SimulatorApi& api, const GameState& state, ShotVector& out) {
    int32_t rank[16];
    rank_stones(rank, state);
    const int32_t s = rank[0];
    const float x = state.stones[s].x;
    const float y = state.stones[s].y;

    if (!is_in_house(x, y)) {
        draw_to(api, TEE_X, state.shot_index < 1 ? OPENING_DRAW_Y : TEE_Y, 0, out);
        return;
    }
    const float d = dist2_to_tee(x, y);
    // Stones of the side about to deliver share the parity of shot_index;
    // the bit test is right for negative values too.
    const bool own = (s & 1) == (state.shot_index & 1);
    if (!own) {
        if (d < NEAR_TEE_DIST2)
            choose_takeout(api, state, s, out);
        else
            draw_to(api, TEE_X, TEE_Y, 0, out);
        return;
    }
    // At exactly NEAR_TEE_DIST2 an own stone goes on to the offset draw, while the other side's
    // gets a draw to the tee.
    if (d > NEAR_TEE_DIST2) {
        draw_to(api, TEE_X, TEE_Y, 0, out);
        return;
    }
    const float guard_y = y + GUARD_OFFSET_Y;
    draw_to(api, x, guard_y, x < TEE_X ? 0 : 1, out);
}
