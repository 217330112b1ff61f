#include "shot_engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "box_mask.h"
#include "collision.h"
#include "contact_search.h"
#include "curling/sheet.h"

namespace physics {

namespace {

constexpr double LEFT_LINE = STONE_RADIUS;
constexpr double RIGHT_LINE = SHEET_WIDTH - STONE_RADIUS;
constexpr double BACK_LIMIT = BACK_LINE_Y - STONE_RADIUS;
constexpr double FAR_LIMIT = FAR_BACK_LINE_Y + STONE_RADIUS;
constexpr long long MAX_SAMPLES = 1000000000LL;
// A search chosen to go on is carried at least this far (s) past its time:
// longer than a stone in play can slide (about 32 s from the far back line),
// so that a search once chosen mostly runs to its event in one go instead of
// taking turns with the others, yet never into the absurd times of a stone
// sent at a speed that leaves the sheet within a nanosecond.
constexpr double SEARCH_STRIDE = 100.0;

// What the event search knows of one stone's current stretch of motion. The
// rest of its path lies inside the ellipse with foci at its start and its
// rest point whose distances sum to the path length, v^2 / (2a); that stays
// true for every later instant of the stretch.
struct Reach {
    bool moving;
    double x, y, rest_x, rest_y;
    // The rest are set for a moving stone only. Its chord, the segment from
    // its start to its rest point, with its length squared and (set by
    // aim_chord) the inverse of its length.
    double sx, sy, len2, inv_len;
    double bend; // how far the path may stray from the chord, with a margin
    // The square of the farthest a resting stone's centre may lie from the
    // chord and still be touched, 2R and the bend with their margins (the
    // margins cover the rounding of the chord's length).
    double touch2;
    double min_x, max_x, min_y, max_y; // bounding box of that ellipse
};

// The stones' boxes widened by half the touching distance on every side, by
// slot: two stones can touch only where their widened boxes overlap, a test
// of four comparisons that rejects most pairs. A stone out of play has an
// empty box, which overlaps nothing. `quick` holds coarse copies that pick
// out, sixteen slots at once, those worth the exact test.
struct Boxes {
    static constexpr double HALF_REACH = STONE_RADIUS + 0.5e-9;
    double lo_x[MAX_STONES], hi_x[MAX_STONES], lo_y[MAX_STONES], hi_y[MAX_STONES];
    BoxMask quick;

    void set(int i, const Reach& p) {
        lo_x[i] = p.min_x - HALF_REACH;
        hi_x[i] = p.max_x + HALF_REACH;
        lo_y[i] = p.min_y - HALF_REACH;
        hi_y[i] = p.max_y + HALF_REACH;
        quick.set(i, lo_x[i], hi_x[i], lo_y[i], hi_y[i]);
    }
    // As set for the reach of a stone at rest at (x, y).
    void set_point(int i, double x, double y) {
        lo_x[i] = (x - 1e-9) - HALF_REACH;
        hi_x[i] = (x + 1e-9) + HALF_REACH;
        lo_y[i] = (y - 1e-9) - HALF_REACH;
        hi_y[i] = (y + 1e-9) + HALF_REACH;
        quick.set(i, lo_x[i], hi_x[i], lo_y[i], hi_y[i]);
    }
    void clear(int i) {
        lo_x[i] = lo_y[i] = NEVER;
        hi_x[i] = hi_y[i] = -NEVER;
        quick.clear(i);
    }
};

// Centre distance at which two stones touch, with a margin for rounding.
constexpr double TOUCH_REACH = 2.0 * STONE_RADIUS + 1e-9;

// Fills p with the reach of the stretch m. A stone at rest is a point, with
// the margin: only its position and its box are set. Inlined, as add_searches.
[[gnu::always_inline]] inline void fill_reach(Reach& p, const StoneMotion& m) {
    p.moving = m.v0 > 0;
    p.x = m.x0;
    p.y = m.y0;
    p.rest_x = m.x0 + m.kx;
    p.rest_y = m.y0 + m.ky;
    if (!p.moving) {
        p.min_x = p.x - 1e-9;
        p.max_x = p.x + 1e-9;
        p.min_y = p.y - 1e-9;
        p.max_y = p.y + 1e-9;
        return;
    }
    const double path = m.v0 * m.v0 * PATH_PER_SQUARED_SPEED;
    const double dx = p.rest_x - p.x, dy = p.rest_y - p.y;
    p.sx = dx;
    p.sy = dy;
    p.len2 = dx * dx + dy * dy;
    // How far the path can stray from its chord: with u = 1 - s the path is
    // z0 + K (1 - u^(2 (1 - i sigma))) and its distance from the chord
    // |K| u^2 |sin(2 sigma ln u)|, at most |K| |sigma| / e (the most of
    // u^2 |ln u| is 1 / 2e); 0 without curl.
    const double bend_share = std::fabs(m.sigma) * (1.0 / 2.718281828);
    const double bend =
        bend_share > 0 ? std::sqrt(p.len2) * bend_share * (1.0 + 1e-12) + 1e-9 : 0.0;
    p.bend = bend;
    const double within = TOUCH_REACH + bend;
    p.touch2 = within * within;
    // Half extents of the ellipse; the margin covers rounding in the path ends.
    // A straight path is its chord, whose ellipse is the chord itself.
    const double half = path / 2.0, margin = 1e-9 + 1e-12 * path;
    const bool straight = m.sigma == 0.0;
    const double hx =
        (straight ? std::fabs(dx) / 2.0 : std::sqrt(std::max(0.0, half * half - dy * dy / 4.0))) +
        margin;
    const double hy =
        (straight ? std::fabs(dy) / 2.0 : std::sqrt(std::max(0.0, half * half - dx * dx / 4.0))) +
        margin;
    const double cx = (p.x + p.rest_x) / 2.0, cy = (p.y + p.rest_y) / 2.0;
    p.min_x = cx - hx;
    p.max_x = cx + hx;
    p.min_y = cy - hy;
    p.max_y = cy + hy;
}

// Sets the inverse of a moving stone's chord length, which only the test of
// two moving stones' chords reads: a stone alone (a draw) goes without it.
void aim_chord(Reach& p) {
    p.inv_len = 1.0 / std::sqrt(p.len2);
}

// Sets stone i's reach for its stretch m, and its widened box. Inlined, as
// add_searches (measured: take-out 12,158 -> 12,102 instructions a shot).
[[gnu::always_inline]] inline void set_reach(Reach* reach, Boxes& boxes, int i,
                                             const StoneMotion& m) {
    fill_reach(reach[i], m);
    if (reach[i].moving) aim_chord(reach[i]);
    boxes.set(i, reach[i]);
}

bool reaches_no_line(const Reach& r) {
    return !r.moving || (r.min_x > LEFT_LINE && r.max_x < RIGHT_LINE && r.min_y > BACK_LIMIT &&
                         r.max_y < FAR_LIMIT);
}

double distance(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// False when the paths of two moving stones provably never come within
// touching: along the normal or the direction of either chord, the other
// chord's ends lie on one side, farther than the touching distance and both
// bends beyond the first chord (a projection is no longer than the distance
// it projects). A chord from its stretch's start holds all that is left of
// the path. The margin covers the rounding of the projections of chords some
// metres long; a chord too short for its inverse length gives NaN, which fails
// every test, so the pair is kept. `starts_d2` is the square of the distance
// between the two chords' starts.
bool chords_may_meet(const Reach& p, const Reach& q, double starts_d2) {
    const double reach = TOUCH_REACH + p.bend + q.bend + 1e-9;
    // Stretches that start within touching (stones that have just met, as in a
    // pack) may meet: no test needed.
    if (starts_d2 <= reach * reach) return true;
    // The ends of chord `b` seen from the start of chord `a`, along a's normal
    // and along its direction, where a itself spans [0, |a|].
    auto apart_from = [reach](const Reach& a, const Reach& b) {
        const double ux = a.sx * a.inv_len, uy = a.sy * a.inv_len;
        const double bx = b.x - a.x, by = b.y - a.y, ex = b.rest_x - a.x, ey = b.rest_y - a.y;
        const double across_b = bx * uy - by * ux, across_e = ex * uy - ey * ux;
        const double along_b = bx * ux + by * uy, along_e = ex * ux + ey * uy;
        const double len = a.len2 * a.inv_len;
        return (across_b > reach && across_e > reach) || (across_b < -reach && across_e < -reach) ||
               (along_b < -reach && along_e < -reach) ||
               (along_b > len + reach && along_e > len + reach);
    };
    return !apart_from(p, q) && !apart_from(q, p);
}

// False when a stone at rest at (px, py) from the chord's start provably
// cannot be touched by the moving stone: it must lie within 2R of the path,
// so within 2R and the bend of the chord.
// The nearest point's share f of the chord is (p.s) / |s|^2 held to [0, 1];
// where it is 0 the offset is p itself (p - 0 s is p), so that case skips
// the division. Inlined, as add_searches, where the compiler would not.
[[gnu::always_inline]] inline bool chord_reaches(const Reach& c, double px, double py) {
    const double dot = px * c.sx + py * c.sy;
    double ex = px, ey = py;
    if (dot > 0 && c.len2 > 0) {
        const double f = std::min(dot / c.len2, 1.0);
        ex = px - f * c.sx;
        ey = py - f * c.sy;
    }
    return ex * ex + ey * ey <= c.touch2;
}

// A stone in play as a frame shows it: rounded to single precision, and kept
// inside the playing area where the rounding would put it on a line.
StonePos to_pos(double x, double y) {
    StonePos p = {static_cast<float>(x), static_cast<float>(y)};
    if (p.x <= LEFT_LINE) p.x = std::nextafter(static_cast<float>(LEFT_LINE), 5.0f);
    if (p.x >= RIGHT_LINE) p.x = std::nextafter(static_cast<float>(RIGHT_LINE), 0.0f);
    if (p.y < BACK_LIMIT) p.y = std::nextafter(static_cast<float>(BACK_LIMIT), 50.0f);
    if (p.y > FAR_LIMIT) p.y = std::nextafter(static_cast<float>(FAR_LIMIT), 0.0f);
    return p;
}

// Writes the samples whose times lie before `until`, with the motions as they are.
[[gnu::noinline]] void write_samples(const ShotStones& st, TraceSink* trace, double until) {
    while (trace->written < trace->capacity) {
        const double t = static_cast<double>(trace->written) * TRACE_INTERVAL;
        if (!(t < until)) break;
        SimFrame& f = trace->frames[trace->written];
        f.t = static_cast<float>(t);
        for (int i = 0; i < MAX_STONES; ++i)
            f.stones[i] = trace->base[i];
        for (int i = 0; i < MAX_STONES; ++i) {
            if (!st.active[i]) continue;
            const StoneState s = motion_at(st.motion[i], t);
            f.stones[i] = to_pos(s.x, s.y);
        }
        ++trace->written;
    }
}

// As write_samples, for a shot that may have no trace: the test is made
// where the events are, without a call for each.
void sample_until(const ShotStones& st, TraceSink* trace, double until) {
    if (trace && trace->frames) write_samples(st, trace, until);
}

// Leaves a stone that moved at rest where it is at t, as rest_motion would
// make it, with its fields written in place rather than copied from a new record.
void settle(StoneMotion& m, double t) {
    if (m.v0 == 0.0) return;
    const StoneState s = motion_at(m, t);
    m.t0 = t;
    m.x0 = s.x;
    m.y0 = s.y;
    m.wx = m.wy = m.v0 = m.stop = m.kx = m.ky = m.accel = m.rate = 0.0;
}

// The slots of the stones in play, as bits: the loops of the search run
// over these only, in slot order (lowest bit first).
struct Roster {
    unsigned mask = 0;
};

// Calls f(i) for each slot i whose bit is set in `bits`, lowest first.
template <class F> void for_each_slot(unsigned bits, F f) {
    for (; bits != 0; bits &= bits - 1)
        f(std::countr_zero(bits));
}

// Lines of the sheet, as the second member of a search entry.
constexpr int LEFT = -1, RIGHT = -2, BACK = -3, FAR = -4;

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
constexpr unsigned DEFERRED = 1u << 31;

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
// PARK_SPAN (s). Longer spans park fewer pairs, shorter ones bring more back
// (measured: spans of 1 to 3 ms and bursts of 10 us to 1 ms alike, a span of
// 10 ms slower). Where events are spread out, as in a take-out, parked
// searches mostly come back still needed, and the tests cost more than they
// save (measured: near pairs parked at every event, the 1 mm pack +5%; far
// pairs deferred at every event, the take-out +2 to 3%, though 15 stones
// given on one point 2% fewer instructions).
constexpr double PARK_SPAN = 3e-3;
constexpr double PARK_BURST = 1e-4;

// The searches that may still end in an event, kept as a short list: only
// pairs and lines that some remaining path can reach are in it. Beside it,
// the parked searches, which the event loop sees only as their least time:
// they are neither scanned nor dropped at each event, but come back into the
// list when the list reaches that time, the stale ones (a stone changed
// since they were made) left out then (measured: the touching pack's median
// -16%, p99 -12%, against far pairs deferred in the list and near ones
// searched at once; a 1 mm pack alike, stones given on one point +3 to +5%).
// Each pair has one search at most, in the list or parked and not stale.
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
double time_to_slide(double v, double g) {
    if (g <= 0) return 0.0;
    const double left = v * v - 2.0 * DECELERATION * g;
    if (left < 0) return NEVER;
    return 2.0 * g / (v + std::sqrt(left));
}

// Carries one search on from its time, up to `limit`.
void advance(Search& e, const ShotStones& st, double limit, long& budget) {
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
void carry_on(Search& e, const ShotStones& st, double limit, long& budget) {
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
[[gnu::noinline]] void release_parked(SearchList& list, const ShotStones& st, double least) {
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
// 1 cm and 0.1 s do about as well in a pack (measured).
constexpr double DEFER_REACH = 2.0 * STONE_RADIUS + 1e-6;
constexpr double DEFER_GAP = 1e-3;
constexpr double DEFER_TIME = 1e-2;

// Adds the searches of stone s, whose stretch of motion starts at t, with
// the lines and every other stone but `skip` (its old searches must be
// dropped first). A search with a line or a resting stone starts at the
// earliest time its event could come, as the straight distance tells it; one
// with a moving stone is carried on at once or, in a burst, parked: far from
// it, until the time that the two speeds need to close their distance, and
// where the two keep parting, for PARK_SPAN. The other stones are taken in
// slot order.
// The quick test picks out the stones worth the exact box test; `quick` off
// skips it where most pass, as for the stone delivered at a shot's start
// (measured: take-out 10,721 -> 10,696 instructions a shot, touching
// 133,214 -> 133,132).
// Inlined where it is called: the call and its registers cost a tenth of its
// work (measured: take-out 12,446 -> 12,186 instructions a shot).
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
            // until then, carried on only if it is still needed (measured:
            // the touching pack's p99 -3 to -6%). Stone k lies within the
            // path slid since its stretch began of where that began, so no
            // state of it is needed. Where no room is left to park it, it
            // waits deferred in the list. Near and parting, the pair is
            // mostly changed again before it could turn to meet.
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

// A list longer than this is scanned for its leaders at once, without
// branches; a shorter one by the plain scan of earliest_event, which costs
// less there (measured: the take-out's lists are short, the packs' long and
// full of ties).
constexpr int LONG_LIST = 10;

// What a scan of the list tells of its least time: the lowest place that
// has it (the scan's choice), how many searches have it (all at that place
// or later), and the least of the other times. Searches at NEVER or later
// never count.
struct Leaders {
    int first = -1;
    int ties = 0;
    double least = NEVER, next = NEVER;
};

// Scans a short list for its leaders, whose branches predict well there
// (measured: the take-out's lists): `next` >= `least` throughout, so most
// searches take one comparison.
Leaders find_leaders(const SearchList& list) {
    Leaders lead;
    for (int k = 0; k < list.size; ++k) {
        const double time = list.items[k].time;
        if (time < lead.next) {
            if (time < lead.least) {
                lead.next = lead.least;
                lead.least = time;
                lead.first = k;
                lead.ties = 1;
            } else if (time == lead.least) {
                ++lead.ties;
            } else {
                lead.next = time;
            }
        }
    }
    return lead;
}

// As find_leaders, for a list longer than LONG_LIST. The times are compared
// as the integers of their bits, which order alike for times >= +0 (every time of a shot is),
// so that each search costs selections rather than branches: in a pack the
// times come in no order that a branch could learn. `parked` (at most NEVER)
// takes part as one more time before the list's: where it is the least,
// `first` is -1 and `next` the list's least time.
Leaders find_leaders_long(const SearchList& list, double parked) {
    constexpr std::uint64_t never = std::bit_cast<std::uint64_t>(NEVER);
    std::uint64_t least = std::bit_cast<std::uint64_t>(parked), next = never;
    int first = -1, ties = 0;
    for (int k = 0; k < list.size; ++k) {
        const std::uint64_t time = std::bit_cast<std::uint64_t>(list.items[k].time);
        const bool below = time < least, same = time == least;
        // The least so far becomes the runner-up when a lower time comes.
        const std::uint64_t runner_up = std::min(next, std::max(time, least));
        next = same ? next : runner_up;
        ties = below ? 1 : ties + same;
        first = below ? k : first;
        least = below ? time : least;
    }
    Leaders lead;
    lead.first = first;
    lead.ties = least < never ? ties : 0;
    lead.least = std::bit_cast<double>(least);
    lead.next = std::bit_cast<double>(next);
    return lead;
}

// Goes on as earliest_event would from the leaders of a scan, one search at
// the least time or several with no contact at that time itself: it carries
// them on in turn, without a scan each. A new scan would choose the same:
// times only grow, so the least stays while one is left at it, the lowest
// place among those left comes first, and the runner-up is the least time
// again while two are left, else the least of the others' times, `next`,
// which the searches carried past it lower as they go. Returns as
// earliest_event does, or -3 once none is left at that time.
[[gnu::noinline]] int take_leaders(SearchList& list, const ShotStones& st, Leaders lead) {
    int first = lead.first;
    int ties = lead.ties;
    const double least = lead.least;
    double next = lead.next;
    while (ties > 0) {
        const double runner_up = ties > 1 ? least : next;
        Search& e = list.items[first];
        if (e.found) return first;
        if (list.budget <= 0) return -2;
        carry_on(e, st, std::max(runner_up, e.time + SEARCH_STRIDE), list.budget);
        if (e.found && e.time < runner_up) return first;
        if (e.time == least) continue; // still the first at the least time
        --ties;
        if (e.time < NEVER) {
            next = std::min(next, e.time); // one of the others now
        } else {
            // Removed: the last search moves to its place, the lowest of
            // those at the least time if it is one of them; any other keeps
            // its time, so `next` holds.
            list.items[first] = list.items[--list.size];
            if (first < list.size && list.items[first].time == least) continue;
        }
        if (ties > 0) // the next at the least time lies further on
            while (list.items[first].time != least)
                ++first;
    }
    return -3;
}

// Of two or more searches at the least time, the contact there to be played
// first: a stone reaching a line, then the nearest pair, the lower slots
// first where two pairs are as near. A pair not yet carried on is tried at
// that time as the first step of its search would try it, and marked where
// it does not touch while closing there, so that it is not tried again; a
// line's search is carried on to that time. Returns the contact's index, -1
// where there is none at that time, or -4 where a line's search moved on
// (the leaders must be found again).
int nearest_contact(SearchList& list, const ShotStones& st, const Leaders& lead) {
    const double t = lead.least;
    int best = -1;
    double best_d2 = NEVER;
    bool moved = false;
    for (int k = lead.first; k < list.size; ++k) {
        Search& e = list.items[k];
        if (e.time != t || e.probed) continue;
        double d2 = -1.0; // below every pair's
        if (e.j >= 0) {
            const bool touching = touching_while_closing(st.motion[e.i], st.motion[e.j], t, d2);
            if (!e.found) {
                e.found = touching;
                e.probed = !touching;
                if (!touching) continue;
            }
        } else if (!e.found) {
            advance(e, st, t, list.budget); // found only at t itself
            moved |= e.time != t;
            if (!e.found) continue;
        }
        const bool nearer =
            best < 0 || d2 < best_d2 ||
            (d2 == best_d2 &&
             (e.i < list.items[best].i || (e.i == list.items[best].i && e.j < list.items[best].j)));
        if (nearer) {
            best = k;
            best_d2 = d2;
        }
    }
    return best >= 0 ? best : moved ? -4 : -1;
}

// The event among the leaders of a scan: where two or more share the least
// time, the contact there that nearest_contact puts first; else the searches
// there carried on in turn. Returns as take_leaders does, -3 where the list
// must be scanned again.
int from_leaders(SearchList& list, const ShotStones& st, const Leaders& lead) {
    if (lead.ties > 1) {
        const int k = nearest_contact(list, st, lead);
        if (k == -4) return -3;
        if (k >= 0) return k;
    }
    return take_leaders(list, st, lead);
}

// The earliest event among the searches: of those at the least time, the one
// nearest_contact puts first. A search that has not found its event yet is
// carried on past the runner-up's time, by SEARCH_STRIDE at least, and the
// choice made again (a search's result does not depend on where it was
// interrupted). Returns its index, -1 when there is none, or -2 when the
// search budget ran out.
int earliest_event(SearchList& list, const ShotStones& st) {
    for (;;) {
        // The parked searches take part in each scan as one search at their
        // least time: where that comes first, they are brought back, those
        // due by the list's own least time, and the list scanned again.
        const double parked = list.parked_least;
        if (list.size > LONG_LIST) {
            const Leaders lead = find_leaders_long(list, parked);
            if (lead.first < 0) {
                if (lead.least >= NEVER) return -1;
                release_parked(list, st, lead.next);
                continue;
            }
            if (lead.ties == 0) return -1;
            const int k = from_leaders(list, st, lead);
            if (k != -3) return k;
            continue;
        }
        int first = -1;
        double least = parked, runner_up = NEVER;
        for (int k = 0; k < list.size; ++k) {
            const double time = list.items[k].time;
            if (time < least) {
                runner_up = least;
                least = time;
                first = k;
            } else if (time < runner_up) {
                runner_up = time;
            }
        }
        if (first < 0) {
            if (least >= NEVER) return -1;
            release_parked(list, st, runner_up);
            continue;
        }
        if (runner_up == least) { // two or more at the least time
            Leaders lead = find_leaders(list);
            lead.next = std::min(lead.next, list.parked_least);
            const int k = from_leaders(list, st, lead);
            if (k != -3) return k;
            continue;
        }
        Search& e = list.items[first];
        if (e.found) return first;
        if (list.budget <= 0) return -2;
        carry_on(e, st, std::max(runner_up, e.time + SEARCH_STRIDE), list.budget);
        // Found before every other search's time: it is the earliest, and
        // a scan of the list would choose it again.
        if (e.found && e.time < runner_up) return first;
        if (e.time >= NEVER) list.items[first] = list.items[--list.size];
    }
}

} // namespace

bool rests_alone(const StoneMotion& m) {
    Reach r;
    fill_reach(r, m);
    return reaches_no_line(r);
}

long long samples_before(double end) {
    if (!(end > 0)) return 0;
    if (end / TRACE_INTERVAL > static_cast<double>(MAX_SAMPLES)) return MAX_SAMPLES;
    long long k = static_cast<long long>(std::ceil(end / TRACE_INTERVAL));
    while (k > 0 && static_cast<double>(k - 1) * TRACE_INTERVAL >= end)
        --k;
    while (static_cast<double>(k) * TRACE_INTERVAL < end)
        ++k;
    return k;
}

ShotOutcome play_shot(ShotStones& st, TraceSink* trace) {
    ShotOutcome out;
    double t = 0.0;
    Roster roster;
    roster.mask = flags_as_bits(st.active);
    Reach reach[MAX_STONES];
    Boxes boxes;
    unsigned moving = 0;
    for_each_slot(roster.mask, [&](int i) {
        const StoneMotion& m = st.motion[i];
        if (m.v0 > 0) {
            fill_reach(reach[i], m);
            boxes.set(i, reach[i]);
            moving |= 1u << i;
            return;
        }
        // Most stones start at rest: their reach as fill_reach sets it, and
        // their box as set_reach makes it, without the reach's own box,
        // which nothing reads for a stone at rest.
        Reach& p = reach[i];
        p.moving = false;
        p.x = m.x0;
        p.y = m.y0;
        p.rest_x = m.x0 + m.kx;
        p.rest_y = m.y0 + m.ky;
        boxes.set_point(i, p.x, p.y);
    });
    if (std::has_single_bit(roster.mask)) {
        // A stone alone whose path reaches no line just comes to rest.
        const int i = std::countr_zero(roster.mask);
        const Reach& r = reach[i];
        if (reaches_no_line(r)) {
            const double end = r.moving ? st.motion[i].stop : 0.0;
            sample_until(st, trace, end);
            settle(st.motion[i], end);
            out.end_time = end;
            return out;
        }
    }
    for_each_slot(moving, [&](int i) { aim_chord(reach[i]); });
    // The stones that have moved in the shot: the others are at rest where
    // they were given, with nothing to settle.
    unsigned moved = moving;
    SearchList list;
    // Pairs of two stones at rest need no search.
    for_each_slot(moving, [&](int i) {
        list.drop_stone(i);
        add_searches(list, st, roster, reach, boxes, i, -1, t, false);
    });
    for (;;) {
        const int k = earliest_event(list, st);
        if (k == -2) out.stopped_by_guard = true;
        if (k < 0) break;
        const Search e = list.items[k];
        sample_until(st, trace, e.time);
        t = e.time;
        list.next_event(e.time);
        if (e.j < 0) {
            list.change(e.i);
            st.active[e.i] = false;
            roster.mask &= ~(1u << e.i);
            boxes.clear(e.i);
            list.drop_stone(e.i);
        } else {
            StoneState a = motion_at(st.motion[e.i], t);
            StoneState b = motion_at(st.motion[e.j], t);
            const bool a_rested = !moving_at(st.motion[e.i], t);
            const bool b_rested = !moving_at(st.motion[e.j], t);
            collide(a, b);
            // A stone struck while at rest slides straight.
            if (a_rested) st.curl[e.i] = 0;
            if (b_rested) st.curl[e.j] = 0;
            st.motion[e.i] = start_motion(t, a.x, a.y, a.vx, a.vy, sigma_for_curl(st.curl[e.i]));
            st.motion[e.j] = start_motion(t, b.x, b.y, b.vx, b.vy, sigma_for_curl(st.curl[e.j]));
            st.collided[e.i] = st.collided[e.j] = true;
            moved |= 1u << e.i | 1u << e.j;
            set_reach(reach, boxes, e.i, st.motion[e.i]);
            set_reach(reach, boxes, e.j, st.motion[e.j]);
            list.drop_stones(e.i, e.j);
            list.change(e.i);
            list.change(e.j);
            // The pair itself is added with the second stone's searches.
            add_searches(list, st, roster, reach, boxes, e.i, e.j, t);
            add_searches(list, st, roster, reach, boxes, e.j, -1, t);
        }
        if (++out.events > MAX_EVENTS) {
            out.stopped_by_guard = true;
            break;
        }
    }
    if (!out.stopped_by_guard) {
        // No more events: the shot ends when the last stone stops.
        double last_stop = t;
        for_each_slot(roster.mask & moved, [&](int i) {
            const StoneMotion& m = st.motion[i];
            if (moving_at(m, t)) last_stop = std::max(last_stop, m.stop);
        });
        sample_until(st, trace, last_stop);
        t = last_stop;
    }
    for_each_slot(roster.mask & moved, [&](int i) { settle(st.motion[i], t); });
    out.end_time = t;
    return out;
}

} // namespace physics
