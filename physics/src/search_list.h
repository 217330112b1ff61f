// The searches that may still end in an event: a short list of pairs of
// stones and of a stone and a line, each carried on by conservative
// advancement, and beside it the searches parked until a time before which
// they provably find nothing. Which searches a stone's new stretch of motion
// needs, and which of them wait parked, is decided here.
// Defined here in full, so that the event loop compiles it as its own code:
// the compiler inlines there what is marked so, and the calls of what is kept
// out of line cost less than calls into another unit would.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "contact_search.h"
#include "reach.h"
#include "shot_stones.h"

namespace physics {

// A bound on the search work of one shot, far above any real shot's, for
// inputs so extreme that the searches crawl: the shot then ends the same way.
inline constexpr long MAX_SEARCH_STEPS = 2000000;

// A search chosen to go on is carried at least this far (s) past its time:
// longer than a stone in play can slide (about 32 s from the far back line),
// so that a search once chosen mostly runs to its event in one go instead of
// taking turns with the others, yet never into the absurd times of a stone
// sent at a speed that leaves the sheet within a nanosecond.
inline constexpr double SEARCH_STRIDE = 100.0;

// Lines of the sheet, as the second member of a search entry.
inline constexpr int LEFT = -1, RIGHT = -2, BACK = -3, FAR = -4;

// One pending search: a pair of stones (j >= 0) or a stone and a line
// (j < 0). `time` is the contact's time when `found`, else a time before
// which there is provably none; `probed` marks a pair tried at that time
// and found not to touch while closing there.
struct Search {
    double time;
    bool found, probed;
    int i, j;
    // Bit i and, for a pair, bit j: what drop_stones tests; and DEFERRED.
    unsigned stones;
};
// Marks a search of two moving stones made with only a bound on its time,
// before which they cannot meet: carried on, it starts where it was made, at
// the later start of the two stretches (a change of either would have
// dropped it), so that it runs as it would have then.
inline constexpr unsigned DEFERRED = 1u << 31;

// A search of two moving stones, made at event `made` with only a bound on
// its time, put aside until then: in a pack one of the two mostly changes its
// stretch first, and the search is forgotten unmade.
struct ParkedSearch {
    double time;
    std::int16_t i, j;
    int made;
};

// Parked are the searches of moving pairs made at an event less than
// PARK_BURST after the one before, a burst of contacts as in a pack, where
// most stones are struck again within microseconds: far pairs' until their
// speeds could close their distance, and near pairs' that keep parting for
// PARK_SPAN (s). Longer spans park fewer pairs, shorter ones bring more back.
// Where events are spread out, as in a take-out, parked searches mostly come
// back still needed, and the tests cost more than they save.
inline constexpr double PARK_SPAN = 3e-3;
inline constexpr double PARK_BURST = 1e-4;

// The searches that may still end in an event, kept as a short list: only
// pairs and lines that some remaining path can reach are in it. Beside it,
// the parked searches, which the event loop sees only as their least time:
// they are neither scanned nor dropped at each event, but come back into the
// list when the list reaches that time, the stale ones (a stone changed
// since they were made) left out then. Each pair has one search at most, in
// the list or parked and not stale.
struct SearchList {
    Search items[MAX_STONES * (MAX_STONES + 7) / 2];
    int size = 0;
    long budget = MAX_SEARCH_STEPS;
    static constexpr int PARK_ROOM = 256;
    ParkedSearch parked[PARK_ROOM];
    int parked_size = 0;
    double parked_least = NEVER; // NEVER while none is parked
    int event = 0;               // events played so far
    // The current event's time and the one before's: the shot's start is no
    // event, so that the searches made there are never made in a burst.
    double event_time = 0.0, previous_time = -NEVER;
    int changed[MAX_STONES] = {}; // the event at which each stone's stretch last changed

    // Starts the next event, at time t.
    void next_event(double t) {
        ++event;
        previous_time = event_time;
        event_time = t;
    }
    // Whether the current event comes within PARK_BURST of the one before.
    bool in_burst() const { return event_time - previous_time < PARK_BURST; }
    // Marks stone s's stretch as changed by the current event.
    void change(int s) { changed[s] = event; }
    // Parks the search of the pair i < j until `time`; false where there is no room.
    bool park(double time, int i, int j) {
        if (parked_size == PARK_ROOM) return false;
        parked[parked_size++] = {time, static_cast<std::int16_t>(i), static_cast<std::int16_t>(j),
                                 event};
        parked_least = std::min(parked_least, time);
        return true;
    }

    void drop_stone(int s) { drop_stones(s, s); }
    // Drops every search that involves stone a or stone b.
    void drop_stones(int a, int b) {
        const unsigned dropped = (1u << a) | (1u << b);
        int n = 0; // the searches before the first dropped one stay where they are
        while (n < size && (items[n].stones & dropped) == 0)
            ++n;
        // Each search is written on and kept by the count alone: in a pack
        // the kept and the dropped alternate at random, which a branch
        // would guess wrong half the time.
        for (int k = n + 1; k < size; ++k) {
            const Search e = items[k];
            items[n] = e;
            n += (e.stones & dropped) == 0;
        }
        size = n;
    }
};

// The time a stone at speed v needs to slide a path of length g: its speed
// falls linearly, so no search is needed to start this far ahead.
inline double time_to_slide(double v, double g) {
    if (g <= 0) return 0.0;
    const double left = v * v - 2.0 * DECELERATION * g;
    if (left < 0) return NEVER;
    return 2.0 * g / (v + std::sqrt(left));
}

// Carries one search on from its time, up to `limit`.
[[gnu::noinline]] inline void advance(Search& e, const ShotStones& st, double limit, long& budget) {
    e.probed = false; // it moves on from the time it was tried at
    const StoneMotion& m = st.motion[e.i];
    if (e.j >= 0) {
        const StoneMotion& n = st.motion[e.j];
        const bool m_moving = moving_at(m, e.time), n_moving = moving_at(n, e.time);
        if (m_moving && n_moving) {
            // The proof, for straight stones only, of parted_for_good, whose
            // other tests (moving, the same start) hold here.
            if (e.time == m.t0 && e.time == n.t0 && m.sigma == 0.0 && n.sigma == 0.0 &&
                std::max(m.stop, n.stop) <= limit && straight_pair_parted(m, n))
                e.time = NEVER; // the pair that just collided, mostly: its search is not needed
            else
                e.found = advance_to_contact(m, n, e.time, limit, budget);
        } else if (m_moving) {
            e.found = advance_to_resting(m, n.x0 + n.kx, n.y0 + n.ky, e.time, limit, budget);
        } else if (n_moving) {
            e.found = advance_to_resting(n, m.x0 + m.kx, m.y0 + m.ky, e.time, limit, budget);
        } else {
            e.found = advance_to_contact(m, n, e.time, limit, budget); // both at rest: NEVER
        }
    } else if (e.j == LEFT)
        e.found = advance_to_crossing<false, false>(m, LEFT_LINE, e.time, limit, budget);
    else if (e.j == RIGHT)
        e.found = advance_to_crossing<false, true>(m, RIGHT_LINE, e.time, limit, budget);
    else if (e.j == BACK)
        e.found = advance_to_crossing<true, false>(m, BACK_LIMIT, e.time, limit, budget);
    else
        e.found = advance_to_crossing<true, true>(m, FAR_LIMIT, e.time, limit, budget);
}

// As advance for a search of the list, which may have been deferred.
inline void carry_on(Search& e, const ShotStones& st, double limit, long& budget) {
    if (e.stones & DEFERRED) {
        e.stones &= ~DEFERRED;
        e.time = std::max(st.motion[e.i].t0, st.motion[e.j].t0);
    }
    advance(e, st, limit, budget);
}

// Brings the parked searches due by `least` back, each carried on at once
// from where it was made, as add_searches carries a search on: only one that
// may still end in an event takes a place in the list. Forgets the stale
// ones, due or not.
[[gnu::noinline]] inline void release_parked(SearchList& list, const ShotStones& st, double least) {
    int n = 0;
    double next = NEVER;
    for (int k = 0; k < list.parked_size; ++k) {
        const ParkedSearch p = list.parked[k];
        const bool live = list.changed[p.i] <= p.made && list.changed[p.j] <= p.made;
        if (live && p.time <= least) {
            Search e = {p.time, false, false, p.i, p.j, 1u << p.i | 1u << p.j | DEFERRED};
            carry_on(e, st, p.time + SEARCH_STRIDE, list.budget);
            if (e.time < NEVER) list.items[list.size++] = e;
            continue;
        }
        // Kept by the count alone: stale and waiting come in no order a
        // branch could learn.
        list.parked[n] = p;
        n += live;
        next = live ? std::min(next, p.time) : next;
    }
    list.parked_size = n;
    list.parked_least = next;
}

// The searches of two moving stones farther apart than DEFER_GAP beyond
// touching, and than their speeds cover in DEFER_TIME, wait parked in a burst
// with a bound on their time (DEFER_REACH is touching with a margin that
// covers the rounding of the distance). Any values from 0.1 mm and 0.1 ms to
// 1 cm and 0.1 s do about as well in a pack.
inline constexpr double DEFER_REACH = 2.0 * STONE_RADIUS + 1e-6;
inline constexpr double DEFER_GAP = 1e-3;
inline constexpr double DEFER_TIME = 1e-2;

// The length of (dx, dy).
inline double distance(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// Adds the searches of stone s, whose stretch of motion starts at t, with
// the lines and every other stone but `skip` (its old searches must be
// dropped first). A search with a line or a resting stone starts at the
// earliest time its event could come, as the straight distance tells it; one
// with a moving stone is carried on at once or, in a burst, parked: far from
// it, until the time that the two speeds need to close their distance, and
// where the two keep parting, for PARK_SPAN. The other stones are taken in
// slot order.
// The quick test picks out the stones worth the exact box test; `quick` off
// skips it where most pass, as for the stone delivered at a shot's start.
// Inlined where it is called: the call and its registers cost a tenth of its
// work.
[[gnu::always_inline]] inline void add_searches(SearchList& list, const ShotStones& st,
                                                const Roster& roster, const Reach* reach,
                                                const Boxes& boxes, int s, int skip, double t,
                                                bool quick = true) {
    // Stone s is in play: its searches, the only source of its events, went
    // when it left.
    const Reach& r = reach[s];
    const unsigned own = 1u << s;
    const unsigned others = roster.mask & ~own & ~(skip >= 0 ? 1u << skip : 0u);
    // The slots that may meet s, among which the exact test decides.
    const unsigned near = quick ? others & boxes.quick.meeting(s) : others;
    const double lo_x = boxes.lo_x[s], hi_x = boxes.hi_x[s];
    const double lo_y = boxes.lo_y[s], hi_y = boxes.hi_y[s];
    auto boxes_meet = [&](int k) {
        return lo_x <= boxes.hi_x[k] && boxes.lo_x[k] <= hi_x && lo_y <= boxes.hi_y[k] &&
               boxes.lo_y[k] <= hi_y;
    };
    // Where the next search goes, kept here while the searches are added,
    // so that each add does not read and write the list's size again.
    Search* end = list.items + list.size;
    // A search of a pair with a moving stone is carried on at once, as far
    // as the event loop would carry it when it came first: the choice among
    // contacts does not depend on when their searches were carried on, and
    // one that ends without an event then takes no place in the list.
    auto add_now = [&](int i, int j, unsigned stones) {
        Search e = {t, false, false, i, j, stones};
        advance(e, st, t + SEARCH_STRIDE, list.budget);
        if (e.time < NEVER) *end++ = e;
    };
    if (!r.moving) {
        // A stone at rest meets only the stones that move, along their chords.
        for (unsigned left = near; left != 0; left &= left - 1) {
            const int k = std::countr_zero(left);
            if (!boxes_meet(k) || !moving_at(st.motion[k], t)) continue;
            if (!chord_reaches(reach[k], r.x - reach[k].x, r.y - reach[k].y)) continue;
            add_now(std::min(s, k), std::max(s, k), own | 1u << k);
        }
        list.size = static_cast<int>(end - list.items);
        return;
    }
    const double v = st.motion[s].v0;
    const bool straight = st.motion[s].sigma == 0.0;
    auto add = [&](double ahead, int i, int j, unsigned stones) {
        if (ahead < NEVER) *end++ = {t + ahead, false, false, i, j, stones};
    };
    if (r.min_x <= LEFT_LINE) add(time_to_slide(v, r.x - LEFT_LINE), s, LEFT, own);
    if (r.max_x >= RIGHT_LINE) add(time_to_slide(v, RIGHT_LINE - r.x), s, RIGHT, own);
    if (r.min_y <= BACK_LIMIT) add(time_to_slide(v, r.y - BACK_LIMIT), s, BACK, own);
    if (r.max_y >= FAR_LIMIT) add(time_to_slide(v, FAR_LIMIT - r.y), s, FAR, own);
    for (unsigned left = near; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        if (!boxes_meet(k)) continue;
        if (moving_at(st.motion[k], t)) {
            // Two moving stones: their search is made where their chords can
            // meet. In a burst, far apart, they cannot touch before their two
            // speeds have closed their distance less touching, and one of
            // them is mostly struck again before that: the search is parked
            // until then, carried on only if it is still needed. Stone k lies
            // within the path slid since its stretch began of where that
            // began, so no state of it is needed. Where no room is left to
            // park it, it waits deferred in the list. Near and parting, the
            // pair is mostly changed again before it could turn to meet.
            const Reach& q = reach[k];
            const double dx = q.x - r.x, dy = q.y - r.y, d2 = dx * dx + dy * dy;
            if (!chords_may_meet(r, q, d2)) continue;
            const int i = std::min(s, k), j = std::max(s, k);
            const unsigned pair = own | 1u << k;
            if (list.in_burst()) {
                const StoneMotion& mk = st.motion[k];
                const double speeds = v + mk.v0;
                const double reach_now = DEFER_REACH + mk.v0 * (t - mk.t0);
                const double beyond = reach_now + std::max(DEFER_GAP, DEFER_TIME * speeds);
                if (d2 > beyond * beyond) {
                    const double wait = (std::sqrt(d2) - reach_now) / speeds * (1.0 - 1e-9);
                    if (!list.park(t + wait, i, j))
                        *end++ = {t + wait, false, false, i, j, pair | DEFERRED};
                    continue;
                }
                if (keeps_parting(st.motion[s], mk, t, PARK_SPAN) &&
                    list.park(t + PARK_SPAN * (1.0 - 1e-9), i, j))
                    continue;
            }
            add_now(i, j, pair);
            continue;
        }
        // A stone at rest is a point the chord must pass near; one that
        // stopped at the end of its stretch is kept without that test. The
        // rest point is the stone's place for both (x0 + 0 for the first).
        const Reach& q = reach[k];
        const double px = q.rest_x - r.x, py = q.rest_y - r.y;
        if (!q.moving && !chord_reaches(r, px, py)) continue;
        // A straight stone that does not head toward a point only draws away
        // from it: it never closes on the stone there.
        if (straight && px * r.sx + py * r.sy <= 0) continue;
        const double gap = distance(px, py) - 2.0 * STONE_RADIUS;
        add(time_to_slide(v, gap - CONTACT_GAP), std::min(s, k), std::max(s, k), own | 1u << k);
    }
    list.size = static_cast<int>(end - list.items);
}

} // namespace physics
