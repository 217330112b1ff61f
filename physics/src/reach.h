// What the event search knows of where a stone can still go in its current
// stretch of motion (its reach), and the boxes about those reaches that tell,
// in a few comparisons, which pairs can never touch. Compiled into the event
// loop, as the search list is, for the same reason.
#pragma once

#include <algorithm>
#include <cmath>

#include "box_mask.h"
#include "contact_search.h"
#include "shot_stones.h"

namespace physics {

// One stone's current stretch of motion, as the search sees it. The rest of
// its path lies inside the ellipse with foci at its start and its rest point
// whose distances sum to the path length, v^2 / (2a); that stays true for
// every later instant of the stretch.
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
inline constexpr double TOUCH_REACH = 2.0 * STONE_RADIUS + 1e-9;

// Fills p with the reach of the stretch m. A stone at rest is a point, with
// the margin: only its position and its box are set. Inlined, as
// add_searches, where it is called for every stone an event strikes.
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
inline void aim_chord(Reach& p) {
    p.inv_len = 1.0 / std::sqrt(p.len2);
}

// Sets stone i's reach for its stretch m, and its widened box. Inlined, as
// add_searches: the call would cost more than the work it saves repeating.
[[gnu::always_inline]] inline void set_reach(Reach* reach, Boxes& boxes, int i,
                                             const StoneMotion& m) {
    fill_reach(reach[i], m);
    if (reach[i].moving) aim_chord(reach[i]);
    boxes.set(i, reach[i]);
}

// True when the reach r touches no line: a stone at rest, or one whose
// ellipse lies inside the lines.
inline bool reaches_no_line(const Reach& r) {
    return !r.moving || (r.min_x > LEFT_LINE && r.max_x < RIGHT_LINE && r.min_y > BACK_LIMIT &&
                         r.max_y < FAR_LIMIT);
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
[[gnu::noinline]] inline bool chords_may_meet(const Reach& p, const Reach& q, double starts_d2) {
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

// True when a stone alone on the sheet with motion `m` comes to rest without
// reaching a line: it then simply stops at its rest point.
bool rests_alone(const StoneMotion& m);

} // namespace physics
