#include "search/candidates.h"

#include "model/end_rules.h"
#include "search/search_params.h"

#include "curling/sheet.h"
#include "model/sheet_geometry.h"

#include <cmath>

namespace {

bool in_house(const StonePos& p) {
    return physics::in_house(p.x, p.y);
}

// The point a shot must pass through so that the line of centres at contact
// carries stone `a` toward `toward`: two radii beyond `a`, away from it.
bool contact_point(const StonePos& a, float tx, float ty, float& x, float& y) {
    const float dx = a.x - tx, dy = a.y - ty;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.05f)) return false;
    x = a.x + 2.0f * STONE_RADIUS * dx / len;
    y = a.y + 2.0f * STONE_RADIUS * dy / len;
    // The shooter comes from the far end: it cannot reach a point behind `a`.
    return y > a.y - STONE_RADIUS;
}

} // namespace

void add_candidate(const SimulatorApi& api, std::vector<Candidate>& out, ShotKind kind, float x,
                   float y, uint8_t spin, float power) {
    if (!physics::in_playing_area(x, y) || !(y < physics::HOG_LINE_Y)) return;
    Candidate c{};
    c.kind = kind;
    c.target.x = x;
    c.target.y = y;
    c.target.spin = spin;
    c.power = power;
    make_shot(api, c);
    out.push_back(c);
}

void add_candidate_both_spins(const SimulatorApi& api, std::vector<Candidate>& out, ShotKind kind,
                              float x, float y, float power) {
    add_candidate(api, out, kind, x, y, 0, power);
    add_candidate(api, out, kind, x, y, 1, power);
}

const char* shot_kind_name(ShotKind kind) {
    switch (kind) {
    case ShotKind::draw:
        return "draw";
    case ShotKind::guard:
        return "guard";
    case ShotKind::come_around:
        return "come-around";
    case ShotKind::freeze:
        return "freeze";
    case ShotKind::take_out:
        return "take-out";
    case ShotKind::hit_and_roll:
        return "hit-and-roll";
    case ShotKind::hit_and_stay:
        return "hit-and-stay";
    case ShotKind::peel:
        return "peel";
    case ShotKind::raise:
        return "raise";
    case ShotKind::double_take_out:
        return "double";
    case ShotKind::tick:
        return "tick";
    case ShotKind::blank:
        return "blank";
    }
    return "shot";
}

void make_shot(const SimulatorApi& api, Candidate& c) {
    c.vec = ShotVector{};
    if (c.power > 0.0f)
        api.CreateHitShot(c.target, c.power, &c.vec);
    else
        api.CreateShot(c.target, &c.vec);
    c.vec.spin = c.target.spin;
}

namespace {

// The end's last stone: nothing follows it, so a sample costs one
// simulation and many more shots can be weighed. Hits on every stone in
// play across its face and the whole range of weights, and draws between
// the grid's points.
void add_last_stone_candidates(const SimulatorApi& api, const GameState& state,
                               std::vector<Candidate>& out) {
    for (int32_t i = 0; i < 15; ++i) {
        if (!stone_in_play(state, i)) continue;
        const StonePos& s = state.stones[i];
        if (!(s.y < physics::HOG_LINE_Y) || !(s.y < TEE_Y + 4.0f)) continue;
        const bool own = (i & 1) == (state.shot_index & 1);
        for (float off : {-0.18f, -0.06f, 0.06f, 0.18f})
            for (float power : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f})
                add_candidate_both_spins(api, out, own ? ShotKind::raise : ShotKind::take_out,
                                         s.x + off, s.y, power);
        for (float power : {1.5f, 2.0f, 6.0f, 12.0f})
            add_candidate_both_spins(api, out, own ? ShotKind::raise : ShotKind::take_out, s.x, s.y,
                                     power);
    }
    for (int32_t iy = -4; iy < 4; ++iy) {
        for (int32_t ix = -4; ix < 4; ++ix) {
            const float x = TEE_X + 0.4f * static_cast<float>(ix) + 0.2f;
            const float y = TEE_Y + 0.4f * static_cast<float>(iy) + 0.2f;
            if (physics::dist2_to_tee(x, y) > 1.75 * 1.75) continue;
            add_candidate_both_spins(api, out, ShotKind::draw, x, y, 0.0f);
        }
    }
}

} // namespace

void generate_candidates(const SimulatorApi& api, const GameState& state,
                         std::vector<Candidate>& out) {
    if (state.shot_index == 15 && search_params().last_stone_candidates)
        add_last_stone_candidates(api, state, out);
    // Draws over the house on a 0.4 m grid, and guards across the zone.
    for (int32_t iy = -4; iy <= 4; ++iy) {
        for (int32_t ix = -4; ix <= 4; ++ix) {
            const float x = TEE_X + 0.4f * static_cast<float>(ix);
            const float y = TEE_Y + 0.4f * static_cast<float>(iy);
            if (physics::dist2_to_tee(x, y) > 1.75 * 1.75) continue;
            add_candidate_both_spins(api, out, ShotKind::draw, x, y, 0.0f);
        }
    }
    for (float y : {7.2f, 8.0f, 9.0f})
        for (int32_t ix = -2; ix <= 2; ++ix)
            add_candidate_both_spins(api, out, ShotKind::guard,
                                     TEE_X + 0.45f * static_cast<float>(ix), y, 0.0f);

    const int32_t parity = state.shot_index & 1;
    const int32_t n = state.shot_index > 16 ? 16 : state.shot_index;
    for (int32_t i = 0; i < n; ++i) {
        if (!stone_in_play(state, i)) continue;
        const StonePos& s = state.stones[i];
        if (!(s.y < physics::HOG_LINE_Y)) continue;
        const bool own = (i & 1) == parity;
        const bool house = in_house(s);
        // Freezes just in front, and come-arounds tucked behind a guard.
        add_candidate_both_spins(api, out, ShotKind::freeze, s.x, s.y + 2.0f * STONE_RADIUS + 0.02f,
                                 0.0f);
        if (!house) {
            for (float behind : {0.6f, 1.2f, 1.8f})
                add_candidate_both_spins(api, out, ShotKind::come_around, s.x, s.y - behind, 0.0f);
        }
        if (guard_is_protected(state, i)) continue;
        // Hits: head-on at three weights, and off centre for a roll.
        const ShotKind heavy = own ? ShotKind::raise : house ? ShotKind::take_out : ShotKind::peel;
        add_candidate_both_spins(api, out, own ? ShotKind::raise : ShotKind::hit_and_stay, s.x, s.y,
                                 1.0f);
        add_candidate_both_spins(api, out, heavy, s.x, s.y, 3.0f);
        add_candidate_both_spins(api, out, heavy, s.x, s.y, 8.0f);
        for (float off : {-0.12f, 0.12f}) {
            add_candidate_both_spins(api, out, own ? ShotKind::raise : ShotKind::hit_and_roll,
                                     s.x + off, s.y, 3.0f);
        }
        // The firm take-out: the further a hit would travel past its target,
        // the less the delivery error moves it sideways at the target, so a
        // firm hit removes a stone far more surely than one thrown to stop
        // near it. Off centre it rolls the shooter out, or away from cover.
        const SearchParams& p = search_params();
        const ShotKind firm = own ? ShotKind::raise : house ? ShotKind::take_out : ShotKind::peel;
        for (float off : {0.0f, -p.firm_offset, p.firm_offset})
            add_candidate_both_spins(api, out, firm, s.x + off, s.y, p.firm_power);
        // A raise of a stone short of the tee onto the button.
        float x, y;
        if (s.y > TEE_Y + 0.3f && contact_point(s, TEE_X, TEE_Y, x, y)) {
            const float dist = std::sqrt(static_cast<float>(physics::dist2_to_tee(s.x, s.y)));
            add_candidate_both_spins(api, out, ShotKind::raise, x, y, dist * 1.15f);
        }
        // Stone i driven into another of the opponent's stones: a double,
        // or a raise take-out when stone i is our own.
        for (int32_t j = 1 - parity; j < n; j += 2) {
            if (j == i || !stone_in_play(state, j)) continue;
            const StonePos& t = state.stones[j];
            const float dx = t.x - s.x, dy = t.y - s.y;
            if (dx * dx + dy * dy > 2.5f * 2.5f || !in_house(t)) continue;
            if (contact_point(s, t.x, t.y, x, y))
                add_candidate_both_spins(
                    api, out, own ? ShotKind::raise : ShotKind::double_take_out, x, y, 5.0f);
        }
    }
}

void append_variants(const SimulatorApi& api, const Candidate& c, float step,
                     std::vector<Candidate>& out) {
    auto variant = [&](float dx, float dy, float power) {
        Candidate v = c;
        v.target.x += dx;
        v.target.y += dy;
        v.power = power;
        make_shot(api, v);
        out.push_back(v);
    };
    variant(-step, 0.0f, c.power);
    variant(step, 0.0f, c.power);
    if (c.power > 0.0f) {
        variant(0.0f, 0.0f, c.power * 0.75f);
        // Past about 25 m a firm hit gains nothing in line and only scatters
        // the stones further.
        if (c.power * 1.33f <= 25.0f) variant(0.0f, 0.0f, c.power * 1.33f);
    } else {
        variant(0.0f, -step, 0.0f);
        variant(0.0f, step, 0.0f);
    }
}
