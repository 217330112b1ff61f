/*
 * Ranks the stones by distance to the tee and lets the first one alone decide the shot. Its place
 * in or out of the house, its side and its squared distance are tested in that order, and the
 * first match ends the decision. Only the take-out branch runs trials and writes diagnostics.
 */
#include "rules/shot_decision.h"

#include "model/sheet_geometry.h"
#include "rules/stone_ranking.h"
#include "rules/takeout_chooser.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

void draw_to(const SimulatorApi& api, float x, float y, uint8_t spin, ShotVector& out) {
    ShotTarget pos{};
    pos.x = x;
    pos.y = y;
    pos.spin = spin;
    api.CreateShot(pos, &out);
}

// The chooser's three lines: each spin's count of trials, then the choice.
void report_takeout(const TakeoutChoice& choice, Output& diagnostics) {
    // Three ten-digit numbers would make a line of 40 characters, so 64 bytes never cut it short.
    char line[64];
    for (uint32_t i = 0; i < CANDIDATE_COUNT; ++i) {
        std::snprintf(line, sizeof line, "shot[%" PRIu32 "] (%" PRIu32 "/%" PRIu32 ")", i,
                      choice.count[i], TRIAL_COUNT);
        diagnostics.diagnostic(line);
    }
    std::snprintf(line, sizeof line, "best_num = %" PRIu32, choice.best_num);
    diagnostics.diagnostic(line);
}

void take_out(const SimulatorApi& api, const GameState& state, int32_t stone_index, ShotVector& out,
              Output& diagnostics) {
    const TakeoutChoice choice = choose_takeout(api, state, stone_index);
    report_takeout(choice, diagnostics);
    out = choice.vec;
}

} // namespace

void decide_shot(const SimulatorApi& api, const GameState& state, ShotVector& out,
                 Output& diagnostics) {
    int32_t rank[16];
    rank_stones(rank, state);
    // Before the first delivery the ranking still yields 0, so slot 0's stored position is read.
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
            take_out(api, state, s, out, diagnostics);
        else
            draw_to(api, TEE_X, TEE_Y, 0, out);
        return;
    }
    // At exactly 1.5 the sides differ: an opponent's stone gets the tee draw, an own stone falls
    // through to the guard.
    if (d > NEAR_TEE_DIST2) {
        draw_to(api, TEE_X, TEE_Y, 0, out);
        return;
    }
    // Larger y is nearer the thrower, so a stone at y 5.0 gets its guard at 6.5.
    const float guard_y = y + GUARD_OFFSET_Y;
    draw_to(api, x, guard_y, x < TEE_X ? 0 : 1, out);
}
