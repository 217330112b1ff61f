#include "search/calls.h"

#include "model/end_rules.h"
#include "search/search_params.h"

#include "curling/sheet.h"
#include "model/sheet_geometry.h"

#include <algorithm>

namespace {

// Guards worth playing around or removing lie within this of the centre line.
constexpr float GUARD_HALF_WIDTH = 1.3f;

// The head as the side to deliver sees it.
struct Head {
    int32_t own_parity;
    int32_t shot; // stone nearest the tee in the house, or -1
    bool shot_is_own;
    int32_t theirs[8]; // the opponent's stones in the house, nearest first
    int32_t their_count;
    int32_t guards[16]; // stones in front of the house near the centre line
    int32_t guard_count;
};

Head read_head(const GameState& state) {
    Head h{};
    h.own_parity = state.shot_index & 1;
    h.shot = -1;
    float d2[16];
    int32_t in_house[16], n = 0;
    for (int32_t i = 0; i < 16; ++i) {
        if (!stone_in_play(state, i)) continue;
        const StonePos& p = state.stones[i];
        d2[i] = static_cast<float>(physics::dist2_to_tee(p.x, p.y));
        if (physics::in_house(p.x, p.y))
            in_house[n++] = i;
        else if (p.y > TEE_Y && p.y < static_cast<float>(physics::HOG_LINE_Y) &&
                 std::abs(p.x - TEE_X) < GUARD_HALF_WIDTH)
            h.guards[h.guard_count++] = i;
    }
    std::sort(in_house, in_house + n, [&](int32_t a, int32_t b) { return d2[a] < d2[b]; });
    if (n > 0) {
        h.shot = in_house[0];
        h.shot_is_own = (h.shot & 1) == h.own_parity;
    }
    for (int32_t k = 0; k < n; ++k)
        if ((in_house[k] & 1) != h.own_parity && h.their_count < 8)
            h.theirs[h.their_count++] = in_house[k];
    return h;
}

// A guard lies on the path to `p`: in front of it, within a stone's width.
int32_t guard_in_front(const GameState& state, const StonePos& p) {
    for (int32_t i = 0; i < 16; ++i) {
        if (!stone_in_play(state, i)) continue;
        const StonePos& g = state.stones[i];
        if (g.y > p.y + 2.5f * STONE_RADIUS && std::abs(g.x - p.x) < 2.2f * STONE_RADIUS) return i;
    }
    return -1;
}

// The spin of a call played with one spin only, by the side of the centre
// line it is aimed at (the calls that matter most are played with both).
uint8_t spin_toward(float x) {
    return x < TEE_X ? 0 : 1;
}

// A come-around: a draw that comes to rest in the house behind guard `g`.
void push_come_around(const SimulatorApi& api, std::vector<Candidate>& out, const StonePos& g) {
    const float y = std::clamp(g.y - 2.2f, TEE_Y - 0.3f, TEE_Y + 1.2f);
    add_candidate_both_spins(api, out, ShotKind::come_around, g.x, y, 0.0f);
}

} // namespace

void curler_calls(const SimulatorApi& api, const GameState& state, const GameOutlook& outlook,
                  std::vector<Candidate>& out) {
    const Head h = read_head(state);
    const int32_t s = state.shot_index;
    const float firm = search_params().firm_power;
    const bool keep_clean = !outlook.hammer && outlook.diff > 0;
    if (h.shot >= 0 && !h.shot_is_own) {
        const StonePos& t = state.stones[h.shot];
        add_candidate_both_spins(api, out, ShotKind::take_out, t.x, t.y, firm);
        add_candidate_both_spins(api, out, ShotKind::hit_and_stay, t.x, t.y, 1.5f);
        add_candidate_both_spins(api, out, ShotKind::draw, TEE_X, TEE_Y, 0.0f);
        add_candidate_both_spins(api, out, ShotKind::freeze, t.x, t.y + 2.0f * STONE_RADIUS + 0.02f,
                                 0.0f);
        if (const int32_t g = guard_in_front(state, t); g >= 0)
            push_come_around(api, out, state.stones[g]);
        for (float off : {-0.1f, 0.1f})
            add_candidate(api, out, ShotKind::hit_and_roll, t.x + off, t.y, spin_toward(t.x + off),
                          3.0f);
    } else if (h.shot >= 0) {
        const StonePos& t = state.stones[h.shot];
        if (keep_clean && h.their_count > 0) {
            const StonePos& o = state.stones[h.theirs[0]];
            add_candidate_both_spins(api, out, ShotKind::take_out, o.x, o.y, firm);
        }
        if (s < 14 && guard_in_front(state, t) < 0 && !keep_clean)
            add_candidate(api, out, ShotKind::guard, t.x, TEE_Y + 3.0f, spin_toward(t.x), 0.0f);
        if (h.their_count > 0 && !keep_clean) {
            const StonePos& o = state.stones[h.theirs[0]];
            add_candidate_both_spins(api, out, ShotKind::take_out, o.x, o.y, firm);
        }
        const float side = t.x < TEE_X ? 0.6f : -0.6f;
        add_candidate_both_spins(api, out, ShotKind::draw, TEE_X + side, TEE_Y + 0.3f, 0.0f);
    } else {
        if (s < 8 && !keep_clean) {
            if (outlook.hammer) {
                add_candidate(api, out, ShotKind::guard, TEE_X - 0.9f, TEE_Y + 3.2f, 0, 0.0f);
                add_candidate(api, out, ShotKind::guard, TEE_X + 0.9f, TEE_Y + 3.2f, 1, 0.0f);
            } else {
                add_candidate_both_spins(api, out, ShotKind::guard, TEE_X, TEE_Y + 3.2f, 0.0f);
            }
        }
        add_candidate_both_spins(api, out, ShotKind::draw, TEE_X, TEE_Y, 0.0f);
        add_candidate_both_spins(api, out, ShotKind::draw, TEE_X, TEE_Y + 1.0f, 0.0f);
    }
    // Around, off or past the guards.
    for (int32_t k = 0; k < h.guard_count; ++k) {
        const int32_t g = h.guards[k];
        const StonePos& p = state.stones[g];
        if (!keep_clean) push_come_around(api, out, p);
        if ((g & 1) == h.own_parity) continue;
        if (!guard_is_protected(state, g))
            add_candidate_both_spins(api, out, ShotKind::peel, p.x, p.y, firm);
        // A tick moves the guard aside without removing it: fair under the
        // free guard zone.
        const float off = p.x < TEE_X ? 0.16f : -0.16f;
        add_candidate(api, out, ShotKind::tick, p.x + off, p.y, spin_toward(p.x - off), 1.2f);
    }
    // Doubles of the opponent's two nearest.
    if (h.their_count >= 2) {
        const StonePos& a = state.stones[h.theirs[0]];
        const StonePos& b = state.stones[h.theirs[1]];
        const StonePos& front = a.y > b.y ? a : b;
        const float off = (a.y > b.y ? b.x - a.x : a.x - b.x) > 0.0f ? -0.08f : 0.08f;
        add_candidate_both_spins(api, out, ShotKind::double_take_out, front.x + off, front.y, 5.0f);
    }
    // The blank: the hammer's stone thrown through the house when nothing of
    // the opponent's counts and one point would cost the hammer.
    if (outlook.hammer && s >= 13 && (h.shot < 0 || h.shot_is_own))
        add_candidate(api, out, ShotKind::blank, TEE_X + HOUSE_RADIUS + STONE_RADIUS, TEE_Y, 0,
                      3.0f);
    if (outlook.hammer && s >= 13 && h.shot >= 0 && !h.shot_is_own && h.their_count == 1) {
        const StonePos& t = state.stones[h.shot];
        add_candidate(api, out, ShotKind::blank, t.x + (t.x < TEE_X ? 0.12f : -0.12f), t.y,
                      spin_toward(t.x), 6.0f);
    }
}
