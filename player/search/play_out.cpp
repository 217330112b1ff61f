#include "search/play_out.h"

#include "model/end_rules.h"
#include "search/search_params.h"

#include "curling/rng.h"
#include "curling/rules.h"
#include "curling/sheet.h"
#include "model/sheet_geometry.h"

#include <cstring>

namespace {

ShotVector hit(const SimulatorApi& api, const StonePos& s, float dx, float power, uint8_t spin) {
    return hit_shot(api, s.x + dx, s.y, power, spin);
}

// The stone of parity `side` (or of either side when -1) nearest the tee
// inside the house, or -1.
int32_t nearest_in_house(const GameState& state, int32_t side) {
    const double house2 = physics::HOUSE_RADIUS * physics::HOUSE_RADIUS;
    double best = house2;
    int32_t found = -1;
    for (int32_t i = 0; i < 16; ++i) {
        if (side >= 0 && (i & 1) != side) continue;
        if (!stone_in_play(state, i)) continue;
        const double d2 = physics::dist2_to_tee(state.stones[i].x, state.stones[i].y);
        if (d2 < best) best = d2, found = i;
    }
    return found;
}

// The end's last stone: a draw to the button beats an opponent's shot stone
// lying further than the draw's error from the tee, and adds a point to one
// of the side's own; a stone of theirs nearer is hit to stay.
ShotVector last_stone(const SimulatorApi& api, const GameState& state, int32_t shot_stone,
                      uint8_t spin) {
    const int32_t own = state.shot_index & 1;
    if (shot_stone >= 0 && (shot_stone & 1) != own) {
        const StonePos& s = state.stones[shot_stone];
        if (physics::dist2_to_tee(s.x, s.y) < 0.45 * 0.45) return hit(api, s, 0.0f, 5.0f, spin);
    }
    return draw_shot(api, TEE_X, TEE_Y, spin);
}

} // namespace

ShotVector draw_shot(const SimulatorApi& api, float x, float y, uint8_t spin) {
    ShotTarget t{};
    t.x = x;
    t.y = y;
    t.spin = spin;
    ShotVector v{};
    api.CreateShot(t, &v);
    v.spin = spin;
    return v;
}

ShotVector hit_shot(const SimulatorApi& api, float x, float y, float power, uint8_t spin) {
    ShotTarget t{};
    t.x = x;
    t.y = y;
    t.spin = spin;
    ShotVector v{};
    api.CreateHitShot(t, power, &v);
    v.spin = spin;
    return v;
}

// The splitmix64 sequence: the mixer of the state, then the state's step.
uint64_t SearchRng::next() {
    const uint64_t z = physics::mix_seed(state);
    state += 0x9E3779B97F4A7C15ull;
    return z;
}

float SearchRng::uniform() {
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

void play_shot(const SimulatorApi& api, GameState& state, const ShotVector& vec, float spread,
               uint64_t& simulations) {
    ++simulations;
    if (state.shot_index >= 0 && state.shot_index < physics::FREE_GUARD_ZONE_SHOTS) {
        GameState before;
        std::memcpy(&before, &state, sizeof before);
        api.Simulation(&state, vec, spread, nullptr, -1);
        apply_free_guard_zone(before, state);
        return;
    }
    api.Simulation(&state, vec, spread, nullptr, -1);
}

ShotVector rollout_shot(const SimulatorApi& api, const GameState& state, SearchRng& rng) {
    const int32_t own = state.shot_index & 1;
    const int32_t shot_stone = nearest_in_house(state, -1);
    const float r = rng.uniform();
    const uint8_t spin = static_cast<uint8_t>(rng.next() & 1);
    const float jx = rng.uniform() - 0.5f, jy = rng.uniform() - 0.5f;
    const SearchParams& p = search_params();
    if (p.rollout_last_stone && state.shot_index == 15)
        return last_stone(api, state, shot_stone, spin);
    // Hits as firm as the search's own: a play-out whose opponent misses a
    // third of its take-outs makes open draws look safe.
    const float power = p.rollout_hit_power + p.rollout_hit_jitter * jy;
    if (shot_stone >= 0 && (shot_stone & 1) != own) {
        if (r < p.rollout_hit_share)
            return hit(api, state.stones[shot_stone], 0.1f * jx, power, spin);
        return draw_shot(api, TEE_X + 0.8f * jx, TEE_Y + 0.8f * jy, spin);
    }
    if (shot_stone >= 0) {
        const int32_t theirs = nearest_in_house(state, 1 - own);
        if (theirs >= 0 && r < 0.35f) return hit(api, state.stones[theirs], 0.1f * jx, power, spin);
        if (r < 0.65f && state.shot_index < 12)
            return draw_shot(api, state.stones[shot_stone].x + 0.4f * jx, TEE_Y + 3.2f + 1.6f * jy,
                             spin);
        return draw_shot(api, TEE_X + 1.2f * jx, TEE_Y + 1.2f * jy, spin);
    }
    if (state.shot_index < 6 && r < 0.4f)
        return draw_shot(api, TEE_X + 0.8f * jx, TEE_Y + 3.3f + 1.4f * jy, spin);
    return draw_shot(api, TEE_X + 1.0f * jx, TEE_Y + 1.0f * jy, spin);
}

void play_out_end(const SimulatorApi& api, GameState& state, float spread, SearchRng& rng,
                  uint64_t& simulations) {
    while (state.shot_index >= 0 && state.shot_index < 16) {
        const ShotVector vec = rollout_shot(api, state, rng);
        play_shot(api, state, vec, spread, simulations);
    }
}
