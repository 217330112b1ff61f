/*
 * Builds one hit per spin, replays both from the same position with the library's random error,
 * and returns the hit that cleared the target from the house more often, with the counts behind
 * it.
 */
#include "rules/takeout_chooser.h"

#include "model/sheet_geometry.h"

#include <cstring>

TakeoutChoice choose_takeout(const SimulatorApi& api, const GameState& state, int32_t stone_index) {
    ShotTarget target{};
    target.x = state.stones[stone_index].x;
    target.y = state.stones[stone_index].y;
    ShotVector vec[CANDIDATE_COUNT]{};
    for (uint32_t i = 0; i < CANDIDATE_COUNT; ++i) {
        target.spin = static_cast<uint8_t>(i);
        api.CreateHitShot(target, HIT_POWER, &vec[i]);
    }

    // One scratch record for all trials; every trial starts from a whole
    // copy of the live state, padding included.
    GameState scratch;
    TakeoutChoice choice{};
    uint32_t* count = choice.count;
    for (uint32_t trial = 0; trial < TRIAL_COUNT; ++trial) {
        for (uint32_t i = 0; i < CANDIDATE_COUNT; ++i) {
            std::memcpy(&scratch, &state, sizeof scratch);
            api.Simulation(&scratch, vec[i], DEFAULT_SPREAD, nullptr, -1);
            const StonePos& stone = scratch.stones[stone_index];
            // Only the target stone is judged, wherever the shooter and the other stones end up.
            if (!is_in_house(stone.x, stone.y)) ++count[i];
        }
    }

    uint32_t best_count = 0;
    for (uint32_t i = 0; i < CANDIDATE_COUNT; ++i) {
        // Strictly greater, so counts of 40 and 40 keep spin 0, as do 0 and 0.
        if (count[i] > best_count) {
            best_count = count[i];
            choice.best_num = i;
        }
    }
    choice.vec = vec[choice.best_num];
    return choice;
}
