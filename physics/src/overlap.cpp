#include "overlap.h"

#include <cmath>

#include "curling/sheet.h"

namespace physics {

namespace {

// Less overlap than this (m) counts as touching: the record's single
// precision rounds positions on the sheet by up to half a micrometre.
constexpr double OVERLAP_TOLERANCE = 1e-6;

// Directions for stones given on the same point, exact in binary fractions of
// Pythagorean triples so that every platform pushes them the same way.
constexpr double SAME_POINT_DIRECTIONS[8][2] = {
    {1.0, 0.0},  {0.6, 0.8},  {-0.8, 0.6}, {0.0, -1.0},
    {-0.6, 0.8}, {0.8, -0.6}, {-1.0, 0.0}, {-0.6, -0.8},
};

constexpr double D = 2.0 * STONE_RADIUS;
constexpr double LIMIT2 = (D - OVERLAP_TOLERANCE) * (D - OVERLAP_TOLERANCE);

struct Point {
    double y, x;
};

// True when two active stones overlap by the test of the sweeps below, found
// without trying every pair: in order of y, each stone need only be tried
// against the next ones while they lie less than D further along. That is
// exact, not a bound: rounded subtraction is monotone, so every stone between
// two that are less than D apart in y is less than D from the first too, and
// a - b rounds to -(b - a). Needs finite positions, or the order breaks.
bool any_overlap(const ShotStones& st, int last) {
    // Sorted by insertion, between two sentinels that end both loops.
    Point p[MAX_STONES + 2];
    p[0] = {-INFINITY, 0.0};
    int count = 0;
    for (int i = 0; i <= last; ++i) {
        if (!st.active[i]) continue;
        const Point key = {st.motion[i].y0, st.motion[i].x0};
        int j = ++count;
        for (; p[j - 1].y > key.y; --j)
            p[j] = p[j - 1];
        p[j] = key;
    }
    p[count + 1] = {INFINITY, 0.0};
    for (int a = 1; a < count; ++a) {
        for (int b = a + 1; p[b].y - p[a].y < D; ++b) {
            const double dx = p[b].x - p[a].x, dy = p[b].y - p[a].y;
            if (std::fabs(dx) < D && dx * dx + dy * dy < LIMIT2) return true;
        }
    }
    return false;
}

} // namespace

int separate_overlaps(ShotStones& st, int fixed) {
    // Almost always nothing overlaps: that is proved first, at a fraction of
    // the cost of a sweep.
    if (!any_overlap(st, fixed)) return 0;
    int ids[MAX_STONES], count = 0;
    double x[MAX_STONES], y[MAX_STONES];
    for (int i = 0; i < MAX_STONES; ++i) {
        if (!st.active[i]) continue;
        ids[count] = i;
        x[count] = st.motion[i].x0;
        y[count] = st.motion[i].y0;
        ++count;
    }
    int sweeps = 0;
    for (bool moved = true; moved && sweeps < MAX_SEPARATION_SWEEPS;) {
        moved = false;
        for (int a = 0; a < count; ++a) {
            for (int b = a + 1; b < count; ++b) {
                const double dx = x[b] - x[a], dy = y[b] - y[a];
                if (std::fabs(dx) >= D || std::fabs(dy) >= D) continue;
                const double d2 = dx * dx + dy * dy;
                if (!(d2 < LIMIT2)) continue;
                const int i = ids[a], j = ids[b];
                const double d = std::sqrt(d2);
                double nx, ny;
                if (d > 0) {
                    nx = dx / d;
                    ny = dy / d;
                } else {
                    const double* dir = SAME_POINT_DIRECTIONS[(i + j) % 8];
                    nx = dir[0];
                    ny = dir[1];
                }
                const double push = D - d;
                const double share_i = i == fixed ? 0.0 : j == fixed ? 1.0 : 0.5;
                x[a] -= nx * push * share_i;
                y[a] -= ny * push * share_i;
                x[b] += nx * push * (1.0 - share_i);
                y[b] += ny * push * (1.0 - share_i);
                moved = true;
            }
        }
        sweeps += moved;
    }
    if (sweeps == 0) return 0;
    for (int a = 0; a < count; ++a) {
        const int i = ids[a];
        if (i == fixed) continue;
        if (!in_playing_area(x[a], y[a])) {
            st.active[i] = false;
            continue;
        }
        st.motion[i] = rest_motion(0.0, x[a], y[a], 0.0);
    }
    return sweeps;
}

} // namespace physics
