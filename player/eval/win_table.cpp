#include "eval/win_table.h"

#include "curling/rules.h"

#include <algorithm>
#include <vector>

namespace {

// The recursion runs over a wider range of differences than the table keeps,
// so that clamping at its edges does not bend the values inside it.
constexpr int32_t WIDE = WIN_TABLE_MAX_DIFF + END_POINTS_MAX * (WIN_TABLE_ENDS + 2);

// Value of a tied game with `extra_left` extra ends and the hammer in `h`.
double tie_value(const double extra[][2], int32_t extra_left, int32_t h) {
    return extra[extra_left][h];
}

} // namespace

WinTable build_win_table(const EndScoreDistribution& ends) {
    WinTable table{};
    // Extra ends: e = 0 is a draw; otherwise one end decides unless blank.
    double extra[WIN_TABLE_EXTRA_ENDS + 1][2];
    extra[0][0] = extra[0][1] = 0.5;
    for (int32_t e = 1; e <= WIN_TABLE_EXTRA_ENDS; ++e) {
        for (int32_t h = 0; h < 2; ++h) {
            double v = 0.0;
            for (int32_t s = -END_POINTS_MAX; s <= END_POINTS_MAX; ++s) {
                const double p = ends.p[s + END_POINTS_MAX];
                // s is the hammer side's score; for this side it is s with
                // the hammer and -s without.
                const int32_t mine = h == 1 ? s : -s;
                v += p * (mine > 0 ? 1.0 : mine < 0 ? 0.0 : extra[e - 1][h]);
            }
            extra[e][h] = v;
        }
    }
    for (int32_t e = 0; e <= WIN_TABLE_EXTRA_ENDS; ++e)
        for (int32_t h = 0; h < 2; ++h)
            table.extra[e][h] = extra[e][h];

    const int32_t width = 2 * WIDE + 1;
    std::vector<double> prev(static_cast<size_t>(width) * 2), next(prev.size());
    auto at = [&](std::vector<double>& v, int32_t d, int32_t h) -> double& {
        d = std::clamp(d, -WIDE, WIDE);
        return v[static_cast<size_t>(d + WIDE) * 2 + static_cast<size_t>(h)];
    };
    for (int32_t d = -WIDE; d <= WIDE; ++d)
        for (int32_t h = 0; h < 2; ++h)
            at(prev, d, h) = d > 0 ? 1.0 : d < 0 ? 0.0 : tie_value(extra, WIN_TABLE_EXTRA_ENDS, h);
    for (int32_t n = 0;; ++n) {
        for (int32_t d = -WIN_TABLE_MAX_DIFF; d <= WIN_TABLE_MAX_DIFF; ++d)
            for (int32_t h = 0; h < 2; ++h)
                table.regular[n][d + WIN_TABLE_MAX_DIFF][h] = at(prev, d, h);
        if (n == WIN_TABLE_ENDS) break;
        for (int32_t d = -WIDE; d <= WIDE; ++d) {
            for (int32_t h = 0; h < 2; ++h) {
                double v = 0.0;
                for (int32_t s = -END_POINTS_MAX; s <= END_POINTS_MAX; ++s) {
                    const double p = ends.p[s + END_POINTS_MAX];
                    const int32_t mine = h == 1 ? s : -s;
                    // The rule book's next hammer, this side as side 1.
                    const int32_t next_h =
                        physics::next_hammer(h, std::max(-mine, 0), std::max(mine, 0));
                    v += p * at(prev, d + mine, next_h);
                }
                at(next, d, h) = v;
            }
        }
        std::swap(prev, next);
    }
    return table;
}

double win_probability(int32_t diff, int32_t ends_left, int32_t extra_left, bool hammer) {
    const int32_t h = hammer ? 1 : 0;
    if (ends_left <= 0) {
        if (diff != 0) return diff > 0 ? 1.0 : 0.0;
        return SELF_PLAY_WIN_TABLE.extra[std::clamp(extra_left, 0, WIN_TABLE_EXTRA_ENDS)][h];
    }
    const int32_t n = std::min(ends_left, WIN_TABLE_ENDS);
    const int32_t d = std::clamp(diff, -WIN_TABLE_MAX_DIFF, WIN_TABLE_MAX_DIFF);
    return SELF_PLAY_WIN_TABLE.regular[n][d + WIN_TABLE_MAX_DIFF][h];
}
