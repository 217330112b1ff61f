// Ratings of many players from the games they played against each other:
// the Elo of each by maximum likelihood on the logistic curve (a win counts
// 1, a draw 0.5), with a 95 % interval, as a tournament reports them. Pure
// functions, no state.
#pragma once

#include <vector>

namespace referee {

// What player `first` scored against player `second`, over `games` games.
struct HeadToHead {
    int first = 0, second = 0;
    double points = 0.0; // of `first`, from 0 to `games`
    int games = 0;
};

struct PlayerRating {
    double elo = 0.0;    // relative to the players' mean, which is 0
    double margin = 0.0; // half the width of the 95 % interval: elo +- margin
};

// Every player gets two virtual draws against a player of the mean: without
// them one who won (or lost) every game would have no finite rating, and a
// player who played no one none at all. Their weight fades as games come in
// and pulls the ratings a little towards the mean, the cautious side.
inline constexpr double VIRTUAL_DRAWS = 2.0;

// The ratings of players 0 .. players-1 that make the games most likely,
// found by Newton's method (the likelihood is concave, so it converges from
// all zeros), and each one's interval from the curvature of the likelihood
// at its maximum. The two games of a pair are taken as independent games,
// though they share a seed: unlike a match's Elo, which is taken from its
// pairs, these intervals are those of single games.
std::vector<PlayerRating> fit_ratings(int players, const std::vector<HeadToHead>& results);

} // namespace referee
