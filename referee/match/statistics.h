// The statistics of a match: the Elo difference of two players with its
// interval and the likelihood of superiority, and a sequential test that
// stops a match once it is decided. Everything is computed from game pairs
// (the pentanomial counts), since the two games of a pair share their seed
// and so much of their luck; pure functions, no state.
#pragma once

#include <array>

namespace referee {

// How many game pairs gave player A 0, 0.5, 1, 1.5 and 2 points.
using Pentanomial = std::array<int, 5>;

// The score of one game for A (1 a win, 0.5 a draw, 0 a loss) as half points,
// so a pair's score is the sum of its two games and the index into the counts.
inline constexpr int WIN_HALVES = 2, DRAW_HALVES = 1, LOSS_HALVES = 0;

int pair_count(const Pentanomial& counts);

// The mean score of A per game and the variance of the pair score (taken
// per game, in [0, 1]); both 0 when there are no pairs. The variance is
// regularised: one pseudo-pair of the widest spread (half at 0, half at 1)
// is added to the observed pairs, so that a run of pairs that all scored
// alike still has a spread that shrinks with their number, instead of none.
// Its weight fades as pairs come in, and it errs on the side of caution.
struct PairScore {
    int pairs = 0;
    double mean = 0.0;
    double variance = 0.0;
};
PairScore pair_score(const Pentanomial& counts);

// Fewer pairs than this give no interval and no LOS: the normal
// approximation says nothing useful on them.
inline constexpr int MIN_INTERVAL_PAIRS = 5;

// Elo of a mean score on the logistic curve: -400 log10(1/score - 1); at or
// beyond 0 and 1 the infinities.
double elo_of_score(double score);

// The score the logistic curve gives an Elo difference.
double score_of_elo(double elo);

struct EloEstimate {
    bool valid = false;    // false without a single pair
    bool interval = false; // false with fewer than MIN_INTERVAL_PAIRS: low, high, los unset
    int pairs = 0;
    double score = 0.0; // mean score of A per game
    double elo = 0.0;   // of A over B; infinite when one side took every point
    double low = 0.0;   // the 95 % interval, from score +- 1.96 standard errors;
    double high = 0.0;  // an end beyond the logistic curve is infinite
    double los = 0.0;   // likelihood that A is the stronger, in [0, 1]
};
EloEstimate estimate_elo(const Pentanomial& counts);

struct SprtSettings {
    double elo0 = 0.0, elo1 = 5.0; // H0: the difference is elo0; H1: it is elo1
    double alpha = 0.05, beta = 0.05;
};

enum class SprtDecision { undecided, h0, h1 };

struct SprtState {
    double llr = 0.0;
    double lower = 0.0; // log(beta / (1 - alpha)): H0 at or below
    double upper = 0.0; // log((1 - beta) / alpha): H1 at or above
    SprtDecision decision = SprtDecision::undecided;
};

// The generalised SPRT in its normal approximation on the pair scores:
// LLR = n (s1 - s0) (2 mean - s0 - s1) / (2 variance), s0 and s1 the scores
// of elo0 and elo1, the variance regularised (see pair_score). Pairs that
// all scored alike decide it too, after a run whose length the pseudo-pair
// sets (for elo0 0, elo1 5: about 20 pairs won 2-0), never on one pair.
SprtState sprt(const Pentanomial& counts, const SprtSettings& settings);

} // namespace referee
