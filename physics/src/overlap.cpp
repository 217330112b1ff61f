#include "overlap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// True when the stones at `a` and `b` overlap by the test of the sweeps
// below. Their other tests, |dx| < D and |dy| < D, follow from this one:
// each rounded square is at most the rounded sum, and LIMIT2 < D * D.
bool overlapping(const StoneMotion& a, const StoneMotion& b) {
    const double dx = b.x0 - a.x0, dy = b.y0 - a.y0;
    return dx * dx + dy * dy < LIMIT2;
}

// The coarse grid of any_overlap: square cells a little wider than D, in
// columns of x / CELL and rows of y / CELL, both bounded to the grid. Two
// stones that overlap are less than D apart along x, so their quotients differ
// by less than 1 / 1.001. Where a quotient lies within the bounds, |x| and |y|
// are below 13 m and its rounding below 1e-13, far inside the margin; and
// bounding moves no two quotients further apart. So the two columns are the
// same or neighbours, and so are the two rows.
constexpr double CELL = D * 1.001;
constexpr double PER_CELL = 1.0 / CELL;
// Columns across the playing area: x / CELL lies in (0, 16) there, so that a
// row of cells is a 16-bit word.
constexpr int COLUMNS = 16;
static_assert((SHEET_WIDTH - STONE_RADIUS) * PER_CELL < COLUMNS);
// Rows from the back of the playing area: y / CELL is at least FIRST_ROW
// there. Rows past the first ROWS are bounded to the last one, which puts
// stones far up the sheet together: false candidates only, and rare.
constexpr int FIRST_ROW = 10;
constexpr int ROWS = 32;
static_assert((BACK_LINE_Y - STONE_RADIUS) * PER_CELL >= FIRST_ROW);

// A stone in column c marks columns c - 1 to c + 1 (those on the grid) in the
// row below its own, its own and the row above: three words, read and written
// as one 64-bit word whose fourth word is left as it is. own[c] is the
// stone's own cell there.
struct CellBits {
    std::uint64_t marks[COLUMNS], own[COLUMNS];
};
constexpr CellBits CELL_BITS = [] {
    CellBits b{};
    for (int c = 0; c < COLUMNS; ++c) {
        const std::uint64_t three = (0x7ULL << c >> 1) & 0xFFFF;
        b.marks[c] = three | three << 16 | three << 32;
        b.own[c] = 1ULL << (16 + c);
    }
    return b;
}();

struct Cell {
    std::size_t col, row;
};

// The cell of the stone at `m`. Bounding keeps any point on the grid, even
// one off the sheet or not a number; on the playing area it moves only rows
// past the last. Truncation is the floor, the bounded quotients being
// positive.
inline Cell cell_of(const StoneMotion& m) {
    constexpr double COL_MAX = COLUMNS - 0.5, ROW_MAX = FIRST_ROW + ROWS - 0.5;
#if defined(__SSE2__)
    // Both at once, a few instructions fewer a stone. The maximum and the
    // minimum give their second operand when the first is not a number.
    static_assert(offsetof(StoneMotion, y0) == offsetof(StoneMotion, x0) + sizeof(double));
    const __m128d q = _mm_mul_pd(_mm_loadu_pd(&m.x0), _mm_set1_pd(PER_CELL));
    const __m128d b =
        _mm_min_pd(_mm_max_pd(q, _mm_set_pd(FIRST_ROW, 0.0)), _mm_set_pd(ROW_MAX, COL_MAX));
    const __m128i i = _mm_cvttpd_epi32(b);
    return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(i)),
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)))};
#else
    const auto bounded = [](double q, double lo, double hi) {
        const double above = q > lo ? q : lo;
        return above < hi ? above : hi;
    };
    return {static_cast<std::size_t>(bounded(m.x0 * PER_CELL, 0.0, COL_MAX)),
            static_cast<std::size_t>(bounded(m.y0 * PER_CELL, FIRST_ROW, ROW_MAX))};
#endif
}

// Marks the cell of the stone at `m` and the eight around it on the grid
// `near` of any_overlap, and tells whether its cell was marked before.
inline bool mark_around(std::uint16_t* near, const StoneMotion& m) {
    const auto [col, row] = cell_of(m);
    std::uint16_t* const around = near + (row - FIRST_ROW);
    std::uint64_t words;
    std::memcpy(&words, around, sizeof words);
    const std::uint64_t marked = words & CELL_BITS.own[col];
    words |= CELL_BITS.marks[col];
    std::memcpy(around, &words, sizeof words);
    return marked != 0;
}

// True when an active stone in a slot before `i` overlaps the one in `i`.
[[gnu::noinline]] bool overlaps_earlier(const ShotStones& st, int i) {
    for (int j = 0; j < i; ++j)
        if (st.active[j] && overlapping(st.motion[j], st.motion[i])) return true;
    return false;
}

// True when one of the `count` points (x[k], y[k]) overlaps a stone at (px,
// py), by the test of `overlapping`.
bool overlaps_any(double px, double py, const double* x, const double* y, int count) {
    for (int k = 0; k < count; ++k) {
        const double dx = px - x[k], dy = py - y[k];
        if (dx * dx + dy * dy < LIMIT2) return true;
    }
    return false;
}

// any_overlap from slot `first` on, a slot on a marked cell: in packs nearly
// every stone is a candidate, so the earlier stones are gathered into two
// arrays, where trying a stone against them all costs less.
[[gnu::noinline]] bool overlap_from(const ShotStones& st, int first, int last,
                                    std::uint16_t* near) {
    double x[MAX_STONES], y[MAX_STONES];
    int count = 0;
    for (int j = 0; j < first; ++j) {
        if (!st.active[j]) continue;
        x[count] = st.motion[j].x0;
        y[count] = st.motion[j].y0;
        ++count;
    }
    for (int i = first; i <= last; ++i) {
        if (!st.active[i]) continue;
        const StoneMotion& m = st.motion[i];
        if ((i == first || mark_around(near, m)) && overlaps_any(m.x0, m.y0, x, y, count))
            return true;
        x[count] = m.x0;
        y[count] = m.y0;
        ++count;
    }
    return false;
}

// True when two active stones among slots 0 to `last` overlap, found without
// trying every pair. Each stone looks for a mark at its cell on a grid, then
// marks its cell and the eight around it: a stone on an unmarked cell
// overlaps no earlier one, and when no stone finds a mark that proves that
// nothing overlaps. A stone on a marked cell, a candidate, is tried against
// every earlier one, so the answer is exact. Candidates are rare in a house:
// the first is tried in place, and the second goes on in overlap_from.
bool any_overlap(const ShotStones& st, int last) {
    // Row r's word is near[r - FIRST_ROW + 1]; the first word stands for the
    // row below the first, the last two for the row above the last and for
    // the fourth word of the last row's 64-bit read.
    std::uint16_t near[ROWS + 3] = {};
    int candidates = 0;
    for (int i = 0; i <= last; ++i) {
        if (!st.active[i] || !mark_around(near, st.motion[i])) continue;
        if (++candidates > 1) return overlap_from(st, i, last, near);
        if (overlaps_earlier(st, i)) return true;
    }
    return false;
}

// The sweeps of separate_overlaps, kept out of line so that the proof before
// them runs without their set-up.
[[gnu::noinline]] int sweep_apart(ShotStones& st, int fixed) {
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

} // namespace

int separate_overlaps(ShotStones& st, int fixed) {
    // Almost always nothing overlaps: that is proved first, at a fraction of
    // the cost of a sweep.
    return any_overlap(st, fixed) ? sweep_apart(st, fixed) : 0;
}

} // namespace physics
