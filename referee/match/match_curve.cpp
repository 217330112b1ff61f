/*
 * Walks the games once in index order, carrying running points and pair counts, and adds a point
 * with the Elo of the pairs so far after each game.
 */
#include "referee/match/match_curve.h"

namespace referee {

std::vector<CurvePoint> match_curve(const MatchGames& games) {
    std::vector<CurvePoint> out;
    out.reserve(games.size());
    Pentanomial pairs{};
    std::array<double, 2> points{};
    for (const auto& [index, game] : games) {
        int halves = halves_for_a(game);
        if (halves >= 0) {
            points[0] += halves / 2.0;
            points[1] += (WIN_HALVES - halves) / 2.0;
        }
        // Odd indexes are second games: game 5 closes pair 2.
        if (index % 2 == 1) {
            int pair = pair_points(games, index / 2);
            if (pair >= 0) ++pairs[pair];
        }
        out.push_back({index, points, estimate_elo(pairs)});
    }
    return out;
}

} // namespace referee
